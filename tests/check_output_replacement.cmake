# SPDX-License-Identifier: MIT
# ascii_image_dump -o replaces its file only once the output is whole: a
# write that fails part-way leaves the old file, and no temporary file stays
# behind in the folder, whatever the outcome. On POSIX also: the file keeps
# its mode, a symbolic link its place, and a device is written into.
#   cmake -DTOOL=... -DSAMPLE=.../examples/sample.txt -DWORK=dir [-DEMULATOR=...]
#         [-DPOSIX=1] -P check_output_replacement.cmake

function(fail message)
  message(FATAL_ERROR "${message}")
endfunction()

# Runs the tool (under sh with a file size limit of LIMIT blocks when LIMIT
# is given); sets code and err in the caller.
function(run)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "LIMIT" "")
  if(DEFINED arg_LIMIT)
    set(command sh -c "ulimit -f ${arg_LIMIT} && exec \"$0\" \"$@\"" ${EMULATOR} "${TOOL}")
  else()
    set(command ${EMULATOR} "${TOOL}")
  endif()
  execute_process(COMMAND ${command} ${arg_UNPARSED_ARGUMENTS} ERROR_VARIABLE e RESULT_VARIABLE c)
  set(code "${c}" PARENT_SCOPE)
  set(err "${e}" PARENT_SCOPE)
endfunction()

function(expect_content file expected what)
  file(READ "${file}" content)
  if(NOT content STREQUAL expected)
    fail("${what}: ${file} holds\n${content}")
  endif()
endfunction()

function(expect_no_temporary_file what)
  file(GLOB left "${WORK}/.*" "${WORK}/*.tmp")
  if(left)
    fail("${what}: left behind ${left}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(target "${WORK}/values.txt")
set(sample_values "1 10 100\n2 20 200\n3 30 300\n4 40 nan\n")

# A new file, then the same file replaced.
run(-o "${target}" "${SAMPLE}" 1 1 1 2 2)
expect_content("${target}" "${sample_values}" "a new file")
file(WRITE "${target}" "the old file\n")
run(-o "${target}" "${SAMPLE}" 1 1 1 2 2)
if(NOT code EQUAL 0)
  fail("replacing a file: exit ${code}\n${err}")
endif()
expect_content("${target}" "${sample_values}" "a file replaced")
expect_no_temporary_file("a file replaced")

# A folder in the way: the rename is refused, and nothing is left.
run(-o "${WORK}" "${SAMPLE}" 1 1 1 2 2)
if(NOT code EQUAL 1 OR NOT err MATCHES "cannot write|writing .* failed")
  fail("-o a folder: exit ${code}\n${err}")
endif()
expect_no_temporary_file("-o a folder")

if(NOT POSIX)
  return()
endif()

# Past the file size limit of 8 blocks (4 or 8 KiB) the write fails: exit
# 1 with the reason, the old file whole.
string(REPEAT "1 2 3\n" 20000 lines)
file(WRITE "${WORK}/large.txt" "${lines}")
file(WRITE "${target}" "the old file\n")
run(LIMIT 8 -o "${target}" "${WORK}/large.txt" 3 0 0 20000 1)
if(NOT code EQUAL 1 OR NOT err MATCHES "writing .*values.txt failed: File too large")
  fail("a write past the file size limit: exit ${code}\n${err}")
endif()
expect_content("${target}" "the old file\n" "a write past the file size limit")
file(REMOVE "${WORK}/large.txt")
expect_no_temporary_file("a write past the file size limit")

# The mode of the file replaced stays; a new file gets the umask's.
execute_process(COMMAND chmod 640 "${target}")
run(-o "${target}" "${SAMPLE}" 1 1 1 2 2)
file(WRITE "${WORK}/made.txt" "")
run(-o "${WORK}/new.txt" "${SAMPLE}" 1 1 1 2 2)
execute_process(COMMAND stat -c %a "${target}" "${WORK}/new.txt" "${WORK}/made.txt" OUTPUT_VARIABLE modes)
string(REGEX MATCHALL "[0-7]+" modes "${modes}")
list(GET modes 0 kept)
list(GET modes 1 new)
list(GET modes 2 made)
if(NOT kept STREQUAL "640" OR NOT new STREQUAL made)
  fail("modes: the replaced file ${kept} (was 640), a new file ${new} (${made} expected)")
endif()

# A symbolic link stays a link; the file it points to gets the output.
file(WRITE "${WORK}/linked.txt" "the old file\n")
file(CREATE_LINK linked.txt "${WORK}/link.txt" SYMBOLIC)
run(-o "${WORK}/link.txt" "${SAMPLE}" 1 1 1 2 2)
if(NOT IS_SYMLINK "${WORK}/link.txt")
  fail("-o a symbolic link replaced the link")
endif()
expect_content("${WORK}/linked.txt" "${sample_values}" "-o a symbolic link")

# A device is written into, never replaced.
run(-o /dev/null "${SAMPLE}" 1 1 1 2 2)
if(NOT code EQUAL 0 OR IS_SYMLINK /dev/null OR NOT EXISTS /dev/null OR IS_DIRECTORY /dev/null)
  fail("-o /dev/null: exit ${code}\n${err}")
endif()
execute_process(COMMAND test -c /dev/null RESULT_VARIABLE not_device)
if(not_device)
  fail("-o /dev/null replaced the device")
endif()
expect_no_temporary_file("the end")
