# SPDX-License-Identifier: MIT
# ascii_image_dump as a user runs it: help and version on stdout with exit
# 0; every failure one line on stderr, nothing on stdout, exit 1 (2 for a
# wrong usage); the sample read, written to a file, inspected.
#   cmake -DTOOL=... -DSAMPLE=.../examples/sample.txt -DSOURCE_DIR=... -DWORK=dir
#         [-DEMULATOR=<runs a cross-built program>] -P check_ascii_image_dump.cmake

function(fail message)
  message(FATAL_ERROR "${message}")
endfunction()

# Runs the tool with ARGN; sets out, err and code in the caller.
function(run)
  execute_process(COMMAND ${EMULATOR} "${TOOL}" ${ARGN} OUTPUT_VARIABLE o ERROR_VARIABLE e RESULT_VARIABLE c)
  set(out "${o}" PARENT_SCOPE)
  set(err "${e}" PARENT_SCOPE)
  set(code "${c}" PARENT_SCOPE)
endfunction()

# A failure: the exit code, nothing on stdout, one line on stderr that
# matches the pattern.
function(expect_failure expected_code pattern)
  run(${ARGN})
  string(REGEX MATCHALL "\n" newlines "${err}")
  list(LENGTH newlines lines)
  if(NOT code EQUAL expected_code OR NOT out STREQUAL "" OR NOT lines EQUAL 1 OR NOT err MATCHES "${pattern}")
    fail("ascii_image_dump ${ARGN}: exit ${code}, expected ${expected_code} and one line matching '${pattern}'\n"
         "stdout: ${out}\nstderr: ${err}")
  endif()
endfunction()

