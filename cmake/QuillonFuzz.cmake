# quillon_add_fuzzer(<name> SOURCES <files...> LIBS <targets...> [INPUTS <folder>]
#                    [SEEDS <folders...>])
#
# One fuzz target: a source that defines LLVMFuzzerTestOneInput. With Clang it builds as the
# libFuzzer program fuzz_<name> (scripts/fuzz.sh runs every one of them). With any compiler it also
# builds as fuzz_<name>_regression, a plain program that feeds every file of INPUTS (the inputs the
# fuzzer once found, kept as regression cases) through the same entry point; ctest runs it, so the
# normal and sanitizer builds replay them. SEEDS are further starting inputs of the fuzzer only.
#
# At the end of the configuration the build folder gets fuzzers.txt: one line per Clang fuzz
# target, "fuzz_<name> <inputs folder> <seed folders...>", which scripts/fuzz.sh reads.
set(QUILLON_FUZZ_DRIVER ${CMAKE_CURRENT_LIST_DIR}/fuzz_replay_main.cpp)

# QUILLON_FUZZ_INSTRUMENT (Clang only; scripts/fuzz.sh sets it): every library is built with the
# fuzzer's coverage and the address and undefined-behaviour sanitizers, so the fuzzers see into the
# code they call. Those runtimes are linked into the fuzz program, so shared libraries and
# component files leave their symbols undefined until loaded: QUILLON_NO_UNDEFINED, which they
# link with, is then empty.
option(QUILLON_FUZZ_INSTRUMENT "Instrument every library for the fuzz targets (Clang)" OFF)
set(QUILLON_NO_UNDEFINED -Wl,--no-undefined)
if(QUILLON_FUZZ_INSTRUMENT AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  set(QUILLON_NO_UNDEFINED "")
endif()

function(_quillon_write_fuzzer_list)
  get_property(lines GLOBAL PROPERTY QUILLON_FUZZER_LINES)
  list(JOIN lines "\n" text)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzzers.txt "${text}\n")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _quillon_write_fuzzer_list)

function(quillon_add_fuzzer name)
  cmake_parse_arguments(F "" "INPUTS" "SOURCES;LIBS;SEEDS" ${ARGN})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(fuzz_${name} ${F_SOURCES})
    target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
    target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz
      INSTALL_RPATH "${QUILLON_BIN_DIR}")
    set_property(GLOBAL APPEND PROPERTY QUILLON_FUZZERS fuzz_${name})
    list(JOIN F_SEEDS " " seeds)
    set_property(GLOBAL APPEND PROPERTY QUILLON_FUZZER_LINES "fuzz_${name} ${F_INPUTS} ${seeds}")
  endif()
  add_executable(fuzz_${name}_regression ${F_SOURCES} ${QUILLON_FUZZ_DRIVER})
  target_link_libraries(fuzz_${name}_regression PRIVATE ${F_LIBS})
  target_include_directories(fuzz_${name}_regression PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(fuzz_${name}_regression PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUILLON_TEST_DIR}
    INSTALL_RPATH "${QUILLON_BIN_DIR}")
  if(F_INPUTS)
    add_test(NAME fuzz_${name}_regression COMMAND fuzz_${name}_regression ${F_INPUTS})
    set_tests_properties(fuzz_${name}_regression PROPERTIES LABELS "fuzz" TIMEOUT 900)
  endif()
endfunction()
