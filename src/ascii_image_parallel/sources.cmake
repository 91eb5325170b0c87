# SPDX-License-Identifier: MIT
# The parallel library's steps (quor_parallel_steps_sources), for its own
# CMakeLists.txt and for the fuzz targets that build them with their own
# instrumentation. Its threads are the shared thread layer's
# (src/worker_threads, quor_worker_threads).
set(quor_parallel_dir ${CMAKE_CURRENT_LIST_DIR})
set(quor_parallel_steps_sources
  ${quor_parallel_dir}/part_steps.cpp
  ${quor_parallel_dir}/parallel_read.cpp)
