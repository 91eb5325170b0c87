// SPDX-License-Identifier: MIT
// Output gathered in a large buffer and handed to the C library's stream a
// buffer at a time: millions of short writes cost no call each.
#ifndef QUOR_ASCII_IMAGE_DUMP_OUTPUT_BUFFER_H
#define QUOR_ASCII_IMAGE_DUMP_OUTPUT_BUFFER_H

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace quor {

class output_buffer {
  public:
    // Room that reserve() can always give: more than any one value's text.
    static constexpr std::size_t k_chunk = 64;

    explicit output_buffer(std::FILE *stream)
        : stream_(stream), data_(new (std::nothrow) char[k_capacity]), failed_(data_ == nullptr) {}
    output_buffer(const output_buffer &) = delete;
    output_buffer &operator=(const output_buffer &) = delete;
    ~output_buffer() = default;

    // At least k_chunk bytes to write into, then commit() what was written.
    char *reserve() {
        if (k_capacity - used_ < k_chunk) {
            flush();
        }
        return failed_ ? spare_ : data_.get() + used_;
    }
    void commit(char *end) {
        if (!failed_) {
            used_ = static_cast<std::size_t>(end - data_.get());
        }
    }

    void put(const char *text, std::size_t length) {
        while (length != 0 && !failed_) {
            const std::size_t room = k_capacity - used_;
            const std::size_t taken = length < room ? length : room;
            std::memcpy(data_.get() + used_, text, taken);
            used_ += taken;
            text += taken;
            length -= taken;
            if (used_ == k_capacity) {
                flush();
            }
        }
    }
    void put(const char *text) { put(text, std::strlen(text)); }
    void put(char c) { put(&c, 1); }

    // Writes what is gathered; false once any write failed (errno tells why).
    bool flush() {
        if (!failed_ && used_ != 0) {
            failed_ = std::fwrite(data_.get(), 1, used_, stream_) != used_;
        }
        used_ = 0;
        return !failed_;
    }

  private:
    static constexpr std::size_t k_capacity = std::size_t{1} << 20;
    std::FILE *stream_;
    std::unique_ptr<char[]> data_;
    std::size_t used_ = 0;
    bool failed_;
    char spare_[k_chunk]{}; // written into, and dropped, after a failure
};

} // namespace quor

#endif
