# Helpers shared by the project's own targets.

set(OSTRELLE_WARNINGS -Wall -Wextra ${OSTRELLE_SANITIZER_FLAGS})

# The libraries that know no widget: they, their tests and what links only them get the
# framework's part without widgets (ostrelle_juce_base) and its precompiled header, so a
# widget include there fails to compile. A library listed here may link only libraries
# listed here.
set(OSTRELLE_HEADLESS_LIBRARIES core filters algorithms layers document)

# The precompiled framework headers, built once per part and reused by every project
# target: ostrelle_pch for targets with widgets, ostrelle_headless_pch for the others.
set(OSTRELLE_HEADLESS_PCH_HEADERS
    <juce_core/juce_core.h> <juce_events/juce_events.h> <juce_data_structures/juce_data_structures.h>
    <juce_graphics/juce_graphics.h>)
set(OSTRELLE_PCH_HEADERS
    <juce_core/juce_core.h> <juce_events/juce_events.h> <juce_graphics/juce_graphics.h>
    <juce_gui_basics/juce_gui_basics.h> <juce_gui_extra/juce_gui_extra.h>)

add_library(ostrelle_pch OBJECT "${CMAKE_SOURCE_DIR}/cmake/pch_dummy.cpp")
target_link_libraries(ostrelle_pch PUBLIC ostrelle_juce)
target_compile_options(ostrelle_pch PRIVATE ${OSTRELLE_WARNINGS})
target_precompile_headers(ostrelle_pch PRIVATE ${OSTRELLE_PCH_HEADERS})

add_library(ostrelle_headless_pch OBJECT "${CMAKE_SOURCE_DIR}/cmake/pch_dummy.cpp")
target_link_libraries(ostrelle_headless_pch PUBLIC ostrelle_juce_base)
target_compile_options(ostrelle_headless_pch PRIVATE ${OSTRELLE_WARNINGS})
target_precompile_headers(ostrelle_headless_pch PRIVATE ${OSTRELLE_HEADLESS_PCH_HEADERS})

function(ostrelle_use_pch target)
    target_precompile_headers(${target} REUSE_FROM ostrelle_pch)
    target_compile_options(${target} PRIVATE ${OSTRELLE_WARNINGS})
endfunction()

# For a target that links only headless libraries.
function(ostrelle_use_headless_pch target)
    target_precompile_headers(${target} REUSE_FROM ostrelle_headless_pch)
    target_compile_options(${target} PRIVATE ${OSTRELLE_WARNINGS})
endfunction()

# The test sources' compile set-up: the framework's and GoogleTest's headers precompiled
# once (tests/CMakeLists.txt defines ostrelle_test_pch), and AddressSanitizer only. The
# code under test (every library, linked whole) keeps both sanitizers; the tests' own
# code is mostly GoogleTest's assertion macros, which the undefined-behaviour checks made
# more than twice as slow to compile, for checks of test code alone.
if(OSTRELLE_SANITIZE)
    set(OSTRELLE_TEST_SANITIZER_FLAGS -fsanitize=address -fno-omit-frame-pointer)
endif()
set(OSTRELLE_TEST_WARNINGS -Wall -Wextra ${OSTRELLE_TEST_SANITIZER_FLAGS})

# HEADLESS: the header without the widget modules (ostrelle_headless_test_pch).
function(ostrelle_use_test_pch target)
    cmake_parse_arguments(ARG "HEADLESS" "" "" ${ARGN})
    if(ARG_HEADLESS)
        target_precompile_headers(${target} REUSE_FROM ostrelle_headless_test_pch)
    else()
        target_precompile_headers(${target} REUSE_FROM ostrelle_test_pch)
    endif()
    target_compile_options(${target} PRIVATE ${OSTRELLE_TEST_WARNINGS})
endfunction()

