# SPDX-License-Identifier: MIT
# quor_program_hardening: the hardening that Debian builds its programs with,
# for the executables that ship (the tool): checks of the C library's buffer
# and format functions (_FORTIFY_SOURCE, which needs optimisation), stack
# canaries, and a relocation table made read-only once resolved at load
# time (RELRO, BIND_NOW). The shared library links with RELRO and BIND_NOW
# already (src/CMakeLists.txt) and takes nothing else: fortified, it imports
# the same functions, none with a size the checks could know. A sanitized
# build leaves all of it to the sanitizer, which intercepts the same calls.
add_library(quor_program_hardening INTERFACE)
if(NOT WIN32 AND NOT APPLE AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  target_compile_options(quor_program_hardening INTERFACE
    -fstack-protector-strong
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  target_link_options(quor_program_hardening INTERFACE -Wl,-z,relro -Wl,-z,now)
endif()
