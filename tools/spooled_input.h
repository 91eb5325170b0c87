// SPDX-License-Identifier: MIT
// An input whose size is not known before it is read (a pipe, a FIFO,
// standard input, a device), copied into a temporary file before a read
// that asks for many values: the counts are then checked against its size,
// as a regular file's are, before the values are allocated, so that no
// count makes the tool take more memory than the input can fill. A device
// is copied up to the inspection's input limit (256 MiB), a pipe whole.
#ifndef QUOR_ASCII_IMAGE_DUMP_SPOOLED_INPUT_H
#define QUOR_ASCII_IMAGE_DUMP_SPOOLED_INPUT_H

#include <cstdint>
#include <string>

namespace quor {

// Values below this many bytes are allocated without a copy: no input is
// too small for them to matter.
inline constexpr std::uint64_t k_spool_above = std::uint64_t{64} << 20;

class spooled_input {
  public:
    spooled_input() = default;
    spooled_input(const spooled_input &) = delete;
    spooled_input &operator=(const spooled_input &) = delete;
    ~spooled_input();

    // Copies `path`; false, with *error saying why, when it cannot.
    bool copy(const char *path, std::string *error);
    const char *path() const { return path_.c_str(); }

  private:
    std::string path_;
};

} // namespace quor

#endif
