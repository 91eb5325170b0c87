// SPDX-License-Identifier: MIT
// Where the tool's output goes: standard output, or the file of -o.
//
// A file is written under a temporary name in its own folder and takes its
// name only once every byte is written and flushed to disk, by a rename that
// replaces it whole: a write that fails part-way (a full disk, a file size
// limit) leaves the file that stood there before as it was, and the
// temporary file is removed. A name that is no regular file (a device such
// as /dev/null, a pipe) is written into directly, as it cannot be replaced.
// The file is opened only once there is something to write, so that a
// failed read leaves no file either.
#ifndef QUOR_ASCII_IMAGE_DUMP_OUTPUT_STREAM_H
#define QUOR_ASCII_IMAGE_DUMP_OUTPUT_STREAM_H

#include <cstdio>
#include <string>

namespace quor {

class output_stream {
  public:
    // `path` null for standard output.
    explicit output_stream(const char *path) : path_(path) {}
    output_stream(const output_stream &) = delete;
    output_stream &operator=(const output_stream &) = delete;
    // Removes a temporary file that close() did not put in place.
    ~output_stream();

    // The stream to write to, or null (errno tells why).
    std::FILE *open();
    std::string name() const { return path_ != nullptr ? path_ : "standard output"; }

    // Ends the output: `written` false when a write already failed. Puts
    // the file in place and returns true when every write, the flush and
    // the rename succeeded; otherwise removes the temporary file and
    // returns false, with errno telling why.
    bool close(bool written);

  private:
    void discard();

    const char *path_;
    std::FILE *file_ = nullptr;
    std::string replaced_;  // the file that the temporary one replaces
    std::string temporary_; // empty when writing straight into the target
};

} // namespace quor

#endif
