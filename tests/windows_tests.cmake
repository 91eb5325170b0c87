# SPDX-License-Identifier: MIT
# Tests of the Windows build, run under Wine when cross-compiled. Included
# from tests/CMakeLists.txt on WIN32.
set(QUOR_SAMPLE ${PROJECT_SOURCE_DIR}/examples/sample.txt)

# The Win32 file layer, and the DLL as a host loads it.
quor_add_test(quor_windows_tests windows_file_source_test.cpp windows_dll_test.cpp
  LIBRARIES version
  DEFINITIONS SAMPLE="${QUOR_SAMPLE}"
              QUOR_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
              QUOR_VERSION_MINOR=${PROJECT_VERSION_MINOR}
              QUOR_VERSION_PATCH=${PROJECT_VERSION_PATCH})
add_dependencies(quor_windows_tests quor_ascii_image)

# A host whose compiler defaults to stdcall calls through the header and the
# import library; on x86 it also checks that the caller removes the arguments.
add_executable(windows_cdecl_test windows_cdecl_test.c)
target_link_libraries(windows_cdecl_test PRIVATE quor_ascii_image quor_warnings)
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND NOT MSVC)
  target_compile_options(windows_cdecl_test PRIVATE -mrtd)
endif()
add_test(NAME windows_cdecl_call COMMAND windows_cdecl_test ${QUOR_SAMPLE})

# The DLL's export and import tables, on x86 the returns of the function, on
# x86-64 its moves of the AVX registers.
if(CMAKE_OBJDUMP)
  add_test(NAME windows_dll_tables
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DDLL=$<TARGET_FILE:quor_ascii_image>
            -DCHECK_RETURNS=$<EQUAL:${CMAKE_SIZEOF_VOID_P},4> -DCHECK_VECTOR_MOVES=$<EQUAL:${CMAKE_SIZEOF_VOID_P},8> -P ${CMAKE_CURRENT_SOURCE_DIR}/windows_dll_tables.cmake)
  add_test(NAME windows_inspection_dll_tables
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DDLL=$<TARGET_FILE:quor_ascii_image_inspection>
            "-DEXPORTS=inspect_ascii_image;locate_ascii_image_failure;ascii_image_mistake_name;ascii_image_mistake_explanation;ascii_image_mistake_fix;fix_ascii_image"
            -DCHECK_VECTOR_MOVES=$<EQUAL:${CMAKE_SIZEOF_VOID_P},8>
            -P ${CMAKE_CURRENT_SOURCE_DIR}/windows_dll_tables.cmake)
  add_test(NAME windows_parallel_dll_tables
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DDLL=$<TARGET_FILE:quor_ascii_image_parallel>
            "-DEXPORTS=ascii_image_find_parts;ascii_image_learn_part;ascii_image_join_parts;ascii_image_convert_part;ascii_image_plan;read_ascii_image_parallel;read_ascii_image_block"
            -DCHECK_VECTOR_MOVES=$<EQUAL:${CMAKE_SIZEOF_VOID_P},8>
            -P ${CMAKE_CURRENT_SOURCE_DIR}/windows_dll_tables.cmake)
  # Built without decompressors (Debian has none for mingw-w64): the
  # buffer, callback and plain-file entries.
  if(TARGET quor_ascii_image_sources)
    add_test(NAME windows_sources_dll_tables
      COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DDLL=$<TARGET_FILE:quor_ascii_image_sources>
              "-DEXPORTS=read_ascii_image_file;read_ascii_image_buffer;read_ascii_image_callback;inspect_ascii_image_file;inspect_ascii_image_buffer;inspect_ascii_image_callback;locate_ascii_image_failure_file;locate_ascii_image_failure_buffer;locate_ascii_image_failure_callback;ascii_image_content_format"
              -DCHECK_VECTOR_MOVES=$<EQUAL:${CMAKE_SIZEOF_VOID_P},8>
              -P ${CMAKE_CURRENT_SOURCE_DIR}/windows_dll_tables.cmake)
  endif()
endif()

# The host tool on the sample file, as in the README.
if(TARGET ascii_image_dump)
  add_test(NAME windows_ascii_image_dump_sample COMMAND ascii_image_dump ${QUOR_SAMPLE} 1 1 1 2 2)
  set_tests_properties(windows_ascii_image_dump_sample PROPERTIES PASS_REGULAR_EXPRESSION
    "^1 10 100\n2 20 200\n3 30 300\n4 40 nan\n$")
  # -o replaces a file by MoveFileEx once the output is whole.
  add_test(NAME windows_ascii_image_dump_output_replacement
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:ascii_image_dump> -DSAMPLE=${QUOR_SAMPLE}
            "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/windows_ascii_image_dump_output_replacement
            -P ${CMAKE_CURRENT_SOURCE_DIR}/check_output_replacement.cmake)
endif()

# The README's example of a Windows host.
add_executable(windows_load_by_name windows_load_by_name.c)
target_include_directories(windows_load_by_name PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(windows_load_by_name PRIVATE quor_warnings)
add_dependencies(windows_load_by_name quor_ascii_image)
add_test(NAME windows_load_by_name COMMAND windows_load_by_name ${QUOR_SAMPLE})
set_tests_properties(windows_load_by_name PROPERTIES PASS_REGULAR_EXPRESSION "status 0, plane 1: 10 20 30 40")

# A non-ASCII file name given in the ANSI code page, as the Python module
# gives it.
add_executable(windows_ansi_path_test windows_ansi_path_test.c)
target_link_libraries(windows_ansi_path_test PRIVATE quor_ascii_image quor_warnings)
add_test(NAME windows_ansi_path COMMAND windows_ansi_path_test ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(windows_ansi_path PROPERTIES PASS_REGULAR_EXPRESSION "status 0, values 1 3 2 4")
