# wb_glob_sources(VAR DIR): the .cpp files directly in DIR (no subfolders).
function(wb_glob_sources var dir)
  file(GLOB files CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${var} ${files} PARENT_SCOPE)
endfunction()

# wb_add_tests(AREA LIBS ...): one test executable per tests/<area>/test_<topic>.cpp,
# named <area>_<topic>, registered with CTest.
function(wb_add_tests area)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    string(REGEX REPLACE "^test_" "" topic ${stem})
    set(target ${area}_${topic})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE WB_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
  endforeach()
endfunction()

# wb_add_bench(NAME SOURCE LIBS ...): a Google Benchmark executable in bench/.
function(wb_add_bench name src)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
