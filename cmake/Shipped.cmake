# Flags of the binaries that ship (the exe and the built-in viewer).
#
# Release and MinSizeRel: small and stripped, within the exe's size budget.
# Debug: unoptimised, symbols kept for winedbg and gdb. RelWithDebInfo:
# optimised, its symbols split into <binary>.debug beside it. None: the
# packager's flags alone.

# No exceptions, no RTTI, whatever the build type; no unwind tables on x86.
# x86-64 keeps them: its exceptions find and unwind frames by those tables
# alone, and the guard unwinds a plug-in's fault through the host's frames
# that called it.
set(PELL_LEAN_FLAGS -fno-exceptions -fno-rtti -include ${PROJECT_SOURCE_DIR}/support/QuietRuntime.h
    $<$<CONFIG:Release,MinSizeRel>:-Os>)
if(PELL_WIDTH EQUAL 32)
  list(INSERT PELL_LEAN_FLAGS 2 -fno-asynchronous-unwind-tables)
endif()

function(pell_shipped target)
  target_compile_options(${target} PRIVATE ${PELL_LEAN_FLAGS})
  target_link_options(${target} PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PELL_GENERATED_DIR}/source-date.txt)
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
      COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug
              $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
endfunction()

# Parts built without the C runtime cannot take the runtime checks that
# packagers' flags ask for.
set(PELL_NO_RUNTIME_FLAGS -fno-stack-protector -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=0)
string(REGEX MATCH "stack-protector|_FORTIFY_SOURCE" pell_runtime_checks "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS}")
if(pell_runtime_checks)
  message(STATUS "Stack protector and fortify are left off the start-up baseline and its stamp plug-in: they have no C runtime")
endif()
