# Checks the framework copy's rebuild rules on a tiny stand-in framework: editing a
# patch, removing it, and pointing at other sources rebuild the library with the change,
# and a patch that no longer applies stops the configure naming the patch and the file.
#
# Run with: cmake -DHELPER=<cmake/JucePatchedCopy.cmake> -DWORK=<scratch folder> -P PatchedCopyTest.cmake

find_program(NM nm REQUIRED)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/sources/fake_mod" "${WORK}/other/fake_mod" "${WORK}/project/patches")

set(_base "int fakeBase() { return 1; }\n")
file(WRITE "${WORK}/sources/fake_mod/fake_mod.cpp" "${_base}")
file(WRITE "${WORK}/other/fake_mod/fake_mod.cpp" "${_base}int fakeOtherSources() { return 3; }\n")

file(WRITE "${WORK}/project/CMakeLists.txt" "
cmake_minimum_required(VERSION 3.22)
project(PatchedCopyProbe CXX)
set(FAKE_SOURCE_DIR \"${WORK}/sources\" CACHE PATH \"\")
include(\"${HELPER}\")
file(GLOB _patches \"\${CMAKE_SOURCE_DIR}/patches/*.patch\")
list(SORT _patches)
ostrelle_patched_copy(SOURCE_DIR \"\${FAKE_SOURCE_DIR}\" MODULES fake_mod PATCHES \${_patches}
                      DEST \"\${CMAKE_BINARY_DIR}/fake\" STAMP_VAR _stamp LABEL \"the stand-in framework\")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS \"\${CMAKE_SOURCE_DIR}/patches\")
set(_src \"\${CMAKE_BINARY_DIR}/fake/modules/fake_mod/fake_mod.cpp\")
add_library(fake STATIC \${_src})
set_source_files_properties(\${_src} PROPERTIES OBJECT_DEPENDS \"\${_stamp}\")
")

function(write_patch name symbol)
    file(WRITE "${WORK}/project/patches/${name}" "A stand-in change.

--- a/fake_mod/fake_mod.cpp
+++ b/fake_mod/fake_mod.cpp
@@ -1 +1,2 @@
 int fakeBase() { return 1; }
+int ${symbol}() { return 2; }
")
endfunction()

function(run_step what expect_success)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE res OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(expect_success AND NOT res EQUAL 0)
        message(FATAL_ERROR "${what} failed:\n${out}\n${err}")
    endif()
    if(NOT expect_success AND res EQUAL 0)
        message(FATAL_ERROR "${what} should have failed:\n${out}\n${err}")
    endif()
    set(step_output "${out}\n${err}" PARENT_SCOPE)
endfunction()

function(expect_symbols what)
    cmake_parse_arguments(ARG "" "" "PRESENT;ABSENT" ${ARGN})
    run_step("nm" TRUE "${NM}" -C "${WORK}/build/libfake.a")
    foreach(s IN LISTS ARG_PRESENT)
        if(NOT step_output MATCHES "${s}")
            message(FATAL_ERROR "${what}: ${s} missing from the library:\n${step_output}")
        endif()
    endforeach()
    foreach(s IN LISTS ARG_ABSENT)
        if(step_output MATCHES "${s}")
            message(FATAL_ERROR "${what}: ${s} still in the library:\n${step_output}")
        endif()
    endforeach()
endfunction()

set(_build "${CMAKE_COMMAND}" --build "${WORK}/build")

write_patch(0001-probe.patch fakePatchedOne)
run_step("first configure" TRUE "${CMAKE_COMMAND}" -S "${WORK}/project" -B "${WORK}/build" -G Ninja)
run_step("first build" TRUE ${_build})
expect_symbols("patched" PRESENT fakeBase fakePatchedOne)

# One line of the patch edited: the build alone notices, re-patches and rebuilds.
write_patch(0001-probe.patch fakePatchedTwo)
run_step("build after editing the patch" TRUE ${_build})
expect_symbols("patch edited" PRESENT fakePatchedTwo ABSENT fakePatchedOne)

# The patch removed.
file(REMOVE "${WORK}/project/patches/0001-probe.patch")
run_step("build after removing the patch" TRUE ${_build})
expect_symbols("patch removed" PRESENT fakeBase ABSENT fakePatchedTwo fakePatchedOne)

# Other sources.
run_step("configure with other sources" TRUE "${CMAKE_COMMAND}" -S "${WORK}/project" -B "${WORK}/build" "-DFAKE_SOURCE_DIR=${WORK}/other")
run_step("build with other sources" TRUE ${_build})
expect_symbols("other sources" PRESENT fakeOtherSources)

# A patch that no longer applies: the configure stops, naming the patch and the file,
# and mentions no rejects file.
file(WRITE "${WORK}/project/patches/0002-stale.patch" "--- a/fake_mod/fake_mod.cpp
+++ b/fake_mod/fake_mod.cpp
@@ -1 +1,2 @@
 int somethingElse() { return 1; }
+int fakeStale() { return 2; }
")
run_step("configure with a stale patch" FALSE "${CMAKE_COMMAND}" -S "${WORK}/project" -B "${WORK}/build")
if(NOT step_output MATCHES "0002-stale.patch" OR NOT step_output MATCHES "file: fake_mod/fake_mod.cpp")
    message(FATAL_ERROR "the failure does not name the patch and the file:\n${step_output}")
endif()
if(step_output MATCHES "\\.rej")
    message(FATAL_ERROR "the failure points at a rejects file:\n${step_output}")
endif()

file(REMOVE_RECURSE "${WORK}")
message(STATUS "framework copy rebuild rules hold")
