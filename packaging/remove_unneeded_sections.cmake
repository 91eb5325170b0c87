# SPDX-License-Identifier: MIT
# Drops from every ELF file under a folder the sections that Debian's
# packages leave out (dh_strip's list): .comment, where each compiler names
# itself, and .note. Run by CPack before it makes a package (the folder is
# the staging install), or on its own:
#   cmake -DFOLDER=DIR -DOBJCOPY=objcopy -P remove_unneeded_sections.cmake
cmake_minimum_required(VERSION 3.25)
if(DEFINED CPACK_TEMPORARY_INSTALL_DIRECTORY)
  set(FOLDER "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
  set(OBJCOPY "${CPACK_QUOR_OBJCOPY}")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false "${FOLDER}/*")
foreach(file IN LISTS files)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND "${OBJCOPY}" --remove-section=.comment --remove-section=.note "${file}"
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${OBJCOPY} failed (${result}) on ${file}")
    endif()
  endif()
endforeach()
