# The interface pictures: gen_ui_images draws every picture the resource tables name,
# and the tables embed its output unchanged into the library ostrelle_resources, which
# the core library links (its resource tables and store read it).

include("${CMAKE_SOURCE_DIR}/cmake/ResourceTables.cmake")

set(_ui_dir "${CMAKE_CURRENT_LIST_DIR}")
set(_ui_out "${CMAKE_CURRENT_BINARY_DIR}/ui-images")
set(_ui_sizes "${_ui_dir}/UiImageSizes.txt")

file(GLOB _gen_sources CONFIGURE_DEPENDS "${_ui_dir}/*.cpp")
add_executable(gen_ui_images ${_gen_sources})
target_link_libraries(gen_ui_images PRIVATE ostrelle_juce)
# A build tool: optimised and uninstrumented even in the sanitizer build, so drawing stays fast.
target_compile_options(gen_ui_images PRIVATE -Wall -Wextra -O2)

target_compile_definitions(gen_ui_images PRIVATE "OSTRELLE_UI_SIZE_TABLE=\"${_ui_sizes}\"")

# Reruns only when the generator or its size table change.
set(_ui_stamp "${_ui_out}/.generated")
add_custom_command(
    OUTPUT "${_ui_stamp}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${_ui_out}"
    # A build tool, not a test: the font library's own caches are still held at exit.
    COMMAND "${CMAKE_COMMAND}" -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:gen_ui_images> "${_ui_out}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${_ui_stamp}"
    DEPENDS gen_ui_images "${_ui_sizes}"
    COMMENT "Drawing the interface pictures"
    VERBATIM)

# Plain data: no framework, no precompiled header, no sanitizer instrumentation.
add_library(ostrelle_resources STATIC)
target_include_directories(ostrelle_resources PUBLIC "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/generated")

ostrelle_resource_table(TARGET ostrelle_resources TABLE uiImageResourcesData NAMESPACE UiImages
    MANIFEST "${_ui_dir}/UiImageResources.manifest" BASE_DIR "${_ui_out}" SIZES "${_ui_sizes}" DEPENDS "${_ui_stamp}")
ostrelle_resource_table(TARGET ostrelle_resources TABLE funStuffImageResourcesData NAMESPACE FunStuffImages
    MANIFEST "${_ui_dir}/FunStuffImageResources.manifest" BASE_DIR "${_ui_out}" SIZES "${_ui_sizes}" DEPENDS "${_ui_stamp}")
ostrelle_resource_table(TARGET ostrelle_resources TABLE namedResourcesData NAMESPACE NamedResources
    MANIFEST "${_ui_dir}/NamedResources.manifest" BASE_DIR "${_ui_out}" SIZES "${_ui_sizes}" DEPENDS "${_ui_stamp}")
ostrelle_resource_table(TARGET ostrelle_resources TABLE spinnerImagesData NAMESPACE SpinnerImages
    MANIFEST "${_ui_dir}/SpinnerImages.manifest" BASE_DIR "${_ui_out}" SIZES "${_ui_sizes}" DEPENDS "${_ui_stamp}")
ostrelle_resource_table(TARGET ostrelle_resources TABLE panelImageResourcesData NAMESPACE PanelImages
    MANIFEST "${_ui_dir}/PanelImageResources.manifest" BASE_DIR "${_ui_out}" SIZES "${_ui_sizes}" DEPENDS "${_ui_stamp}")
ostrelle_resource_table(TARGET ostrelle_resources TABLE shapeToolImageResourcesData NAMESPACE ShapeToolImages
    MANIFEST "${_ui_dir}/ShapeToolImageResources.manifest" BASE_DIR "${_ui_out}" SIZES "${_ui_sizes}" DEPENDS "${_ui_stamp}")

# The factory preset tables have a library of their own (presets/CMakeLists.txt).

target_link_libraries(core PUBLIC ostrelle_resources)

# A small table of its own for the tests of the table mechanism: plain text files made here.
if(OSTRELLE_BUILD_TESTS)
    set(_t "${CMAKE_CURRENT_BINARY_DIR}/test-table")
    file(WRITE "${_t}/first.txt" "first entry\n")
    file(WRITE "${_t}/Second Entry.pre" "Intensity\n0.5\n")
    file(WRITE "${_t}/empty.bin" "")
    set(_m "${_t}/TestResources.manifest")
    file(WRITE "${_m}" "# test table\nfirst.txt\tfirst.txt\nSecond Entry.pre\tSecond Entry.pre\nempty\tempty.bin\nicon copy\tfirst.txt\n")
    add_library(ostrelle_test_resources STATIC)
    target_include_directories(ostrelle_test_resources PUBLIC "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/generated")
    ostrelle_resource_table(TARGET ostrelle_test_resources TABLE testResourcesData NAMESPACE TestResources
        MANIFEST "${_m}" BASE_DIR "${_t}")
    # The core tests are defined later, by the tests folder.
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL target_link_libraries test_core PRIVATE ostrelle_test_resources)
endif()
