# SPDX-License-Identifier: MIT
# Each report in tests/inspect/ (NAME.report) is what `ascii_image_dump
# --inspect tests/inspect/NAME.txt` must print, word for word: the advice
# the fixture must give.
#   cmake -DTOOL=... -DSOURCE_DIR=... [-DEMULATOR=...] -P check_inspect_reports.cmake
file(GLOB reports RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/tests/inspect/*.report")
if(NOT reports)
  message(FATAL_ERROR "no report in tests/inspect/")
endif()
set(failures "")
foreach(report IN LISTS reports)
  string(REGEX REPLACE "\\.report$" ".txt" fixture "${report}")
  execute_process(COMMAND ${EMULATOR} "${TOOL}" --inspect "${fixture}" WORKING_DIRECTORY "${SOURCE_DIR}"
                  OUTPUT_VARIABLE out RESULT_VARIABLE status)
  file(READ "${SOURCE_DIR}/${report}" expected)
  if(NOT status EQUAL 0 OR NOT out STREQUAL expected)
    string(APPEND failures "--inspect ${fixture} (exit ${status}) prints\n${out}but ${report} says\n${expected}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
list(LENGTH reports count)
message(STATUS "${count} reports as the fixtures must give them")
