# engine_module(NAME SOURCES ... DEPS ...): one static library per engine module.
# Public headers live in engine/NAME/*.hpp and are included as <engine/NAME/x.hpp>.
function(engine_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(engine_${name} STATIC ${ARG_SOURCES})
  target_include_directories(engine_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(engine_${name} PUBLIC ${ARG_DEPS})
endfunction()

# mission_test(NAME SOURCES ... DEPS ...): a GoogleTest binary registered with ctest.
function(mission_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} mission_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endfunction()
