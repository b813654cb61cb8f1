# Helpers that give every module the same shape of tests and fuzz targets.
#
# px_add_test(NAME SOURCES ... [LIBS ...] [LABELS unit|integration|gui|threads ...])
#   A GoogleTest executable; each test case becomes a CTest test carrying the labels.
#   Test binaries live in <build>/tests so that the program folder stays as shipped.
# Tests keep the per-user files (runtime folder with window registry and locks, registry store)
# inside the build tree, so test runs of several checkouts never meet, nor the user's own programs.
set(PX_TEST_USER_FOLDER ${CMAKE_BINARY_DIR}/test-user)
file(MAKE_DIRECTORY ${PX_TEST_USER_FOLDER}/config ${PX_TEST_USER_FOLDER}/data)
file(MAKE_DIRECTORY ${PX_TEST_USER_FOLDER}/runtime)
file(CHMOD ${PX_TEST_USER_FOLDER}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(PX_TEST_USER_ENVIRONMENT
  "XDG_RUNTIME_DIR=${PX_TEST_USER_FOLDER}/runtime;XDG_CONFIG_HOME=${PX_TEST_USER_FOLDER}/config;XDG_DATA_HOME=${PX_TEST_USER_FOLDER}/data")

function(px_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  if("threads" IN_LIST ARG_LABELS)
    set_property(GLOBAL APPEND PROPERTY PX_THREADS_TESTS ${name})
  endif()
  # Discovery in PRE_TEST mode flattens list-valued PROPERTIES (a second label would become a
  # property name), so the labels and environment are set by a script of our own that CTest
  # reads after the discovered test list.
  # Listing an instrumented test program can take seconds on a busy machine: allow for it rather
  # than lose the program's tests to the default five-second limit.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    TEST_LIST ${name}_TESTS)
  set(properties_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  # Tests on the one virtual X display take it in turn: SDL's connection setup fails now and
  # then when several programs open windows on it at the same moment.
  set(display_lock "")
  if("gui" IN_LIST ARG_LABELS)
    set(display_lock "\n    RESOURCE_LOCK x_display")
  endif()
  file(WRITE ${properties_file}
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
    "    LABELS \"${ARG_LABELS}\"\n"
    "    ENVIRONMENT \"PX_PROGRAM_DIR=${CMAKE_BINARY_DIR}/bin;PX_SOURCE_DIR=${CMAKE_SOURCE_DIR};${PX_TEST_USER_ENVIRONMENT}\"${display_lock})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties_file})
endfunction()

# px_add_fuzz(NAME SOURCES ... [LIBS ...] [CORPUS dir] [ITERATIONS n])
#   A fuzz target defining LLVMFuzzerTestOneInput. With clang and PX_LIBFUZZER it is a
#   libFuzzer binary; otherwise it links the replay driver, and CTest runs it over its seed
#   corpus plus a bounded number of deterministic mutations (label "fuzz").
function(px_add_fuzz name)
  cmake_parse_arguments(ARG "" "CORPUS;ITERATIONS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_ITERATIONS)
    set(ARG_ITERATIONS 2000)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set_property(GLOBAL APPEND PROPERTY PX_FUZZ_TARGETS ${name})
  set_property(GLOBAL APPEND_STRING PROPERTY PX_FUZZ_CORPORA "${name} ${ARG_CORPUS}\n")
  if(PX_LIBFUZZER)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${name} PRIVATE px_fuzz_driver)
    set(corpus_args)
    if(ARG_CORPUS)
      set(corpus_args ${ARG_CORPUS})
    endif()
    add_test(NAME fuzz.${name} COMMAND ${name} --iterations=${ARG_ITERATIONS} ${corpus_args})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS "unit;fuzz")
  endif()
endfunction()

# px_add_fuzz_target()
#   The target "fuzz_targets": every fuzz target, and <build>/fuzz/targets.txt listing each
#   with its seed corpus folder, for tools/fuzz/run-all.sh.
function(px_add_fuzz_target)
  get_property(targets GLOBAL PROPERTY PX_FUZZ_TARGETS)
  get_property(corpora GLOBAL PROPERTY PX_FUZZ_CORPORA)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/targets.txt "${corpora}")
  add_custom_target(fuzz_targets DEPENDS ${targets})
endfunction()

# px_add_threads_target(PROGRAMS ...)
#   The target "threads_tests": every test executable labelled "threads" and the programs such
#   tests start, so that the ThreadSanitizer build compiles only what its test run needs.
function(px_add_threads_target)
  cmake_parse_arguments(ARG "" "" "PROGRAMS" ${ARGN})
  get_property(tests GLOBAL PROPERTY PX_THREADS_TESTS)
  set(programs)
  foreach(program IN LISTS ARG_PROGRAMS)
    if(TARGET ${program})
      list(APPEND programs ${program})
    endif()
  endforeach()
  add_custom_target(threads_tests DEPENDS ${tests} ${programs})
endfunction()
