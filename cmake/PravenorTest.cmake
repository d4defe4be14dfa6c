# Test programs compile their sources in batches (one translation unit per
# batch of PRAVENOR_TEST_UNITY_BATCH files): each test file reads the same
# standard, GoogleTest and framework headers and instantiates the same
# templates, which at -O0 with the sanitizers costs more than its own code.
# Batched, the test programs take about a third of the compile time. Line
# numbers, sanitizer reports and test names still point at the test files.
# -DPRAVENOR_UNITY_TESTS=OFF compiles each file alone (quicker to rebuild
# while working on one test file).
#
# A test file whose file-local helpers (in an anonymous namespace or static)
# share a name with another file's of the same program cannot share a batch:
# it is listed here and compiled alone. Two helpers of one name and different
# parameters do not even fail to compile: in one batch they become overloads
# and a call may pick the other file's. The same holds for a file-wide
# `using namespace` of a library namespace. Better: give the helper a name of
# its own, or put a shared helper in tests/support/.
option(PRAVENOR_UNITY_TESTS "Compile test programs in batches of source files" ON)
set(PRAVENOR_TEST_UNITY_BATCH 16 CACHE STRING "Source files per batch in a test program")
set(PRAVENOR_TEST_ALONE
  tests/app/mainframe/remindtimer_test.cpp
  tests/app/reminders/remindcalendar_test.cpp
  tests/app/typed_text_e2e_test.cpp
  tests/app/views/planthings_test.cpp
  tests/platform/ado/row_reading_test.cpp
  tests/platform/controls/tree_test.cpp
  tests/platform/shell/tray_dbus_test.cpp
  tests/platform/system/registry_test.cpp
  tests/toolkit/commandbars/comboboxlist_test.cpp
  tests/toolkit/commandbars/controlsblob_test.cpp
  tests/toolkit/commandbars/framehook_test.cpp
  tests/toolkit/commandbars/messagebar_test.cpp
  tests/toolkit/common/resourceimages_test.cpp
  tests/toolkit/common/scopeddc_test.cpp
  tests/toolkit/common/tooltipcontext_test.cpp
  tests/toolkit/report/report_control_state_test.cpp
  tests/toolkit/markup/markup_parser_test.cpp
  tests/toolkit/markup/markup_builder_test.cpp
  tests/toolkit/markup/markup_style_test.cpp
  tests/toolkit/markup/markup_style_resolution_test.cpp
  tests/toolkit/markup/markup_events_test.cpp
  tests/toolkit/markup/markup_layout_test.cpp
  tests/toolkit/markup/markup_text_render_test.cpp
  tests/toolkit/markup/markup_text_content_test.cpp
  tests/toolkit/markup/markup_shapes_test.cpp
  tests/toolkit/markup/markup_buttons_test.cpp
  tests/toolkit/markup/markup_tooltip_test.cpp
  tests/toolkit/markup/markup_scrollviewer_test.cpp
  tests/toolkit/markup/markup_paint_test.cpp)

function(pravenor_test_unity name)
  if(NOT PRAVENOR_UNITY_TESTS)
    return()
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PRAVENOR_TEST_UNITY_BATCH})
  # A fixture in one file's anonymous namespace is fine; in a batch GCC takes
  # the file for a header and warns about it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  foreach(src ${ARGN})
    get_filename_component(abs "${src}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${abs}")
    if(rel IN_LIST PRAVENOR_TEST_ALONE)
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# In an optimised build the test programs' own files compile at
# PRAVENOR_TEST_FILES_OPTIMIZE (default -O0); the libraries they test keep
# the build type's optimisation (-O2). A batch of test files then compiles
# in less than half the time (GoogleTest's macros and the fixtures are most
# of it, and optimising them finds nothing). Inline functions and templates
# of the libraries' headers that a test file instantiates are compiled in
# both, and the link keeps one copy: in a test program some of them may be
# the test file's unoptimised copy. Empty keeps the build type's flags.
set(PRAVENOR_TEST_FILES_OPTIMIZE "-O0" CACHE STRING
    "Optimisation of the test programs' own files in an optimised build (empty: the build type's)")
