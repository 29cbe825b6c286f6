# quillon_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [ENV <VAR=value...>])
#
# Builds one GoogleTest executable into build/tests and registers it with ctest. Tests find the
# built programs through QUILLON_BIN_DIR, the shared corpus through QUILLON_CORPUS_DIR and their
# own fixtures through QUILLON_SOURCE_DIR. Label `gui` marks tests that need Qt (they run with the
# offscreen platform unless they set QT_QPA_PLATFORM themselves); the sanitizer run skips them.
function(quillon_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  if(NOT "gui" IN_LIST T_LABELS)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    QUILLON_BIN_DIR="${QUILLON_BIN_DIR}"
    QUILLON_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUILLON_CORPUS_DIR="${PROJECT_SOURCE_DIR}/testdata/corpus")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUILLON_TEST_DIR}
    INSTALL_RPATH "${QUILLON_BIN_DIR}")
  if(WIN32)
    target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/cmake/WinTestShim.h)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set(env "QT_QPA_PLATFORM=offscreen" ${T_ENV})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "${env}" TIMEOUT 900)
endfunction()
