# What the binaries' resources are made from: the version header and the
# manifest, from the project's version; the icon, drawn by make_icon.py.
set(PELL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(PELL_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(PELL_MANIFEST_ARCH amd64)
else()
  set(PELL_MANIFEST_ARCH x86)
endif()
configure_file(${CMAKE_SOURCE_DIR}/resources/version.h.in ${PELL_GENERATED_DIR}/version.h)
configure_file(${CMAKE_SOURCE_DIR}/resources/PellLoader.manifest.in ${PELL_GENERATED_DIR}/PellLoader.manifest @ONLY)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${PELL_GENERATED_DIR}/PellLoader.ico
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/resources/make_icon.py ${PELL_GENERATED_DIR}/PellLoader.ico
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/make_icon.py
  COMMENT "Drawing the icon")
add_custom_target(pell_icon DEPENDS ${PELL_GENERATED_DIR}/PellLoader.ico)

# The links stamp SOURCE_DATE_EPOCH into the binaries: a new value (a new
# commit, read by the scripts) is a new input of theirs, as a source is.
file(CONFIGURE OUTPUT ${PELL_GENERATED_DIR}/source-date.txt CONTENT "$ENV{SOURCE_DATE_EPOCH}\n")
