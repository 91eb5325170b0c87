# SPDX-License-Identifier: MIT
# ascii_image_dump on compressed files and standard input: the sample
# compressed in each format (sources/) reads and inspects as the plain
# sample, also from standard input; a damaged stream is one line on
# stderr and exit 1, in a read and in --inspect alike.
#   cmake -DTOOL=... -DSOURCE_DIR=... -P check_ascii_image_dump_sources.cmake

function(fail message)
  message(FATAL_ERROR "${message}")
endfunction()

# Runs the tool with ARGN, standard input from INPUT (a file) when set.
function(run)
  set(input)
  if(INPUT)
    set(input INPUT_FILE "${INPUT}")
  endif()
  execute_process(COMMAND "${TOOL}" ${ARGN} ${input} OUTPUT_VARIABLE o ERROR_VARIABLE e RESULT_VARIABLE c)
  set(out "${o}" PARENT_SCOPE)
  set(err "${e}" PARENT_SCOPE)
  set(code "${c}" PARENT_SCOPE)
endfunction()

set(sample "${SOURCE_DIR}/examples/sample.txt")
set(fixtures "${SOURCE_DIR}/tests/sources")
run("${sample}" 3 0 0 4 1)
set(plain_values "${out}")
run(--inspect --json "${sample}")
string(REPLACE "${sample}" "IMAGE" plain_report "${out}")
if(NOT code EQUAL 0 OR plain_values STREQUAL "")
  fail("the plain sample does not read: ${err}")
endif()

foreach(file sample.txt.gz sample.txt.xz sample.txt.zst sample.txt.bz2 two_members.txt.gz)
  run("${fixtures}/${file}" 3 0 0 4 1)
  if(NOT code EQUAL 0 OR NOT out STREQUAL plain_values)
    fail("${file}: exit ${code}\n${out}${err}")
  endif()
  set(INPUT "${fixtures}/${file}")
  run(- 3 0 0 4 1)
  unset(INPUT)
  if(NOT code EQUAL 0 OR NOT out STREQUAL plain_values)
    fail("${file} on standard input: exit ${code}\n${out}${err}")
  endif()
  run(--inspect --json "${fixtures}/${file}")
  string(REPLACE "${fixtures}/${file}" "IMAGE" report "${out}")
  if(NOT code EQUAL 0 OR NOT report STREQUAL plain_report)
    fail("--inspect ${file}: exit ${code}\n${out}${err}")
  endif()
endforeach()

foreach(arguments "corrupt.txt.gz;1;0;0;5000;1" "truncated.txt.xz;1;0;0;5000;1" "--inspect;corrupt.txt.bz2")
  list(TRANSFORM arguments PREPEND "${fixtures}/" REGEX "[.]txt[.]")
  run(${arguments})
  string(REGEX MATCHALL "\n" newlines "${err}")
  list(LENGTH newlines lines)
  if(NOT code EQUAL 1 OR NOT out STREQUAL "" OR NOT lines EQUAL 1 OR NOT err MATCHES "ASCII_IMAGE_CORRUPT_STREAM")
    fail("ascii_image_dump ${arguments}: exit ${code}\nstdout: ${out}\nstderr: ${err}")
  endif()
endforeach()
