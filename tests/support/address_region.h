// SPDX-License-Identifier: MIT
// Test support: a range of addresses reserved with no access, in which
// chosen pages are made readable and writable. A store anywhere else in it
// faults, and pages far apart cost no memory.
#ifndef QUOR_TESTS_ADDRESS_REGION_H
#define QUOR_TESTS_ADDRESS_REGION_H

#include <cstddef>
#include <cstdint>

namespace quor_test {

std::size_t page_size();

// Whether `bytes` from `first` reach past the user addresses a process gets
// without asking for more (x86-64: 2^47, aarch64: 2^48, 32-bit: 2^32), so
// that no array can be that large. False where this test support does not
// know the processor's addresses.
bool beyond_user_addresses(const void *first, std::uint64_t bytes);

class address_region {
  public:
    // Reserves `size` bytes; base() is null when the system refuses.
    explicit address_region(std::size_t size);
    ~address_region();
    address_region(const address_region &) = delete;
    address_region &operator=(const address_region &) = delete;

    unsigned char *base() const { return base_; }
    std::size_t size() const { return size_; }
    // Makes the pages that hold [offset, offset + length) readable and
    // writable; false when the system refuses.
    bool open_pages(std::size_t offset, std::size_t length);

  private:
    unsigned char *base_;
    std::size_t size_;
};

// An array of `slots` doubles (none: a place for one that must stay empty)
// that ends where `guard` bytes of no access begin, after a page of no
// access: a store past its end faults, even one far past it within the
// guard; the bytes between the page's start and the array (its slack) hold
// sentinels, for a store just before it.
class guarded_array {
  public:
    guarded_array(std::size_t slots, std::size_t guard);
    bool ok() const { return values_ != nullptr; }
    double *values() const { return values_; }
    std::size_t slots() const { return slots_; }
    // Fills the array and its slack with `value`.
    void fill(double value);
    // Whether the slack still holds the value of the last fill.
    bool slack_untouched() const;

  private:
    address_region region_;
    unsigned char *slack_;
    double *values_;
    std::size_t slots_;
    double fill_value_;
};

} // namespace quor_test

#endif
