# Helpers shared by the project's own targets.

set(OSTRELLE_WARNINGS -Wall -Wextra ${OSTRELLE_SANITIZER_FLAGS})

# One precompiled framework header, built once and reused by every project target.
add_library(ostrelle_pch OBJECT "${CMAKE_SOURCE_DIR}/cmake/pch_dummy.cpp")
target_link_libraries(ostrelle_pch PUBLIC ostrelle_juce)
target_compile_options(ostrelle_pch PRIVATE ${OSTRELLE_WARNINGS})
target_precompile_headers(ostrelle_pch PRIVATE
    <juce_core/juce_core.h> <juce_events/juce_events.h> <juce_graphics/juce_graphics.h>
    <juce_gui_basics/juce_gui_basics.h> <juce_gui_extra/juce_gui_extra.h>)

function(ostrelle_use_pch target)
    target_precompile_headers(${target} REUSE_FROM ostrelle_pch)
    target_compile_options(${target} PRIVATE ${OSTRELLE_WARNINGS})
endfunction()

# ostrelle_library(NAME sources... [LINK libs...])
function(ostrelle_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ostrelle_juce ${ARG_LINK})
    ostrelle_use_pch(${name})
    set_property(GLOBAL APPEND PROPERTY OSTRELLE_LIBRARIES ${name})
endfunction()

# ostrelle_test(NAME sources... LINK libs...): a GoogleTest executable with the shared
# JUCE-initialising main, registered test by test with ctest.
# UNDER_TEST names the library the executable checks: every object of it is linked
# (whole archive), so a reference from it to a library above it fails the build even
# when no test calls the code that holds it. LINK names only the libraries below.
function(ostrelle_test name)
    cmake_parse_arguments(ARG "" "UNDER_TEST" "SOURCES;LINK" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set(_under "")
    if(ARG_UNDER_TEST)
        set(_under "$<LINK_LIBRARY:WHOLE_ARCHIVE,${ARG_UNDER_TEST}>")
    endif()
    target_link_libraries(${name} PRIVATE ostrelle_test_main ${_under} ${ARG_LINK} GTest::gtest)
    ostrelle_use_pch(${name})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
                         PROPERTIES ENVIRONMENT "OSTRELLE_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
endfunction()
