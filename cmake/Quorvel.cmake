# Shared build rules: compiler flags and the one way a library of this
# project is declared, so each folder's CMakeLists stays a single call.

set(QVL_WARNINGS -Wall -Wextra -Wpedantic)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # clang reports GCC 12's own std::stable_sort for calling the deprecated
  # std::get_temporary_buffer; g++ builds keep the warning for our code.
  list(APPEND QVL_WARNINGS -Wno-deprecated-declarations)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # g++ 12 at -O3 warns of overlapping copies inside std::string's own
  # inlined code, and of freeing the inactive member of a std::expected
  # being destroyed: neither can happen (both fixed in g++ 13).
  list(APPEND QVL_WARNINGS -Wno-restrict -Wno-free-nonheap-object)
endif()
if(QVL_WERROR)
  list(APPEND QVL_WARNINGS -Werror)
endif()

# Inline member functions, the standard library's that our code instantiates
# among them, stay inside the binary that holds them. The programs export
# their symbols (GModule's link flags ask for it, and the program exports
# its own for the native host module), and an exported copy is what the
# shared libraries' own calls of the same inline code reach: WebKit's
# releases of its shared pointers would run our copy, which under the
# sanitizers checks WebKit's objects for type information they are built
# without, and reports them as undefined behaviour.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fvisibility-inlines-hidden>)

if(QVL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The test programs' own files are compiled with AddressSanitizer alone:
  # UBSan's checks guard the program's code, which keeps them, while in a
  # test file they mostly instrument GoogleTest's macros and cost about two
  # fifths of its compile time.
  set(QVL_TEST_COMPILE_OPTIONS -fno-sanitize=undefined)
endif()

if(QVL_BUILD_FUZZ)
  # Every library is instrumented for coverage; only the fuzz targets link
  # libFuzzer's main. Undefined behaviour stops the run, so it leaves a
  # reproducer as a crash does, instead of only printing.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Public sample files live beside the project, read-only. A clone elsewhere
# (a CI scratch folder) finds them in the workplace's shared folder, or where
# QVL_FIXTURES_DIR points.
set(QVL_FIXTURES_DIR "" CACHE PATH "Folder of the public sample files")
if(NOT QVL_FIXTURES_DIR)
  foreach(candidate "${PROJECT_SOURCE_DIR}/../shared/fixtures" "/work/shared/fixtures")
    if(IS_DIRECTORY "${candidate}")
      get_filename_component(QVL_FIXTURES_DIR "${candidate}" ABSOLUTE)
      break()
    endif()
  endforeach()
endif()
if(NOT QVL_FIXTURES_DIR)
  message(WARNING "No sample-file folder found; tests that read sample files will fail. Set QVL_FIXTURES_DIR.")
  set(QVL_FIXTURES_DIR "${PROJECT_SOURCE_DIR}/../shared/fixtures")
endif()

# Every test file includes GoogleTest, whose headers take seconds to parse
# under the sanitizers; precompiling them once per test program saves that in
# each file. Only GoogleTest: forcing other headers (nlohmann, <filesystem>)
# into every file would let argument-dependent lookup find std functions
# (std::quoted) the file never asked for, and change what it calls.
set(QVL_PCH_TEST_HEADERS <gtest/gtest.h>)

# Each test program runs as this many CTest tests, each a GoogleTest shard of
# its cases, so ctest -j spreads a large library's tests over the cores. Not
# one CTest test per case: a sanitizer build's process start costs about as
# much as a typical case, and would triple the time the tests take.
set(QVL_TEST_SHARDS 4 CACHE STRING "CTest tests per test program")

# A batch build compiles several files of a target as one, so the standard
# library and the project's headers are read once per batch instead of once
# per file: most of a file's compile time here. Each file's anonymous
# namespace then shares the batch, so its helpers need names that do not
# clash; GCC's warning about a class using an anonymous-namespace type "from
# a header" is about the batch file and does not apply.
set(QVL_UNITY_BATCH 8 CACHE STRING "Files per batch of a batch build")
function(qvl_batch_build target)
  if(QVL_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QVL_UNITY_BATCH})
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# qvl_library(<name> [DEPS <targets>...])
#
# Declares the library qvl_<name> (alias qvl::<name>) from <name>/src/**.cpp
# with <name>/include as its public face, and, when tests are built, the test
# program <name>_tests from <name>/tests/**_test.cpp, run as QVL_TEST_SHARDS
# CTest tests <name>_tests.<i>of<n>.
# DEPS are linked publicly: qvl:: libraries and imported targets alike.
function(qvl_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp")
  if(sources)
    add_library(qvl_${name} STATIC ${sources})
    # Private headers are included by their path under src/, as public ones
    # are by theirs under include/.
    target_include_directories(qvl_${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include"
      PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
    target_compile_options(qvl_${name} PRIVATE ${QVL_WARNINGS})
    target_link_libraries(qvl_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    qvl_batch_build(qvl_${name})
  else()
    # A library whose first sources have not landed yet: headers only.
    add_library(qvl_${name} INTERFACE)
    target_include_directories(qvl_${name} INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}/include")
    target_link_libraries(qvl_${name} INTERFACE ${ARG_DEPS})
  endif()
  add_library(qvl::${name} ALIAS qvl_${name})

  if(QVL_BUILD_TESTS)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp")
    if(tests)
      add_executable(${name}_tests ${tests})
      target_include_directories(${name}_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
      target_compile_options(${name}_tests PRIVATE ${QVL_WARNINGS} ${QVL_TEST_COMPILE_OPTIONS})
      target_link_libraries(${name}_tests PRIVATE qvl_${name} ${ARG_TEST_DEPS} qvl::testing GTest::gtest GTest::gmock GTest::gtest_main)
      target_compile_definitions(${name}_tests PRIVATE
        QVL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        QVL_FIXTURES_DIR="${QVL_FIXTURES_DIR}")
      if(QVL_PCH)
        target_precompile_headers(${name}_tests PRIVATE ${QVL_PCH_TEST_HEADERS})
      endif()
      qvl_batch_build(${name}_tests)
      foreach(shard RANGE 1 ${QVL_TEST_SHARDS})
        math(EXPR index "${shard} - 1")
        set(test ${name}_tests.${shard}of${QVL_TEST_SHARDS})
        add_test(NAME ${test} COMMAND ${name}_tests)
        set_tests_properties(${test} PROPERTIES
          ENVIRONMENT "GTEST_TOTAL_SHARDS=${QVL_TEST_SHARDS};GTEST_SHARD_INDEX=${index}")
      endforeach()
    endif()
  endif()
endfunction()