function(pravenor_test_optimization name)
  if(PRAVENOR_TEST_FILES_OPTIMIZE AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    target_compile_options(${name} PRIVATE ${PRAVENOR_TEST_FILES_OPTIMIZE})
  endif()
endfunction()

# GoogleTest and the standard headers every test file reads are compiled
# once, into one precompiled header all test programs share (a header of
# their own for each program would cost more than it saves). Only headers
# that define no names a test file could meet by accident: the platform's
# headers, with their many macros, are read by each file as it asks.
# -DPRAVENOR_TEST_PCH=OFF reads them in every batch again.
option(PRAVENOR_TEST_PCH "Share one precompiled header of GoogleTest and the standard headers among the test programs" ON)
if(PRAVENOR_TEST_PCH)
  file(WRITE ${CMAKE_BINARY_DIR}/pravenor_test_pch.cpp "// Builds the test programs' shared precompiled header with their flags.\n")
  add_library(pravenor_test_pch OBJECT ${CMAKE_BINARY_DIR}/pravenor_test_pch.cpp)
  target_link_libraries(pravenor_test_pch PRIVATE GTest::gtest GTest::gtest_main Threads::Threads)
  pravenor_test_optimization(pravenor_test_pch)
  if(PRAVENOR_UNITY_TESTS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(pravenor_test_pch PRIVATE -Wno-subobject-linkage)
  endif()
  # clang stamps the header with its build time, which the cache would
  # take for a change every time.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(pravenor_test_pch PRIVATE -Xclang -fno-pch-timestamp)
  endif()
  target_precompile_headers(pravenor_test_pch PRIVATE
    <gtest/gtest.h> <algorithm> <cstdlib> <cstring> <filesystem> <fstream> <functional> <map> <memory>
    <optional> <set> <sstream> <string> <utility> <vector>)
endif()

# The interpreter the tests run their helper scripts with (the fake
# text-message service, fixture makers): the resource compiler's, Debian's
# before a version manager's shim in PATH, whose chain of shell scripts
# costs seconds a start on a busy machine. Read by tests/support/python.h.
if(NOT PRAVENOR_PYTHON)
  set(PRAVENOR_PYTHON python3)
endif()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/tests/test_python.h
     CONTENT "#define PRAVENOR_TEST_PYTHON \"${PRAVENOR_PYTHON}\"\n" @ONLY)

# pravenor_add_test(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT <s>] [COST <s>])
# One GoogleTest executable per area; CTest runs each executable as one test
# with a timeout, and tests run headless with SDL's dummy drivers and the
# "C" user locale (en-US), whatever the developer's LANG says; tests of other
# locales set it themselves.
function(pravenor_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT;COST" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  pravenor_test_unity(${name} ${T_SOURCES})
  pravenor_test_optimization(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  if(PRAVENOR_TEST_PCH)
    target_precompile_headers(${name} REUSE_FROM pravenor_test_pch)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  # COST: about how many seconds the program runs under the sanitizers.
  # CTest and scripts/test-isolation start the costliest first, so that no
  # long program starts last while the other processor has nothing to do.
  if(T_COST)
    set_tests_properties(${name} PROPERTIES COST ${T_COST})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;PRAVENOR_HEADLESS=1;PRAVENOR_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR};LANG=C.UTF-8;LC_ALL=;LC_TIME=;LC_MESSAGES=;PRAVENOR_LOCALE=")
endfunction()

# pravenor_missing_tool_test(<name> <what> <how to get it>)
# Registers <name> in place of a test that cannot run because <what> was not
# found, so it never drops out of the list silently (see missing_tool.sh).
function(pravenor_missing_tool_test name what how)
  message(STATUS "${name}: ${what} is missing (${how})")
  add_test(NAME ${name} COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/missing_tool.sh "${what}" "${how}")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

# pravenor_add_desktop_test(<name> <test program> <gtest filter>)
# Runs the filtered cases of a test program on the desktop back end under a
# virtual X server of their own (xvfb-run); they skip unless PRAVENOR_SDL_SMOKE
# is set, which this test does.
function(pravenor_add_desktop_test name program filter)
  find_program(PV_XVFB_RUN xvfb-run)
  if(PV_XVFB_RUN)
    add_test(NAME ${name}
      COMMAND ${PV_XVFB_RUN} -a -s "-screen 0 1024x768x24 -nolisten tcp"
              $<TARGET_FILE:${program}> --gtest_filter=${filter})
    set_tests_properties(${name} PROPERTIES TIMEOUT 120
      ENVIRONMENT "PRAVENOR_SDL_SMOKE=1;SDL_VIDEODRIVER=x11;SDL_AUDIODRIVER=dummy;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/platform/window/desktop_lsan.supp")
  else()
    pravenor_missing_tool_test(${name} xvfb-run "install the Debian packages xvfb and xauth (scripts/setup does)")
  endif()
endfunction()

# pravenor_add_fuzz(<name> <source> LIBS <targets...>): a libFuzzer target.
# pravenor_add_fuzz_seeds(<name> <source> LIBS <targets...>): the program that
# writes a fuzz target's seed inputs into a folder (instrumented, no fuzzer
# main). Both only with -DPRAVENOR_FUZZ=ON, in the clang sanitizer build the
# tests use (whose libraries carry the fuzzer's coverage): they are built with
# everything else, and the fuzz scripts run them from there.
function(pravenor_add_fuzz name source)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
endfunction()
function(pravenor_add_fuzz_seeds name source)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  add_executable(${name} ${source})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
endfunction()
