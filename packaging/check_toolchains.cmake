# SPDX-License-Identifier: MIT
# Every program that make_packages.cmake runs, looked up in PATH before
# anything is built, so that a machine without one stops at once and is told
# what to install instead of failing inside one of the packaging builds.
# Included by packaging/CMakeLists.txt at configure time, where it leaves
# QUOR_PACKAGES_<TOOL> set to each tool's path; or run on its own:
#   cmake [-DPYTHON=python] -P packaging/check_toolchains.cmake
# Each tool comes with the Debian package that has it.
if(NOT DEFINED PYTHON)
  set(PYTHON /usr/bin/python3)
endif()
set(quor_missing_tools "")
set(quor_missing_packages "")

# quor_require(VARIABLE PACKAGE NAME...): QUOR_PACKAGES_<VARIABLE> is the
# first NAME found in PATH; none there puts NAME and PACKAGE on the lists.
function(quor_require variable package)
  find_program(QUOR_PACKAGES_${variable} NAMES ${ARGN} NO_CACHE NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH
               NO_CMAKE_SYSTEM_PATH)
  if(QUOR_PACKAGES_${variable})
    set(QUOR_PACKAGES_${variable} "${QUOR_PACKAGES_${variable}}" PARENT_SCOPE)
  else()
    list(GET ARGN 0 tool)
    set(quor_missing_tools "${quor_missing_tools}\n  ${tool} (${package})" PARENT_SCOPE)
    set(quor_missing_packages ${quor_missing_packages} ${package} PARENT_SCOPE)
  endif()
endfunction()

# The tarball and the Debian packages: stripping, the glibc check, CPack's
# dependency and library scans, the manual page and change logs.
quor_require(STRIP binutils strip)
quor_require(OBJCOPY binutils objcopy)
quor_require(OBJDUMP binutils objdump)
quor_require(READELF binutils readelf)
quor_require(GZIP gzip gzip)
quor_require(FILE file file)
quor_require(DPKG dpkg dpkg)
quor_require(DPKG_SHLIBDEPS dpkg-dev dpkg-shlibdeps)
# The Windows zips: the cross compilers with their POSIX thread model, their
# binutils, and the MSVC import library.
foreach(triplet_package "x86_64-w64-mingw32=x86-64" "i686-w64-mingw32=i686")
  string(REPLACE "=" ";" triplet_package "${triplet_package}")
  list(GET triplet_package 0 triplet)
  list(GET triplet_package 1 arch)
  string(TOUPPER "${arch}" arch_variable)
  string(REPLACE "-" "_" arch_variable "${arch_variable}")
  quor_require(${arch_variable}_GCC gcc-mingw-w64-${arch}-posix ${triplet}-gcc-posix)
  quor_require(${arch_variable}_GXX g++-mingw-w64-${arch}-posix ${triplet}-g++-posix)
  foreach(tool windres objdump strip)
    string(TOUPPER "${tool}" tool_variable)
    quor_require(${arch_variable}_${tool_variable} binutils-mingw-w64-${arch} ${triplet}-${tool})
  endforeach()
endforeach()
quor_require(DLLTOOL llvm-14 llvm-dlltool-14 llvm-dlltool)
# The wheel: the Python and its build modules. The time of the last commit
# stands for SOURCE_DATE_EPOCH where that is not set.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  quor_require(GIT git git)
endif()
if(EXISTS "${PYTHON}")
  foreach(module_package "setuptools=python3-setuptools" "wheel=python3-wheel" "pip=python3-pip")
    string(REPLACE "=" ";" module_package "${module_package}")
    list(GET module_package 0 module)
    list(GET module_package 1 package)
    execute_process(COMMAND "${PYTHON}" -c "import ${module}" RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
    if(NOT result EQUAL 0)
      string(APPEND quor_missing_tools "\n  the Python module ${module} for ${PYTHON} (${package})")
      list(APPEND quor_missing_packages ${package})
    endif()
  endforeach()
else()
  string(APPEND quor_missing_tools "\n  ${PYTHON} (python3)")
  list(APPEND quor_missing_packages python3 python3-setuptools python3-wheel python3-pip)
endif()

if(quor_missing_packages)
  list(REMOVE_DUPLICATES quor_missing_packages)
  list(JOIN quor_missing_packages " " quor_missing_packages)
  message(FATAL_ERROR "The release packages need programs that are not in PATH:${quor_missing_tools}\n"
                      "On Debian, install them with:\n  apt-get install ${quor_missing_packages}")
endif()
