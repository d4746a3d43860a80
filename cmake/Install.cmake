# Where cmake --install and the release zip put what ships.
set(PELL_DOC_DIR share/doc/pellloader)

install(TARGETS PellLoader RUNTIME DESTINATION bin COMPONENT Runtime)
install(TARGETS Pell2 LIBRARY DESTINATION bin COMPONENT Runtime)
if(PELL_TWIN_DIR)
  install(PROGRAMS ${PELL_TWIN_DIR}/bin/PellLoader64.exe ${PELL_TWIN_DIR}/bin/Pell2.wlx64 DESTINATION bin COMPONENT Runtime)
endif()
install(FILES README.md LICENSE resources/README.txt DESTINATION ${PELL_DOC_DIR} COMPONENT Docs)
install(FILES docs/screenshot.png docs/viewer-search.png docs/viewer-hex.png docs/viewer-64.png DESTINATION ${PELL_DOC_DIR}/docs
        COMPONENT Docs)
if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
  install(FILES $<TARGET_FILE:PellLoader>.debug $<TARGET_FILE:Pell2>.debug DESTINATION bin COMPONENT Debug)
endif()

# The zip's own component, left out of a plain install.
install(TARGETS PellLoader RUNTIME DESTINATION . COMPONENT Portable EXCLUDE_FROM_ALL)
install(TARGETS Pell2 LIBRARY DESTINATION . COMPONENT Portable EXCLUDE_FROM_ALL)
if(PELL_TWIN_DIR)
  install(PROGRAMS ${PELL_TWIN_DIR}/bin/PellLoader64.exe ${PELL_TWIN_DIR}/bin/Pell2.wlx64 DESTINATION .
          COMPONENT Portable EXCLUDE_FROM_ALL)
endif()
install(FILES resources/README.txt DESTINATION . COMPONENT Portable EXCLUDE_FROM_ALL)
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt COMPONENT Portable EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME PellLoader-${PROJECT_VERSION}-win32)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Portable)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
# Files of one moment, in one order: the same zip from the same sources.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/ZipTimes.cmake)

set(CPACK_SOURCE_GENERATOR ZIP)
set(CPACK_SOURCE_PACKAGE_FILE_NAME PellLoader-${PROJECT_VERSION}-source)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/\\\\.git$" "/build[^/]*/" "/out/" "/\\\\.cache/" "/compile_commands\\\\.json$"
    "/CMakeUserPresets\\\\.json$" "\\\\.swp$" "~$")
include(CPack)
