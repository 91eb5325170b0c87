# SPDX-License-Identifier: MIT
# The parallel library's steps and threads (quor_parallel_steps_sources),
# for its own CMakeLists.txt and for the fuzz targets that build them with
# their own instrumentation.
set(quor_parallel_dir ${CMAKE_CURRENT_LIST_DIR})
if(WIN32)
  set(quor_parallel_threads ${quor_parallel_dir}/platform/worker_threads_win32.cpp)
else()
  set(quor_parallel_threads ${quor_parallel_dir}/platform/worker_threads_posix.cpp)
endif()
set(quor_parallel_steps_sources
  ${quor_parallel_dir}/part_steps.cpp
  ${quor_parallel_dir}/parallel_read.cpp
  ${quor_parallel_threads})
