# The fuzz targets as tests of the main build: fuzz_build builds them
# natively in a tree of their own (clang, libFuzzer, sanitizers), then each
# fuzz_<name> runs its target there for PELL_FUZZ_RUNS executions.
set(PELL_FUZZ_RUNS 20000 CACHE STRING "Executions per fuzz target in the test run")
set(pell_fuzz_tree ${CMAKE_BINARY_DIR}/fuzz)
find_program(PELL_CLANGXX NAMES clang++ NO_CMAKE_FIND_ROOT_PATH)
if(NOT PELL_CLANGXX)
  set(PELL_CLANGXX clang++)
endif()

string(JOIN " " pell_fuzz_make
  "'${CMAKE_COMMAND}' -S '${CMAKE_SOURCE_DIR}/fuzz' -B '${pell_fuzz_tree}'"
  "-DCMAKE_CXX_COMPILER='${PELL_CLANGXX}' -DFUZZ_RUNS=${PELL_FUZZ_RUNS}"
  "-DPELL_WARNINGS_AS_ERRORS=${PELL_WARNINGS_AS_ERRORS} >/dev/null"
  "&& '${CMAKE_COMMAND}' --build '${pell_fuzz_tree}' -j 8")
# Niced, as the fuzzers are, so as not to starve the desktop tests beside them.
add_test(NAME fuzz_build COMMAND nice bash -c "${pell_fuzz_make}")
set_tests_properties(fuzz_build PROPERTIES FIXTURES_SETUP fuzz_targets)

function(pell_fuzz_target name)
  add_test(NAME fuzz_${name}
    COMMAND nice ${CMAKE_CTEST_COMMAND} --test-dir ${pell_fuzz_tree} -R "^fuzz_${name}$" --output-on-failure)
  set_tests_properties(fuzz_${name} PROPERTIES FIXTURES_REQUIRED fuzz_targets)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
