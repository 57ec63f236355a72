# Common compile settings and the test helper used by every folder.

# Fuzz builds (clang only) instrument every library for libFuzzer and check it with ASan+UBSan;
# clang warns differently from the compiler the tree is kept clean with, so warnings stay warnings.
option(QZ_FUZZ "Build the libFuzzer targets of fuzz/ (clang)" OFF)
if(QZ_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QZ_FUZZ needs clang (configure with CC=clang CXX=clang++)")
  endif()
  set(QZ_WERROR OFF)
  if(NOT QZ_SANITIZE)
    set(QZ_SANITIZE "address,undefined")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

set(QZ_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(QZ_WERROR)
  list(APPEND QZ_WARNINGS -Werror)
endif()

# QZ_SANITIZE: "address", "undefined", "thread", or a combination such as "address,undefined"
# (a CMake list works too). UBSan stops at its first report so that the test fails.
if(QZ_SANITIZE)
  string(REPLACE ";" "," qz_sanitize "${QZ_SANITIZE}")
  if(qz_sanitize MATCHES "thread" AND qz_sanitize MATCHES "address")
    message(FATAL_ERROR "QZ_SANITIZE: thread cannot be combined with address")
  endif()
  set(qz_sanitize_flags -fsanitize=${qz_sanitize} -fno-omit-frame-pointer)
  if(qz_sanitize MATCHES "undefined")
    list(APPEND qz_sanitize_flags -fno-sanitize-recover=undefined)
  endif()
  # GCC's flow analysis loses track of initialisation in instrumented code (std::regex and
  # std::function give false reports); the plain build keeps this warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND qz_sanitize_flags -Wno-maybe-uninitialized)
    # Boost.Asio's handler completion uses std::atomic_thread_fence, which GCC's -Wtsan flags
    # in every file that includes it; the warning stays visible, it only stops failing the build.
    if(qz_sanitize MATCHES "thread")
      list(APPEND qz_sanitize_flags -Wno-error=tsan)
    endif()
  endif()
  add_compile_options(${qz_sanitize_flags})
  add_link_options(-fsanitize=${qz_sanitize})
endif()

# qz_target_defaults(<target>): warnings for code of this project (not generated code).
function(qz_target_defaults target)
  target_compile_options(${target} PRIVATE ${QZ_WARNINGS})
endfunction()

# The tests' own code is compiled for debugging (-Og), the code under test as the build type
# says: the tests are about half of every build's compilation, and most of that is optimisation.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(qz_test_optimize "")
else()
  set(qz_test_optimize "-Og")
endif()
set(QZ_TEST_OPTIMIZE "${qz_test_optimize}" CACHE STRING
    "Optimisation of the test executables' own sources (empty: the build type's)")
option(QZ_TEST_PCH "Test executables reuse one precompiled header (testing/CMakeLists.txt)" ON)

# In a sanitizer build the tests' own code keeps AddressSanitizer but not UBSan's checks: they
# cost about a quarter of an instrumented test unit, and what they check there is the tests, not
# the product, whose code keeps every check. QZ_TEST_UBSAN=ON instruments the tests as well.
option(QZ_TEST_UBSAN "UBSan checks in the tests' own code too (sanitizer builds)" OFF)
set(QZ_TEST_COMPILE_OPTIONS ${QZ_TEST_OPTIMIZE})
if(QZ_SANITIZE MATCHES "undefined" AND NOT QZ_TEST_UBSAN AND NOT QZ_FUZZ)
  list(APPEND QZ_TEST_COMPILE_OPTIONS -fno-sanitize=undefined)
endif()

# ccache caches a unit that uses a precompiled header only when told not to look for the
# definitions inside it nor at its fresh time stamps; told so for the tests only, since a library
# source may expand __TIME__ (qzbase/src/version).
if(CCACHE_PROGRAM)
  execute_process(COMMAND ${CCACHE_PROGRAM} -k sloppiness OUTPUT_VARIABLE qz_sloppiness
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REPLACE " " "" qz_sloppiness "${qz_sloppiness}")
  if(qz_sloppiness)
    string(APPEND qz_sloppiness ",")
  endif()
  string(APPEND qz_sloppiness "pch_defines,time_macros,include_file_mtime,include_file_ctime")
  set(QZ_TEST_LAUNCHER env CCACHE_SLOPPINESS=${qz_sloppiness} ${CCACHE_PROGRAM})
endif()

# qz_test_defaults(<target>): the compile settings of test executables.
function(qz_test_defaults target)
  if(QZ_TEST_COMPILE_OPTIONS)
    target_compile_options(${target} PRIVATE ${QZ_TEST_COMPILE_OPTIONS})
  endif()
  if(QZ_TEST_PCH AND QZ_TEST_LAUNCHER)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${QZ_TEST_LAUNCHER}")
  endif()
endfunction()

# The sources of a test executable compiled as one unit: they parse the same headers and
# instantiate the same templates, which is most of a test unit's time. A name a source keeps to
# itself must therefore differ from the other sources' names (a shared helper goes into a header
# beside them); OFF compiles every source alone.
option(QZ_TEST_UNITY "The sources of each test executable compiled as one unit" ON)

# qz_add_test(<name> SOURCES ... [LIBS ...]): a GoogleTest executable registered with CTest,
# one CTest entry per test case so that ctest -j spreads them.
function(qz_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  qz_target_defaults(${name})
  qz_test_defaults(${name})
  if(QZ_TEST_PCH)
    target_precompile_headers(${name} REUSE_FROM qz_test_pch)
  endif()
  list(LENGTH ARG_SOURCES source_count)
  if(QZ_TEST_UNITY AND source_count GREATER 1)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    # In one unit every source is an included file to GCC, so each fixture of an anonymous
    # namespace and the tests derived from it would be reported as a header's subobject.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qz_testing GTest::gmock GTest::gtest_main)
  # A parameterised case keeps the name its generator gives (NO_PRETTY_VALUES): the printed
  # parameter beside it in the test list is not part of the CTest name.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                       WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                       PROPERTIES ENVIRONMENT "QZ_TESTDATA=${CMAKE_CURRENT_SOURCE_DIR}/testdata")
  # The suites of the executable, one line "<target> <Suite>..." in qz_test_suites.txt, so
  # that a stage can build only the executables of the suites it runs (scripts/sanitize.sh).
  set(suites "")
  foreach(source ${ARG_SOURCES})
    get_filename_component(path ${source} ABSOLUTE)
    if(EXISTS ${path})
      file(STRINGS ${path} lines REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\([A-Za-z0-9_]+,")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[A-Z_]+\\(([A-Za-z0-9_]+),.*" "\\1" suite "${line}")
        list(APPEND suites ${suite})
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  list(JOIN suites " " suites)
  file(APPEND ${PROJECT_BINARY_DIR}/qz_test_suites.txt "${name} ${suites}\n")
endfunction()
# Written anew by every configure.
file(WRITE ${PROJECT_BINARY_DIR}/qz_test_suites.txt "")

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

# qz_add_folder(<folder below the top>): adds the folder unless QZ_EXCLUDE names it; a folder
# that does not exist yet is skipped.
function(qz_add_folder folder)
  if(folder IN_LIST QZ_EXCLUDE OR NOT EXISTS ${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt)
    return()
  endif()
  add_subdirectory(${CMAKE_SOURCE_DIR}/${folder} ${CMAKE_BINARY_DIR}/${folder})
endfunction()

# qz_require_targets(<what> <target>...): a part of the build that cannot be made without the
# targets stops the configuration, naming what is missing; leaving a part out is done only by
# naming its folder in QZ_EXCLUDE.
function(qz_require_targets what)
  set(missing "")
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target})
      list(APPEND missing ${target})
    endif()
  endforeach()
  if(missing)
    string(REPLACE ";" ", " missing "${missing}")
    message(FATAL_ERROR "${what} needs ${missing}; name its folder in QZ_EXCLUDE to leave it out")
  endif()
endfunction()
