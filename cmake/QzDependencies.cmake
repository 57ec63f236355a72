# Every external dependency is found once here; targets link the imported names.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
# Test discovery through our copy of the module's script, which keeps the names of named typed
# suites (cmake/GoogleTestAddTests.cmake); the copy is of 3.25's, so other versions keep theirs.
if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.25 AND CMAKE_VERSION VERSION_LESS 3.26)
  set(_GOOGLETEST_DISCOVER_TESTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/GoogleTestAddTests.cmake)
endif()
find_package(Protobuf REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS system thread filesystem regex chrono date_time iostreams)

pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(DLT REQUIRED IMPORTED_TARGET automotive-dlt)
pkg_check_modules(LUA52 REQUIRED IMPORTED_TARGET lua5.2)
