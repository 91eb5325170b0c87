// SPDX-License-Identifier: MIT
// read_ascii_image from the shared library, loaded at run time by its file
// name as a host loads it: beside this program in a build or an install, or
// at the path in the environment variable QUOR_ASCII_IMAGE_LIBRARY.
#ifndef QUOR_ASCII_IMAGE_DUMP_LIBRARY_LOADER_H
#define QUOR_ASCII_IMAGE_DUMP_LIBRARY_LOADER_H

#include <string>

#include "quor_ascii_image.h"
#include "quor_ascii_image_sources.h"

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

// The sources library (compressed files), loaded the same way where it is
// installed beside the reader; where it is not, every function is null and
// the tool reads plain files only.
class loaded_sources {
  public:
    loaded_sources();
    loaded_sources(const loaded_sources &) = delete;
    loaded_sources &operator=(const loaded_sources &) = delete;
    ~loaded_sources();

    bool present() const { return content_format != nullptr; }

    decltype(&read_ascii_image_file) read_file = nullptr;
    decltype(&inspect_ascii_image_file) inspect_file = nullptr;
    decltype(&locate_ascii_image_failure_file) locate_failure_file = nullptr;
    decltype(&ascii_image_content_format) content_format = nullptr;

  private:
    void *handle_ = nullptr;
};

} // namespace quor

#endif
