# Helpers shared by every package's CMakeLists.txt.

# tavnor_library(NAME [DEPS lib...]): static library tavnor_NAME from every .cpp in the
# calling folder, with src/ on the include path.
function(tavnor_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  add_library(tavnor_${name} STATIC ${sources})
  target_include_directories(tavnor_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(tavnor_${name} PRIVATE ${TAVNOR_WARNINGS})
  target_link_libraries(tavnor_${name} PUBLIC ${ARG_DEPS})
endfunction()

# tavnor_test(NAME SOURCES... [DEPS lib...] [LABEL label]): one GoogleTest executable,
# registered test by test with CTest.
function(tavnor_test name)
  if(NOT TAVNOR_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${TAVNOR_WARNINGS})
  # Test helpers shared between packages: #include "support/golden.h".
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TAVNOR_SHARED_DIR="${TAVNOR_SHARED_DIR}"
    TAVNOR_FIXTURES_DIR="${TAVNOR_FIXTURES_DIR}"
    TAVNOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TAVNOR_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} PROPERTIES LABELS ${ARG_LABEL} DISCOVERY_TIMEOUT 60)
endfunction()

# tavnor_bench(NAME SOURCES... [DEPS lib...]): a Google Benchmark executable (not a test).
function(tavnor_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${TAVNOR_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE
    TAVNOR_SHARED_DIR="${TAVNOR_SHARED_DIR}"
    TAVNOR_FIXTURES_DIR="${TAVNOR_FIXTURES_DIR}"
    TAVNOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# tavnor_fuzzer(NAME SOURCES... [DEPS lib...]): a libFuzzer target, only with TAVNOR_FUZZ=ON.
function(tavnor_fuzzer name)
  if(NOT TAVNOR_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()
