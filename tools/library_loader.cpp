// SPDX-License-Identifier: MIT
#include "library_loader.h"

#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace quor {
namespace {

#if defined(_WIN32)
// Loads the shared library and looks up read_ascii_image in it, all in the constructor. Both
// platform branches give load, find, load_error and unload the same signatures, so the class below
// needs no platform checks. Construction ends with either a function pointer or an error text.
constexpr const char *k_library_file_name = "quor_ascii_image.dll";

void *load(const char *name) { return reinterpret_cast<void *>(LoadLibraryA(name)); }
void *find(void *library, const char *name) {
    const FARPROC function = GetProcAddress(static_cast<HMODULE>(library), name);
    void *symbol = nullptr;
    static_assert(sizeof symbol == sizeof function);
    // Copying the bytes avoids a cast between function and object pointers; the assertion above
    // ensures equal sizes.
    std::memcpy(&symbol, &function, sizeof symbol);
    return symbol;
}
std::string load_error() { return "error " + std::to_string(GetLastError()); }
void unload(void *library) { FreeLibrary(static_cast<HMODULE>(library)); }
#else
constexpr const char *k_library_file_name = "libquor_ascii_image.so.1";

void *load(const char *name) { return dlopen(name, RTLD_NOW | RTLD_LOCAL); }
void *find(void *library, const char *name) { return dlsym(library, name); }
std::string load_error() {
    // dlerror clears its message when read, so one call serves both the test and the result.
    const char *const error = dlerror();
    return error != nullptr ? error : "unknown error";
}
void unload(void *library) { dlclose(library); }
#endif

} // namespace

loaded_library::loaded_library() {
    const char *const chosen = std::getenv("QUOR_ASCII_IMAGE_LIBRARY");
    // A variable that is set but empty counts as unset.
    const char *const name = chosen != nullptr && chosen[0] != '\0' ? chosen : k_library_file_name;
    handle_ = load(name);
    void *const symbol = handle_ != nullptr ? find(handle_, "read_ascii_image") : nullptr;
    // When only the function is missing, handle_ stays set and the destructor still unloads the
    // library.
    if (symbol == nullptr) {
        error_ = std::string("cannot load read_ascii_image from ") + name + ": " + load_error();
        return;
    }
    std::memcpy(&read_image_, &symbol, sizeof read_image_); // an object pointer to a function pointer
}

loaded_library::~loaded_library() {
    if (handle_ != nullptr) {
        unload(handle_);
    }
}

} // namespace quor
