// SPDX-License-Identifier: MIT
// Test support: ASCII image files written to a private temporary folder, and
// calls of read_ascii_image on them with a recognisable fill value.
#ifndef QUOR_TESTS_IMAGE_FILES_H
#define QUOR_TESTS_IMAGE_FILES_H

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace quor_test {

// A slot that the call did not write keeps this value: it is no number a
// field can give (the library never stores a NaN).
double untouched();
bool is_untouched(double value);

// In a table of expected values: a slot the call must leave untouched.
inline constexpr double U = std::numeric_limits<double>::quiet_NaN();

// A fresh folder, removed with everything in it when the object goes.
class temp_folder {
  public:
    temp_folder();
    ~temp_folder();
    temp_folder(const temp_folder &) = delete;
    temp_folder &operator=(const temp_folder &) = delete;
    const std::string &path() const { return path_; }
    // Writes `bytes` to the file `name` in the folder; returns its path.
    std::string write(const std::string &name, const std::string &bytes) const;

  private:
    std::string path_;
};

struct read_result {
    std::int32_t status;
    std::vector<double> values; // fields_per_line * data_line_count slots
};

// Calls read_ascii_image on `path` with field counts (fields, 0, 0) and
// extents (lines, 1), on an array prefilled with untouched().
read_result read_image(const std::string &path, std::int32_t fields, std::int32_t lines);

// The same on a file made of `bytes`.
read_result read_bytes(const std::string &bytes, std::int32_t fields, std::int32_t lines);

// Slot by slot: an expected U means the call must not have written the slot;
// a number must match bit for bit (so -0 and +0 differ).
void expect_values(const std::vector<double> &actual, const std::vector<double> &expected);
inline void expect_values(const read_result &result, const std::vector<double> &expected) {
    expect_values(result.values, expected);
}

// Number of file descriptors the process has open; -1 where unknown.
int open_descriptor_count();

#if !defined(_WIN32)
// Writes all of `bytes` to `fd`, retrying interrupted writes; stops early
// when a write fails (the reading end has gone).
void write_all(int fd, const std::string &bytes);
#endif

} // namespace quor_test

#endif
