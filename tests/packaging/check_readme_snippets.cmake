# SPDX-License-Identifier: MIT
# Each code snippet of README.md that is marked with a line
#     <!-- snippet: path/in/the/repo -->
# right before its fenced block must be identical to that file, which a test
# builds or runs, but for the file's licence line (SPDX), which the README
# leaves out. Every file of FILES must appear as such a snippet, so no
# README section loses its tested code.
#
#   cmake -DREADME=README.md -DSOURCE_DIR=... -DFILES=a,b -P check_readme_snippets.cmake
cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" FILES "${FILES}")
file(READ "${README}" text)
set(marker "<!-- snippet: ")
set(seen "")
set(errors "")
while(TRUE)
  string(FIND "${text}" "${marker}" at)
  if(at EQUAL -1)
    break()
  endif()
  string(LENGTH "${marker}" marker_length)
  math(EXPR at "${at} + ${marker_length}")
  string(SUBSTRING "${text}" ${at} -1 text)
  string(FIND "${text}" " -->\n" end)
  string(SUBSTRING "${text}" 0 ${end} path)
  math(EXPR end "${end} + 5")
  string(SUBSTRING "${text}" ${end} -1 text)
  # The fence: ``` and an optional language on the next line, the block up
  # to the closing ``` at the start of a line.
  if(NOT text MATCHES "^```[a-z+]*\n")
    string(APPEND errors "README.md: the snippet mark of ${path} is not followed by a fenced code block\n")
    continue()
  endif()
  string(FIND "${text}" "\n" open_end)
  math(EXPR open_end "${open_end} + 1")
  string(SUBSTRING "${text}" ${open_end} -1 text)
  string(FIND "${text}" "\n```" close)
  if(close EQUAL -1)
    string(APPEND errors "README.md: the snippet of ${path} is not closed\n")
    break()
  endif()
  math(EXPR close "${close} + 1")
  string(SUBSTRING "${text}" 0 ${close} snippet)
  string(SUBSTRING "${text}" ${close} -1 text)

  list(APPEND seen "${path}")
  if(NOT EXISTS "${SOURCE_DIR}/${path}")
    string(APPEND errors "README.md: the snippet names ${path}, which does not exist\n")
    continue()
  endif()
  file(READ "${SOURCE_DIR}/${path}" content)
  string(REGEX REPLACE "(^|\n)[^\n]*SPDX-License-Identifier: [^\n]*\n" "\\1" content "${content}")
  if(NOT snippet STREQUAL content)
    string(APPEND errors "README.md: the snippet of ${path} differs from the file; copy the file into it\n")
  endif()
endwhile()

foreach(path IN LISTS FILES)
  if(NOT path IN_LIST seen)
    string(APPEND errors "README.md: no snippet shows ${path}\n")
  endif()
endforeach()
if(errors)
  message(FATAL_ERROR "${errors}")
endif()