# Unity builds: the sources of a target are compiled in batches, one translation unit
# per batch. Every unit pays once for the framework's headers and for the inline code it
# instantiates (with the sanitizers and debug information that is most of a small
# file's compile time), so a batch of eight costs about a quarter of eight files apart.
# On by default in the sanitizer build, the one CI builds, for the libraries and the
# build-time generators (ostrelle_library does it; other targets call ostrelle_unity);
# the Release build compiles file by file, so a source that leans on an include of its
# batch neighbour still fails there. Names at file scope (anonymous namespaces, statics)
# must differ between the sources of one library, since batches shift as files are
# added; a file that cannot take part sets SKIP_UNITY_BUILD_INCLUSION in its folder.
# (sxtool's and the tests' sources repeat many small helper names, so they stay apart.)
option(OSTRELLE_UNITY_BUILD "Compile each project target in batches of sources (unity build)" ${OSTRELLE_SANITIZE})
set(OSTRELLE_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")

function(ostrelle_unity target)
    if(OSTRELLE_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${OSTRELLE_UNITY_BATCH})
    endif()
endfunction()

# ostrelle_library(NAME sources... [LINK libs...])
# A library in OSTRELLE_HEADLESS_LIBRARIES gets the framework without widgets, and a
# project library with widgets in its LINK list fails the configure step.
function(ostrelle_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    if(name IN_LIST OSTRELLE_HEADLESS_LIBRARIES)
        get_property(_project_libraries GLOBAL PROPERTY OSTRELLE_LIBRARIES)
        foreach(_link IN LISTS ARG_LINK)
            if(_link IN_LIST _project_libraries AND NOT _link IN_LIST OSTRELLE_HEADLESS_LIBRARIES)
                message(FATAL_ERROR "${name} knows no widget but links ${_link}, a library with widgets")
            endif()
        endforeach()
        target_link_libraries(${name} PUBLIC ostrelle_juce_base ${ARG_LINK})
        ostrelle_use_headless_pch(${name})
    else()
        target_link_libraries(${name} PUBLIC ostrelle_juce ${ARG_LINK})
        ostrelle_use_pch(${name})
    endif()
    ostrelle_unity(${name})
    set_property(GLOBAL APPEND PROPERTY OSTRELLE_LIBRARIES ${name})
endfunction()

# ostrelle_test(NAME SOURCES files... UNDER_TEST lib [LINK libs...] [PER_SUITE]
#               [ISOLATED Suite.Test...] [SHARDS n]): a GoogleTest executable with the
# shared JUCE-initialising main.
# UNDER_TEST names the library the executable checks: every object of it is linked
# (whole archive), so a reference from it to a library above it fails the build even
# when no test calls the code that holds it. LINK names only the libraries below.
#
# ctest runs the executable's cases in one process: a sanitized, JUCE-initialised process
# per case cost far more than most cases themselves. PER_SUITE gives each test suite
# (TEST/TEST_F's first name, read from the sources) a process of its own instead, for
# executables whose suites leave process-wide state behind (windows, keyboard focus,
# modal components, background renders); one more entry runs any suite the sources did
# not show. SHARDS splits the one-process run into n processes ctest can run side by
# side. A test that needs a fresh process of its own is named under ISOLATED (a
# GoogleTest filter pattern) and gets its own entry; the other entries leave it out.
function(ostrelle_test name)
    cmake_parse_arguments(ARG "PER_SUITE" "UNDER_TEST;SHARDS" "SOURCES;LINK;ISOLATED" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set(_under "")
    if(ARG_UNDER_TEST)
        set(_under "$<LINK_LIBRARY:WHOLE_ARCHIVE,${ARG_UNDER_TEST}>")
    endif()
    # The tests of a library without widgets build and link without them too.
    if(ARG_UNDER_TEST AND ARG_UNDER_TEST IN_LIST OSTRELLE_HEADLESS_LIBRARIES)
        target_link_libraries(${name} PRIVATE ostrelle_headless_test_main ${_under} ${ARG_LINK} GTest::gtest)
        ostrelle_use_test_pch(${name} HEADLESS)
    else()
        target_link_libraries(${name} PRIVATE ostrelle_test_main ${_under} ${ARG_LINK} GTest::gtest)
        ostrelle_use_test_pch(${name})
    endif()
    set_target_properties(${name} PROPERTIES OSTRELLE_ISOLATED_TESTS "${ARG_ISOLATED}"
                                             OSTRELLE_TEST_SHARDS "${ARG_SHARDS}"
                                             OSTRELLE_TEST_PER_SUITE "${ARG_PER_SUITE}")
    # Registered once the folder is read, so it can still isolate tests or split the run
    # of an executable made in a loop (ostrelle_test_options).
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _ostrelle_register_test [[${name}]])")
endfunction()

# ostrelle_test_options(NAME [PER_SUITE] [SHARDS n] [ISOLATED Suite.Test...]): the same
# options as ostrelle_test, for an executable already made.
function(ostrelle_test_options name)
    cmake_parse_arguments(ARG "PER_SUITE" "SHARDS" "ISOLATED" ${ARGN})
    if(ARG_PER_SUITE)
        set_property(TARGET ${name} PROPERTY OSTRELLE_TEST_PER_SUITE ON)
    endif()
    if(ARG_SHARDS)
        set_property(TARGET ${name} PROPERTY OSTRELLE_TEST_SHARDS ${ARG_SHARDS})
    endif()
    if(ARG_ISOLATED)
        set_property(TARGET ${name} APPEND PROPERTY OSTRELLE_ISOLATED_TESTS ${ARG_ISOLATED})
    endif()
endfunction()

# Every entry runs on a virtual display of its own (tests/common/run-on-own-display.sh),
# so no window of another test process takes its keyboard focus, and sees only the
# tests' fixed font set (OSTRELLE_TEST_FONT_DIR, made by tests/CMakeLists.txt): the
# framework reads JUCE_FONT_PATH on Linux, not fontconfig, so text measurements and
# snapshots do not depend on the fonts the machine has.
function(_ostrelle_add_gtest_entry test exe filter env)
    set(_cmd "${CMAKE_SOURCE_DIR}/tests/common/run-on-own-display.sh" "$<TARGET_FILE:${exe}>" --gtest_brief=1)
    if(NOT filter STREQUAL "")
        list(APPEND _cmd "--gtest_filter=${filter}")
    endif()
    add_test(NAME "${test}" COMMAND ${_cmd} WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
    # A test GoogleTest skips counts as skipped in ctest's summary, not as passed.
    set_tests_properties("${test}" PROPERTIES ENVIRONMENT
        "OSTRELLE_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;JUCE_FONT_PATH=${OSTRELLE_TEST_FONT_DIR}${env}"
        SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endfunction()

function(_ostrelle_register_test name)
    get_target_property(_isolated ${name} OSTRELLE_ISOLATED_TESTS)
    get_target_property(_shards ${name} OSTRELLE_TEST_SHARDS)
    get_target_property(_per_suite ${name} OSTRELLE_TEST_PER_SUITE)
    if(NOT _isolated)
        set(_isolated "")
    endif()
    list(JOIN _isolated ":" _without)

    foreach(_t IN LISTS _isolated)
        _ostrelle_add_gtest_entry("${name}.${_t}" ${name} "${_t}" "")
    endforeach()

    if(_per_suite)
        # The suites, read from the sources; a source edit re-reads them.
        get_target_property(_sources ${name} SOURCES)
        set(_suites "")
        foreach(_src IN LISTS _sources)
            get_filename_component(_src "${_src}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
            if(NOT _src MATCHES "\\.cpp$" OR NOT EXISTS "${_src}")
                continue()
            endif()
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_src}")
            file(STRINGS "${_src}" _lines REGEX "^[ \t]*TEST(_F)?[ \t]*\\([ \t]*[A-Za-z0-9_]+")
            foreach(_line IN LISTS _lines)
                string(REGEX REPLACE "^[ \t]*TEST(_F)?[ \t]*\\([ \t]*([A-Za-z0-9_]+).*$" "\\2" _suite "${_line}")
                list(APPEND _suites "${_suite}")
            endforeach()
        endforeach()
        list(REMOVE_DUPLICATES _suites)
        set(_all "")
        foreach(_suite IN LISTS _suites)
            set(_filter "${_suite}.*")
            if(_without)
                string(APPEND _filter "-${_without}")
            endif()
            _ostrelle_add_gtest_entry("${name}.${_suite}" ${name} "${_filter}" "")
            list(APPEND _all "${_suite}.*")
        endforeach()
        list(APPEND _all ${_isolated})
        list(JOIN _all ":" _all)
        _ostrelle_add_gtest_entry("${name}.others" ${name} "-${_all}" "")
        return()
    endif()

    set(_filter "")
    if(_without)
        set(_filter "-${_without}")
    endif()
    if(_shards GREATER 1)
        math(EXPR _last "${_shards} - 1")
        foreach(_i RANGE ${_last})
            math(EXPR _n "${_i} + 1")
            _ostrelle_add_gtest_entry("${name}/${_n}" ${name} "${_filter}" ";GTEST_TOTAL_SHARDS=${_shards};GTEST_SHARD_INDEX=${_i}")
        endforeach()
    else()
        _ostrelle_add_gtest_entry("${name}" ${name} "${_filter}" "")
    endif()
endfunction()
