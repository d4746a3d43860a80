# Run by CPack once the zip's files are staged: with SOURCE_DATE_EPOCH set
# (the scripts set it to the last commit's time), every file and folder
# takes that time, so that two builds of one commit make the same zip.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  return()
endif()
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
execute_process(COMMAND touch -h -d @$ENV{SOURCE_DATE_EPOCH} ${CPACK_TEMPORARY_DIRECTORY} ${entries}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "Cannot set the zip's file times")
endif()
