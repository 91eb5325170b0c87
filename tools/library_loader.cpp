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
// Loads two shared libraries at run time and looks up their functions by name, so the program can
// start without them. Four small wrappers hide the difference between the Windows and dlopen
// interfaces. Each class loads its library in its constructor and unloads it in its destructor, so
// function pointers taken from an object must not be called after it is gone.
constexpr const char *k_library_file_name = "quor_ascii_image.dll";
constexpr const char *k_sources_file_name = "quor_ascii_image_sources.dll";

void *load(const char *name) { return reinterpret_cast<void *>(LoadLibraryA(name)); }
void *find(void *library, const char *name) {
    const FARPROC function = GetProcAddress(static_cast<HMODULE>(library), name);
    void *symbol = nullptr;
    static_assert(sizeof symbol == sizeof function);
    // Copies the bits, since a function pointer has no portable cast to an object pointer; the
    // assertion above keeps the sizes equal.
    std::memcpy(&symbol, &function, sizeof symbol);
    return symbol;
}
std::string load_error() { return "error " + std::to_string(GetLastError()); }
void unload(void *library) { FreeLibrary(static_cast<HMODULE>(library)); }
#else
constexpr const char *k_library_file_name = "libquor_ascii_image.so.1";
constexpr const char *k_sources_file_name = "libquor_ascii_image_sources.so.1";

// RTLD_NOW makes unresolved functions fail here rather than at their first call. RTLD_LOCAL keeps
// the symbols out of later lookups by other libraries.
void *load(const char *name) { return dlopen(name, RTLD_NOW | RTLD_LOCAL); }
void *find(void *library, const char *name) { return dlsym(library, name); }
std::string load_error() {
    // dlerror clears the message as it returns it, so call it once per failure.
    const char *const error = dlerror();
    return error != nullptr ? error : "unknown error";
}
void unload(void *library) { dlclose(library); }
#endif

// `function` from `library`, null where it has none.
template <typename function_pointer> void find_function(void *library, const char *name, function_pointer *function) {
    void *const symbol = find(library, name);
    std::memcpy(function, &symbol, sizeof *function); // an object pointer to a function pointer
}

} // namespace

loaded_library::loaded_library() {
    const char *const chosen = std::getenv("QUOR_ASCII_IMAGE_LIBRARY");
    // An empty variable counts as unset.
    const char *const name = chosen != nullptr && chosen[0] != '\0' ? chosen : k_library_file_name;
    handle_ = load(name);
    void *const symbol = handle_ != nullptr ? find(handle_, "read_ascii_image") : nullptr;
    if (symbol == nullptr) {
        // Covers a failed load and a missing function alike. No other loader call may come in
        // between, or load_error would describe that one.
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

loaded_sources::loaded_sources() : handle_(load(k_sources_file_name)) {
    if (handle_ == nullptr) {
        return;
    }
    find_function(handle_, "read_ascii_image_file", &read_file);
    find_function(handle_, "inspect_ascii_image_file", &inspect_file);
    find_function(handle_, "locate_ascii_image_failure_file", &locate_failure_file);
    find_function(handle_, "ascii_image_content_format", &content_format);
    // After a successful load, a non-null content_format therefore means that the other three were
    // found too.
    if (read_file == nullptr || inspect_file == nullptr || locate_failure_file == nullptr) {
        content_format = nullptr;
    }
}

loaded_sources::~loaded_sources() {
    if (handle_ != nullptr) {
        unload(handle_);
    }
}

} // namespace quor
