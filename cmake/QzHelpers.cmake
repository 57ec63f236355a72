# Common compile settings and the test helper used by every folder.

set(QZ_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(QZ_WERROR)
  list(APPEND QZ_WARNINGS -Werror)
endif()

if(QZ_SANITIZE)
  add_compile_options(-fsanitize=${QZ_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${QZ_SANITIZE})
endif()

# qz_target_defaults(<target>): warnings for code of this project (not generated code).
function(qz_target_defaults target)
  target_compile_options(${target} PRIVATE ${QZ_WARNINGS})
endfunction()

# qz_add_test(<name> SOURCES ... [LIBS ...]): a GoogleTest executable registered with CTest,
# one CTest entry per test case so that ctest -j spreads them.
function(qz_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  qz_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qz_testing GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                       PROPERTIES ENVIRONMENT "QZ_TESTDATA=${CMAKE_CURRENT_SOURCE_DIR}/testdata")
endfunction()

# qz_add_protos(<target> <proto files...>): compiles .proto files (lite runtime) into a static
# library whose generated headers are found as "<name>.pb.h".
function(qz_add_protos target)
  add_library(${target} STATIC)
  protobuf_generate(TARGET ${target} LANGUAGE cpp PROTOS ${ARGN}
                    PROTOC_OUT_DIR ${CMAKE_CURRENT_BINARY_DIR})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${target} PUBLIC protobuf::libprotobuf-lite)
  target_compile_options(${target} PRIVATE -w)
endfunction()
