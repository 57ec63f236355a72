# Every external dependency is found once here; targets link the imported names.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
find_package(Protobuf REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS system thread filesystem regex chrono date_time iostreams)

pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(DLT REQUIRED IMPORTED_TARGET automotive-dlt)
pkg_check_modules(LUA52 REQUIRED IMPORTED_TARGET lua5.2)
