// The unit of the tests' precompiled header (testing/CMakeLists.txt): nothing of its own.
