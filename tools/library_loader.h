// SPDX-License-Identifier: MIT
// read_ascii_image from the shared library, loaded at run time by its file
// name as a host loads it: beside this program in a build or an install, or
// at the path in the environment variable QUOR_ASCII_IMAGE_LIBRARY.
#ifndef QUOR_ASCII_IMAGE_DUMP_LIBRARY_LOADER_H
#define QUOR_ASCII_IMAGE_DUMP_LIBRARY_LOADER_H

#include <string>

#include "quor_ascii_image.h"

namespace quor {

using read_ascii_image_fn = int32_t(QUOR_ASCII_IMAGE_CALL *)(const char *, int32_t, int32_t, int32_t, int32_t, int32_t,
                                                             double *);

class loaded_library {
  public:
    loaded_library();
    loaded_library(const loaded_library &) = delete;
    loaded_library &operator=(const loaded_library &) = delete;
    // Unloaded as a host would, so that a leak checker sees nothing left.
    ~loaded_library();

    // Null when the library or its function could not be loaded; error()
    // then says why.
    read_ascii_image_fn read_image() const { return read_image_; }
    const std::string &error() const { return error_; }

  private:
    void *handle_ = nullptr;
    read_ascii_image_fn read_image_ = nullptr;
    std::string error_;
};

} // namespace quor

#endif
