# GoogleTest from Debian's sources, so that it builds for every flavour (-m32 too).
# The C++ host suite runs in the i386, native and sanitize flavours.
set(BUILD_HOST_TESTS OFF)
if(FLAVOUR MATCHES "^(i386|native|sanitize)$")
  set(gtest_source /usr/src/googletest)
  if(NOT EXISTS ${gtest_source}/CMakeLists.txt)
    message(FATAL_ERROR "The ${FLAVOUR} flavour runs the C++ host suite, which needs "
                        "GoogleTest's sources in ${gtest_source} (tools/install-deps.sh developer)")
  endif()
  set(BUILD_HOST_TESTS ON)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${gtest_source} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  include(GoogleTest)
endif()
