# The second compiler: clang for the same target, linked by lld, on the
# mingw-w64 headers and libraries and the C++ library of the mingw cross
# compiler (its win32-threads flavour, as the first toolchain uses).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(TOOL_PREFIX i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES clang REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES clang++ REQUIRED)
set(CMAKE_C_COMPILER_TARGET ${TOOL_PREFIX})
set(CMAKE_CXX_COMPILER_TARGET ${TOOL_PREFIX})
find_program(CMAKE_RC_COMPILER NAMES ${TOOL_PREFIX}-windres REQUIRED)
find_program(CMAKE_OBJCOPY NAMES ${TOOL_PREFIX}-objcopy REQUIRED)
set(CMAKE_SYSROOT /usr/${TOOL_PREFIX})

# Debian keeps that C++ library in a folder clang does not look in.
file(GLOB pell_gcc_dirs /usr/lib/gcc/${TOOL_PREFIX}/*-win32)
if(NOT pell_gcc_dirs)
  message(FATAL_ERROR "No /usr/lib/gcc/${TOOL_PREFIX}/*-win32: install g++-mingw-w64-i686")
endif()
list(GET pell_gcc_dirs 0 pell_gcc_dir)
set(pell_cxx ${pell_gcc_dir}/include/c++)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${pell_cxx} ${pell_cxx}/${TOOL_PREFIX} ${pell_cxx}/backward)
# lld, clang's usual partner, or GNU ld (-DPELL_CLANG_LINKER=bfd), whose
# list of static constructors is laid out otherwise around clang's objects.
set(PELL_CLANG_LINKER lld CACHE STRING "The linker of the clang build: lld or bfd")
if(PELL_CLANG_LINKER STREQUAL "bfd")
  find_program(pell_gnu_ld NAMES ${TOOL_PREFIX}-ld.bfd ${TOOL_PREFIX}-ld REQUIRED)
  set(pell_linker "--ld-path=${pell_gnu_ld}")
else()
  set(pell_linker -fuse-ld=lld)
endif()
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "${pell_linker} -L${pell_gcc_dir}")
endforeach()

set(CMAKE_FIND_ROOT_PATH /usr/${TOOL_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
