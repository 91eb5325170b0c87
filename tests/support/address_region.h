// SPDX-License-Identifier: MIT
// Test support: a range of addresses reserved with no access, in which
// chosen pages are made readable and writable. A store anywhere else in it
// faults, and pages far apart cost no memory.
#ifndef QUOR_TESTS_ADDRESS_REGION_H
#define QUOR_TESTS_ADDRESS_REGION_H

#include <cstddef>

namespace quor_test {

std::size_t page_size();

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

} // namespace quor_test

#endif
