# Shared build settings and the small functions every folder uses.

set(VL_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND VL_WARNINGS -Wshadow=local)
endif()
if(VL_WERROR)
  list(APPEND VL_WARNINGS -Werror)
endif()

add_library(vl_options INTERFACE)
target_compile_options(vl_options INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:${VL_WARNINGS}>
  $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Wno-unused-parameter>)
# Floating point stays IEEE: no -ffast-math. Reductions that may be reordered
# say so with '#pragma omp simd reduction', which -fopenmp-simd enables without
# pulling in the OpenMP runtime.
target_compile_options(vl_options INTERFACE -fopenmp-simd)
if(VL_NATIVE)
  target_compile_options(vl_options INTERFACE -march=native)
endif()
# The fuzzing build instruments every library for coverage (the targets link
# the fuzzer runtime itself), so that libFuzzer sees the edges of the code it
# drives, not only those of the targets' own files.
if(VL_FUZZ)
  target_compile_options(vl_options INTERFACE -fsanitize=fuzzer-no-link
    -fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/coverage-ignore.txt)
endif()
if(VL_TSAN)
  target_compile_options(vl_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(vl_options INTERFACE -fsanitize=thread)
endif()
if(VL_SANITIZE)
  target_compile_options(vl_options INTERFACE
    -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow
    -fno-omit-frame-pointer)
  target_link_options(vl_options INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()

# vl_library(NAME [SHARED] [SOURCES ...] [DEPS ...] [PRIVATE_DEPS ...] [HEADERS ...]
#            [PUBLIC_INCLUDE dir])
# Without SOURCES the folder's *.cpp and *.c files are taken. Includes are
# written from the project root ("dsp/EQ.h"), but the root is on no include
# path: each library has an include root of its own in the build tree
# (include/NAME) that holds only a link to its own folder, or, with HEADERS,
# links to those headers alone. A target sees "dsp/..." only when it links
# dsp, directly or through a library whose own headers need it: DEPS are
# public links, for what the library's headers include; PRIVATE_DEPS serve
# its sources alone and pass on no include folder. tools/include_edges checks the written edges against the
# table in ARCHITECTURE.md. PUBLIC_INCLUDE adds a folder whose headers are
# included by bare name, as the platform stand-ins' are ("windows.h").
function(vl_library name)
  cmake_parse_arguments(A "SHARED" "" "SOURCES;DEPS;PRIVATE_DEPS;HEADERS;PUBLIC_INCLUDE" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  if(A_SHARED)
    add_library(${name} SHARED ${A_SOURCES})
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  vl_include_root(${name} "${A_HEADERS}")
  target_include_directories(${name} PUBLIC ${A_PUBLIC_INCLUDE})
  target_link_libraries(${name} PUBLIC vl_options ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# vl_include_root(TARGET HEADERS): the target's include root, include/TARGET,
# with the current source folder linked under its path from the project root
# (or only the listed headers of it), made the target's public include folder.
function(vl_include_root name headers)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${root})
  if(headers)
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(header IN LISTS headers)
      file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${root}/${folder}/${header} SYMBOLIC)
    endforeach()
  else()
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${name} PUBLIC ${root})
endfunction()

# vl_test(NAME [SOURCES ...] DEPS ... [TIMEOUT seconds] [PREFIX text]): one
# GoogleTest program. CTest finds its cases one by one and runs each in a
# process of its own, named "<folder>.<Suite>.<Case>", where <folder> is the
# test folder below tests/ with dots for slashes ("framework.JSON.Numbers",
# "platform.win32.Registry.Values"); `ctest -R '^framework\.'` runs one
# module. Without SOURCES the folder's *.cpp files are taken. The program's
# main comes from the test support library, which gives each process a home
# folder of its own below the build's testhome/.
include(GoogleTest)
function(vl_test name)
  cmake_parse_arguments(A "" "TIMEOUT;PREFIX" "SOURCES;DEPS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  if(NOT A_PREFIX)
    file(RELATIVE_PATH A_PREFIX ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "." A_PREFIX "${A_PREFIX}")
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE vl_options vl_test_main vl_test_support ${A_DEPS} GTest::gtest
                        GTest::gmock Threads::Threads)
  gtest_discover_tests(${name}
    TEST_PREFIX "${A_PREFIX}."
    EXTRA_ARGS --gtest_color=no
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${A_TIMEOUT} ENVIRONMENT "VL_TEST_HOME_ROOT=${CMAKE_BINARY_DIR}/testhome")
endfunction()

# vl_check_slices(TARGET TESTNAME "name;filter;name;filter...") registers the
# CTest check TESTNAME: every test of the GoogleTest program TARGET falls into
# exactly one of the slices (filters) that CTest runs it in.
function(vl_check_slices target testname slices)
  set(pairs)
  list(LENGTH slices n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET slices ${i} name)
    list(GET slices ${j} filter)
    list(APPEND pairs "${name}=${filter}")
  endforeach()
  string(REPLACE ";" "|" pairs "${pairs}")
  add_test(NAME ${testname}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DSLICES=${pairs}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckSlices.cmake)
endfunction()

# vl_bench(NAME SOURCES ... DEPS ...): a Google Benchmark program (not run by CTest).
function(vl_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE vl_options ${A_DEPS} benchmark::benchmark)
endfunction()

# vl_fuzz(NAME SOURCES ... DEPS ... [DICT file] [MAX_LEN bytes]): a libFuzzer
# target; its seed corpus is corpus/NAME beside its CMakeLists.txt. CTest runs
# each for a bounded time (VL_FUZZ_SECONDS) from that corpus, with its
# dictionary and largest input; scripts/reliability.sh runs them longer from
# build/fuzz-targets/NAME.txt (the program, the corpus, the options). Leaks
# inside third-party libraries are suppressed (VL_LSAN_THIRD_PARTY), ours never.
set(VL_FUZZ_SECONDS 60 CACHE STRING "Seconds each fuzz target runs under CTest")
set(VL_LSAN_THIRD_PARTY ${PROJECT_SOURCE_DIR}/scripts/lsan-third-party-leaks.supp)
function(vl_fuzz name)
  cmake_parse_arguments(A "" "DICT;MAX_LEN" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE vl_options ${A_DEPS})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/corpus-${name})
  set(options -rss_limit_mb=2048 -timeout=10 -use_value_profile=1)
  if(A_MAX_LEN)
    list(APPEND options -max_len=${A_MAX_LEN})
  endif()
  if(A_DICT)
    list(APPEND options -dict=${A_DICT})
  endif()
  string(REPLACE ";" " " line "${options}")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-targets/${name}.txt
       CONTENT "$<TARGET_FILE:${name}>\n${corpus}\n${line}\n")
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=${VL_LSAN_THIRD_PARTY}
            ${CMAKE_CURRENT_BINARY_DIR}/${name} -max_total_time=${VL_FUZZ_SECONDS} ${options}
            -print_final_stats=1 ${work} ${corpus})
  set_tests_properties(${name} PROPERTIES TIMEOUT 900
    FIXTURES_REQUIRED fuzzdir-${name})
  add_test(NAME ${name}-workdir COMMAND ${CMAKE_COMMAND} -E make_directory ${work})
  set_tests_properties(${name}-workdir PROPERTIES FIXTURES_SETUP fuzzdir-${name})
endfunction()
