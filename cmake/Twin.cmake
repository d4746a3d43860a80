# The 64-bit twin of a 32-bit tree: the same sources configured with the
# x86-64 toolchain in x64/ and built with this tree. The tests of what
# differs by width (pell_add_test) run from both trees: the twin's as
# <name>_64, in this tree's Wine prefix, which runs both widths.
option(PELL_TWIN "In a 32-bit tree, build the 64-bit programs too, in x64/" ON)
set(PELL_TWIN_DIR "")
if(PELL_WIDTH EQUAL 32 AND PELL_TWIN)
  include(ExternalProject)
  set(PELL_TWIN_DIR ${CMAKE_BINARY_DIR}/x64)
  set(pell_twin_args
    -DCMAKE_TOOLCHAIN_FILE:FILEPATH=${CMAKE_SOURCE_DIR}/cmake/toolchain-x86_64-mingw32.cmake
    -DCMAKE_BUILD_TYPE:STRING=${CMAKE_BUILD_TYPE}
    -DCMAKE_C_FLAGS:STRING=${CMAKE_C_FLAGS}
    -DCMAKE_CXX_FLAGS:STRING=${CMAKE_CXX_FLAGS}
    -DPELL_WARNINGS_AS_ERRORS:BOOL=${PELL_WARNINGS_AS_ERRORS}
    -DBUILD_TESTING:BOOL=${BUILD_TESTING}
    -DPELL_IS_TWIN:BOOL=ON
    # Another epoch configures the twin again, which then links anew.
    -DPELL_TWIN_SOURCE_DATE:STRING=$ENV{SOURCE_DATE_EPOCH})
  if(DEFINED PELL_GOOGLETEST_SOURCE_DIR)
    list(APPEND pell_twin_args -DPELL_GOOGLETEST_SOURCE_DIR:PATH=${PELL_GOOGLETEST_SOURCE_DIR})
  endif()
  ExternalProject_Add(twin64
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${PELL_TWIN_DIR}
    CMAKE_CACHE_ARGS ${pell_twin_args}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
endif()

# A test whose executable is built for both widths; ENVIRONMENT applies to
# both runs, DESKTOP gives each run a desktop of its own (keys, real drops,
# the screen, the clipboard; see pell_desktop_test).
function(pell_add_test name target)
  cmake_parse_arguments(arg "DESKTOP" "" "ENVIRONMENT" ${ARGN})
  set(launcher ${CMAKE_CROSSCOMPILING_EMULATOR})
  if(arg_DESKTOP)
    set(launcher ${PELL_DESKTOP_LAUNCHER} ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh)
  endif()
  add_test(NAME ${name} COMMAND ${launcher} $<TARGET_FILE:${target}>)
  set(names ${name})
  if(PELL_TWIN_DIR)
    add_test(NAME ${name}_64 COMMAND ${launcher} ${PELL_TWIN_DIR}/bin/$<TARGET_FILE_NAME:${target}>)
    list(APPEND names ${name}_64)
  endif()
  if(arg_ENVIRONMENT)
    set_tests_properties(${names} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
  endif()
  if(arg_DESKTOP)
    pell_desktop_test(${names})
  endif()
endfunction()

# Tests run by PELL_DESKTOP_LAUNCHER: each takes one of CTest's resource
# "desktops", so that no two share one; scripts/test.sh writes the resource
# file of as many as run side by side.
function(pell_desktop_test)
  set_tests_properties(${ARGN} PROPERTIES RESOURCE_GROUPS desktops:1)
endfunction()