function(expect_success)
  run(${ARGN})
  if(NOT code EQUAL 0 OR NOT err STREQUAL "")
    fail("ascii_image_dump ${ARGN}: exit ${code}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

expect_success(--help)
if(NOT out MATCHES "^usage: ascii_image_dump .*--inspect")
  fail("--help prints no usage on stdout:\n${out}")
endif()
expect_success(--version)
if(NOT out MATCHES "^ascii_image_dump [0-9]+\\.[0-9]+\\.[0-9]+\n$")
  fail("--version: ${out}")
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
expect_failure(1 "cannot open .*missing.txt: No such file or directory" "${WORK}/missing.txt" 1 1 1 2 2)
expect_failure(1 "cannot open .*: Is a directory" "${WORK}" 1 1 1 2 2)
expect_failure(1 "cannot open .*missing.txt: No such file or directory" --inspect "${WORK}/missing.txt")
# A failed read names the data line at fault and its line of the file.
expect_failure(1 "ASCII_IMAGE_SHORT_FILE: the file ends after 5 data lines \\(lines 3 to 7 of the file\\), and 9 were asked for \\(" "${SAMPLE}" 1 1 1 3 3)
expect_failure(1 "ASCII_IMAGE_MISSING_FIELD: line 6 of the file has 2 fields, and a read of 4 fields per line needs 3 on every data line \\(all but the last\\) \\(" "${SAMPLE}" 4 0 0 4 1)
# Refused before anything is allocated: the sample cannot hold that many lines.
expect_failure(1 "too few for 2147483647 data lines" "${SAMPLE}" 1 0 0 2147483647 1)
expect_failure(1 "at most 2048 fields" "${SAMPLE}" 2147483647 0 0 1 1)
# A pipe has no size to refuse counts by: two extents of -2^31 make 2^62
# data lines, whose values are counted without overflow.
string(REPEAT "1 2 3 4\n" 1000 lines)
file(WRITE "${WORK}/lines.txt" "${lines}")
execute_process(COMMAND ${CMAKE_COMMAND} -E cat "${WORK}/lines.txt"
                COMMAND ${EMULATOR} "${TOOL}" /dev/stdin 4 0 0 -2147483648 -2147483648
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
if(NOT code EQUAL 1 OR NOT out STREQUAL "" OR NOT err MATCHES "^ascii_image_dump: too many values for this machine's memory\n$")
  fail("2^62 data lines from a pipe: exit ${code}\nstdout: ${out}\nstderr: ${err}")
endif()
expect_failure(2 "unknown option --frobnicate" --frobnicate "${SAMPLE}" 1 1 1 2 2)
expect_failure(2 "--format takes text, csv or npy" --format xml "${SAMPLE}" 1 1 1 2 2)
expect_failure(2 "not a 32-bit integer: 2147483648" "${SAMPLE}" 1 1 1 2147483648 1)

expect_success("${SAMPLE}" 1 1 1 2 2)
if(NOT out STREQUAL "1 10 100\n2 20 200\n3 30 300\n4 40 nan\n")
  fail("the sample reads as\n${out}")
endif()
# Negative extents are operands, not options: two of them read 6 lines.
expect_failure(1 "ASCII_IMAGE_SHORT_FILE" "${SAMPLE}" 1 0 0 -2 -3)

expect_success(--format csv -o "${WORK}/sample.csv" "${SAMPLE}" 1 1 1 2 2)
file(READ "${WORK}/sample.csv" csv)
if(NOT out STREQUAL "" OR NOT csv STREQUAL "1,10,100\n2,20,200\n3,30,300\n4,40,nan\n")
  fail("--format csv -o wrote\n${csv}\nand printed\n${out}")
endif()
expect_success(--format=npy --output=${WORK}/sample.npy "${SAMPLE}" 3 0 0 4 1)
file(READ "${WORK}/sample.npy" npy LIMIT 8 HEX)
if(NOT npy STREQUAL "934e554d50590100")
  fail("--format npy wrote no .npy file: ${npy}")
endif()
# A failed read leaves no output file behind.
expect_failure(1 "ASCII_IMAGE_SHORT_FILE" -o "${WORK}/none.txt" "${SAMPLE}" 1 1 1 3 3)
if(EXISTS "${WORK}/none.txt")
  fail("a failed read created its output file")
endif()

# The inspection names the sample's counts, and they read it, marked with
# the number its line 4 holds beyond the fields the other lines give.
expect_success(--inspect "${SAMPLE}")
string(REGEX MATCH "ascii_image_dump [^\n]* ([0-9]+) 0 0 ([0-9]+) 1   # ([^\n]*)\n" command "${out}")
set(mark "${CMAKE_MATCH_3}")
if(NOT CMAKE_MATCH_1 STREQUAL "3" OR NOT CMAKE_MATCH_2 STREQUAL "4" OR NOT mark STREQUAL "leaves out 1 of 12 numbers, from line 4 on"
   OR NOT out MATCHES "header lines +2")
  fail("--inspect on the sample:\n${out}")
endif()
expect_success(--inspect --json "${SAMPLE}")
string(JSON header_lines GET "${out}" header_lines)
string(JSON data_lines GET "${out}" data_lines)
string(JSON first GET "${out}" fields_per_line first)
string(JSON trailer GET "${out}" mistakes trailing_lines first_line)
string(JSON extents GET "${out}" suggested extents 0)
if(NOT header_lines EQUAL 2 OR NOT data_lines EQUAL 4 OR NOT first EQUAL 3 OR NOT trailer EQUAL 7
   OR NOT extents EQUAL 4)
  fail("--inspect --json on the sample:\n${out}")
endif()
expect_success("${SAMPLE}" 3 0 0 4 1)

# The README shows this inspection of the sample, word for word.
execute_process(COMMAND ${EMULATOR} "${TOOL}" --inspect examples/sample.txt WORKING_DIRECTORY "${SOURCE_DIR}"
                OUTPUT_VARIABLE out RESULT_VARIABLE code)
file(READ "${SOURCE_DIR}/tests/packaging/sample_inspection.txt" shown)
if(NOT code EQUAL 0 OR NOT out STREQUAL shown)
  fail("--inspect examples/sample.txt prints\n${out}\nbut the README shows\n${shown}")
endif()

# Where the file cannot be opened a second time as it was read, the failure
# is the read's status alone, at once: a FIFO's writer is gone after the
# read (opening it again would wait for ever).
if(NOT EMULATOR)
  file(REMOVE "${WORK}/fifo")
  execute_process(COMMAND sh -c "mkfifo fifo && { printf '1 2 3\\n4 5 6\\n' > fifo & } && exec timeout 30 \"$0\" fifo 3 0 0 5 1" "${TOOL}"
                  WORKING_DIRECTORY "${WORK}" OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
  if(NOT code EQUAL 1 OR NOT err MATCHES "ASCII_IMAGE_SHORT_FILE")
    fail("a failed read of a FIFO: exit ${code}\n${err}")
  endif()
  # Counts that a pipe's few bytes cannot fill are refused before the
  # values are allocated (the pipe is copied first and its size known), as
  # a regular file's are, and so are a device's.
  execute_process(COMMAND sh -c "printf '1 2\\n' | exec \"$0\" - 1 0 0 400000000 1" "${TOOL}"
                  ERROR_VARIABLE err RESULT_VARIABLE code)
  if(NOT code EQUAL 1 OR NOT err MATCHES "- holds 4 bytes, too few for 400000000 data lines")
    fail("a pipe with counts it cannot fill: exit ${code}\n${err}")
  endif()
  expect_failure(1 "/dev/null holds 0 bytes, too few" /dev/null 1 0 0 400000000 1)
  # Standard output that cannot be written: exit 1, with a word of why.
  execute_process(COMMAND sh -c "exec \"$0\" --help > /dev/full" "${TOOL}" ERROR_VARIABLE err RESULT_VARIABLE code)
  if(NOT code EQUAL 1 OR NOT err MATCHES "writing standard output failed")
    fail("--help > /dev/full: exit ${code}\n${err}")
  endif()
endif()

# The command suggested for a file whose name starts with '-' is one the
# tool takes.
file(WRITE "${WORK}/-dash.txt" "1 2\n3 4\n")
execute_process(COMMAND ${EMULATOR} "${TOOL}" --inspect -- -dash.txt WORKING_DIRECTORY "${WORK}"
                OUTPUT_VARIABLE out RESULT_VARIABLE code)
if(NOT code EQUAL 0 OR NOT out MATCHES "ascii_image_dump ([^ ]+) 2 0 0 2 1\n")
  fail("--inspect -- -dash.txt:\n${out}")
endif()
execute_process(COMMAND ${EMULATOR} "${TOOL}" "${CMAKE_MATCH_1}" 2 0 0 2 1 WORKING_DIRECTORY "${WORK}"
                OUTPUT_VARIABLE out RESULT_VARIABLE code)
if(NOT code EQUAL 0 OR NOT out STREQUAL "1 2\n3 4\n")
  fail("the suggested command for -dash.txt: exit ${code}\n${out}")
endif()

# --fix: a copy that the printed counts read whole; the input untouched,
# never written over, not even through a link.
file(WRITE "${WORK}/cells.csv" "1,2,3\n4,,6\n\n7,8,9\n")
expect_success(--fix -o "${WORK}/fixed.csv" "${WORK}/cells.csv")
file(READ "${WORK}/fixed.csv" fixed)
file(READ "${WORK}/cells.csv" original)
if(NOT fixed STREQUAL "1,2,3\n4,nan,6\n7,8,9\n" OR NOT original STREQUAL "1,2,3\n4,,6\n\n7,8,9\n"
   OR NOT out MATCHES "empty cells written as nan: 1\n" OR NOT out MATCHES "fixed.csv 3 0 0 3 1\n")
  fail("--fix of cells.csv:\n${out}\nwrote:\n${fixed}")
endif()
expect_failure(1 "never over the file it reads" --fix -o "${WORK}/cells.csv" "${WORK}/cells.csv")
expect_failure(2 "--fix takes -o FILE" --fix "${WORK}/cells.csv")
file(READ "${WORK}/cells.csv" original)
if(NOT original STREQUAL "1,2,3\n4,,6\n\n7,8,9\n")
  fail("--fix changed its input:\n${original}")
endif()
