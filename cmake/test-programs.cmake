# Which test programs a build makes, with which GoogleTest, how CTest runs
# them (under an emulator in a cross build), and the ARM checks of a cross
# build. Included first thing by tests/CMakeLists.txt.

# BIGTOP_TEST_AREAS names the test programs to build by their folder under
# tests/ ("proof"), or single sources of one ("rules/random_test.cpp"): that
# program is then built from those alone. Empty, the default: all of them.
set(BIGTOP_TEST_AREAS "" CACHE STRING "Test programs (tests/ folders) or test sources (folder/file.cpp) to build; empty: all")
set(BIGTOP_TEST_COMPILE_OPTIONS "" CACHE STRING "Extra compile options for the test programs' own sources (e.g. -O0)")

# GoogleTest: the system's (or the sysroot's), or, where a toolchain file names
# BIGTOP_GOOGLETEST_SOURCE, built here from those sources with the test
# programs' own compiler and C++ library.
if(BIGTOP_GOOGLETEST_SOURCE)
  find_package(Threads REQUIRED)
  # No test uses gmock's mocks or matchers: GoogleTest alone stands for both.
  add_library(bigtop_googletest STATIC ${BIGTOP_GOOGLETEST_SOURCE}/googletest/src/gtest-all.cc)
  target_include_directories(bigtop_googletest SYSTEM PUBLIC ${BIGTOP_GOOGLETEST_SOURCE}/googletest/include)
  target_include_directories(bigtop_googletest PRIVATE ${BIGTOP_GOOGLETEST_SOURCE}/googletest)
  target_link_libraries(bigtop_googletest PUBLIC Threads::Threads)
  target_compile_options(bigtop_googletest PRIVATE ${BIGTOP_TEST_COMPILE_OPTIONS})
  add_library(GTest::gtest ALIAS bigtop_googletest)
  add_library(GTest::gmock ALIAS bigtop_googletest)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# bigtop_choose_test_sources(AREA SOURCES_VAR): keeps those of the sources
# of the test program AREA that BIGTOP_TEST_AREAS asks for.
function(bigtop_choose_test_sources area sourcesVar)
  if(NOT BIGTOP_TEST_AREAS OR area IN_LIST BIGTOP_TEST_AREAS)
    return()
  endif()
  set(chosen)
  foreach(source IN LISTS ${sourcesVar})
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR}/tests ${source})
    if(name IN_LIST BIGTOP_TEST_AREAS)
      list(APPEND chosen ${source})
    endif()
  endforeach()
  set(${sourcesVar} ${chosen} PARENT_SCOPE)
endfunction()

# Under qemu every process start loads SDL and the 80 libraries behind it at
# emulated speed, about 0.15 s of CPU: one CTest test per test program rather
# than one per case saves some 20 s of CPU per ABI. Natively the cases stay
# separate tests.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(wholeProgramsByDefault ON)
else()
  set(wholeProgramsByDefault OFF)
endif()
option(BIGTOP_TEST_WHOLE_PROGRAMS "One CTest test per test program instead of one per test case"
       ${wholeProgramsByDefault})

# Left out under an emulator:
# - SoundMixer.RequestsTakeTheLowestFreeChannelAndANinthIsDropped counts the
#   mixer channels still playing while SDL's audio thread runs in real time,
#   and at qemu's pace the shortest sound can end before the count;
# - ReplayRunner.AButtonChangeOneFrameLaterIsNoticed proves the replay runner
#   itself, as long as a quarter of the replays under qemu; the replays it
#   guards run, and the native run proves the runner.
set(BIGTOP_EMULATOR_TEST_FILTER "")
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(BIGTOP_EMULATOR_TEST_FILTER
      "-SoundMixer.RequestsTakeTheLowestFreeChannelAndANinthIsDropped:ReplayRunner.AButtonChangeOneFrameLaterIsNoticed")
endif()

# bigtop_tests builds every test program of this build (and nothing else).
add_custom_target(bigtop_tests)

# The main of every test program, compiled once. Under an emulator, its
# precompiled GoogleTest header serves every test source too (more than
# half their compile time); natively each source is compiled on its own, so a
# missing include still shows.
option(BIGTOP_TEST_PCH "Precompile GoogleTest's header once for all test programs" ${wholeProgramsByDefault})
add_library(bigtop_test_main OBJECT ${PROJECT_SOURCE_DIR}/tests/common/test_main.cpp)
target_link_libraries(bigtop_test_main PUBLIC GTest::gtest)
target_compile_options(bigtop_test_main PRIVATE ${BIGTOP_WARNINGS} ${BIGTOP_TEST_COMPILE_OPTIONS})
if(BIGTOP_TEST_PCH)
  target_compile_definitions(bigtop_test_main PRIVATE BIGTOP_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_precompile_headers(bigtop_test_main PRIVATE <gtest/gtest.h> <string> <vector> <cstdint> <cstring> <cstdlib>)
endif()

# bigtop_register_test_program(TARGET): a test program's CTest tests, one per
# case (found by running it) or one for the whole program. Under an
# emulator, 10 to 20 times slower, the long tests take their short length
# (tests/common/test_length.h).
function(bigtop_register_test_program target)
  add_dependencies(bigtop_tests ${target})
  if(BIGTOP_TEST_PCH)
    target_precompile_headers(${target} REUSE_FROM bigtop_test_main)
  endif()
  set(environment)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    set(environment ENVIRONMENT BIGTOP_TEST_LENGTH=short)
  endif()
  if(NOT BIGTOP_TEST_WHOLE_PROGRAMS)
    set(properties)
    if(environment)
      set(properties PROPERTIES ${environment})
    endif()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "${BIGTOP_EMULATOR_TEST_FILTER}" ${properties})
    return()
  endif()
  set(filter)
  if(BIGTOP_EMULATOR_TEST_FILTER)
    set(filter "--gtest_filter=${BIGTOP_EMULATOR_TEST_FILTER}")
  endif()
  add_test(NAME ${target} COMMAND ${target} ${filter})
  set_tests_properties(${target} PROPERTIES WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} ${environment})
endfunction()

# A build with an ARM toolchain file (cmake/toolchain-*.cmake) checks its
# program for the handheld and packs it: label arm.
if(BIGTOP_DEBIAN_ARCH)
  add_test(NAME Arm.ProgramAsksOnlyWhatTheHandheldHas
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-arm-binary.sh ${PROJECT_BINARY_DIR})
  add_test(NAME Arm.Package COMMAND ${PROJECT_SOURCE_DIR}/scripts/package-handheld.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(Arm.ProgramAsksOnlyWhatTheHandheldHas Arm.Package PROPERTIES LABELS arm)
endif()
