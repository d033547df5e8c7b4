# Builds the framework once, from a copy of Debian's JUCE module sources in the build
# tree with the project's patches applied, as two static libraries:
# - `ostrelle_juce_base`: the modules without widgets (core, events, data structures,
#   graphics). The libraries that know no widget (OSTRELLE_HEADLESS_LIBRARIES in
#   OstrelleTargets.cmake) link only this one, so a widget include there fails to compile.
# - `ostrelle_juce`: the widget modules (gui_basics, gui_extra), linking the first.
# No executable recompiles the framework.

set(OSTRELLE_JUCE_VERSION "7.0.5")
set(OSTRELLE_JUCE_SOURCE_DIR "/usr/share/juce/modules" CACHE PATH "Debian's JUCE module sources")
set(OSTRELLE_JUCE_BASE_MODULES juce_core juce_events juce_data_structures juce_graphics)
set(OSTRELLE_JUCE_GUI_MODULES juce_gui_basics juce_gui_extra)
set(OSTRELLE_JUCE_MODULES ${OSTRELLE_JUCE_BASE_MODULES} ${OSTRELLE_JUCE_GUI_MODULES})

if(NOT EXISTS "${OSTRELLE_JUCE_SOURCE_DIR}/juce_core/juce_core.h")
    message(FATAL_ERROR "JUCE module sources not found in ${OSTRELLE_JUCE_SOURCE_DIR}: install the Debian package juce-modules-source")
endif()

file(STRINGS "${OSTRELLE_JUCE_SOURCE_DIR}/juce_core/juce_core.h" _juce_version_line REGEX "^[ \t]*version:[ \t]*[0-9.]+")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" _juce_found_version "${_juce_version_line}")
if(NOT _juce_found_version STREQUAL OSTRELLE_JUCE_VERSION)
    message(FATAL_ERROR "JUCE ${OSTRELLE_JUCE_VERSION} is required, found '${_juce_found_version}' in ${OSTRELLE_JUCE_SOURCE_DIR}: the framework patches are made for that version only")
endif()

find_program(OSTRELLE_PATCH_TOOL patch REQUIRED)
include("${CMAKE_CURRENT_LIST_DIR}/JucePatchedCopy.cmake")

# The copy is made again whenever the source folder, any source file or the patch set
# changes (see JucePatchedCopy.cmake), and the framework library rebuilds with it.
set(_juce_copy "${CMAKE_BINARY_DIR}/juce/modules")
file(GLOB _juce_patches "${CMAKE_SOURCE_DIR}/cmake/juce-patches/*.patch")
list(SORT _juce_patches)
ostrelle_patched_copy(SOURCE_DIR "${OSTRELLE_JUCE_SOURCE_DIR}" MODULES ${OSTRELLE_JUCE_MODULES}
                      PATCHES ${_juce_patches} DEST "${CMAKE_BINARY_DIR}/juce" STAMP_VAR _juce_stamp
                      PATCH_TOOL "${OSTRELLE_PATCH_TOOL}" LABEL "JUCE ${OSTRELLE_JUCE_VERSION}")

# The patch folder (a patch added or removed) and the framework's own module headers
# (an upgraded package) re-run the configure step too.
set(_juce_module_headers "")
foreach(_m IN LISTS OSTRELLE_JUCE_MODULES)
    list(APPEND _juce_module_headers "${OSTRELLE_JUCE_SOURCE_DIR}/${_m}/${_m}.h" "${OSTRELLE_JUCE_SOURCE_DIR}/${_m}/${_m}.cpp")
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/cmake/juce-patches" ${_juce_module_headers})

# The sources of a module set.
function(_ostrelle_juce_sources out)
    set(_sources "")
    foreach(_m IN LISTS ARGN)
        list(APPEND _sources "${_juce_copy}/${_m}/${_m}.cpp")
    endforeach()
    set_source_files_properties(${_sources} PROPERTIES OBJECT_DEPENDS "${_juce_stamp}")
    set(${out} ${_sources} PARENT_SCOPE)
endfunction()

# Each part says which modules it makes available: a source that sees the GUI part's
# flags also links its code.
function(_ostrelle_juce_module_flags out)
    set(_flags "")
    foreach(_m IN LISTS ARGN)
        list(APPEND _flags "JUCE_MODULE_AVAILABLE_${_m}=1")
    endforeach()
    set(${out} ${_flags} PARENT_SCOPE)
endfunction()

set(_juce_defs
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_USE_CURL=1
    JUCE_WEB_BROWSER=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_USE_XSHM=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# The part without widgets.
_ostrelle_juce_sources(_juce_base_sources ${OSTRELLE_JUCE_BASE_MODULES})
_ostrelle_juce_module_flags(_juce_base_flags ${OSTRELLE_JUCE_BASE_MODULES})
# The part's headers: a folder that links to its modules only, so that from a target
# without the widget part an include of a widget module finds no file. The widget part
# adds the whole copy.
set(_juce_base_include "${CMAKE_BINARY_DIR}/juce/headless-modules")
file(REMOVE_RECURSE "${_juce_base_include}")
file(MAKE_DIRECTORY "${_juce_base_include}")
foreach(_m IN LISTS OSTRELLE_JUCE_BASE_MODULES)
    file(CREATE_LINK "${_juce_copy}/${_m}" "${_juce_base_include}/${_m}" SYMBOLIC)
endforeach()

add_library(ostrelle_juce_base STATIC ${_juce_base_sources})
target_include_directories(ostrelle_juce_base SYSTEM PUBLIC "${_juce_base_include}")
target_compile_definitions(ostrelle_juce_base PUBLIC ${_juce_defs} ${_juce_base_flags}
    $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1>
    $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)

# The framework's URL streams load libcurl by name when the first one is made (none is
# in this application: the online services load it themselves, see SxHttpRequest.cpp).
# Linked, libcurl and its dependency tree would cost every process start, the batch mode
# included. Only the framework's own source reads the setting.
target_compile_definitions(ostrelle_juce_base PRIVATE JUCE_LOAD_CURL_SYMBOLS_LAZILY=1)
pkg_check_modules(OSTRELLE_JUCE_CURL REQUIRED libcurl)
target_include_directories(ostrelle_juce_base SYSTEM PRIVATE ${OSTRELLE_JUCE_CURL_INCLUDE_DIRS})
# The image codecs (the framework's and the project's own readers and writers).
ostrelle_archives_or_module(ostrelle_image_codecs "libpng;libjpeg;libdeflate;zlib" ARCHIVES png16 jpeg deflate z THEN m)
ostrelle_archives_or_module(ostrelle_freetype freetype2 ARCHIVES freetype brotlidec brotlicommon
                            THEN ostrelle_image_codecs m)
target_link_libraries(ostrelle_juce_base PUBLIC ostrelle_freetype ostrelle_image_codecs Threads::Threads ${CMAKE_DL_LIBS} rt)

# The widget part, over the first.
_ostrelle_juce_sources(_juce_gui_sources ${OSTRELLE_JUCE_GUI_MODULES})
_ostrelle_juce_module_flags(_juce_gui_flags ${OSTRELLE_JUCE_GUI_MODULES})
add_library(ostrelle_juce STATIC ${_juce_gui_sources})
target_include_directories(ostrelle_juce SYSTEM PUBLIC "${_juce_copy}")
target_compile_definitions(ostrelle_juce PUBLIC ${_juce_gui_flags})
pkg_check_modules(OSTRELLE_JUCE_GUI_DEPS REQUIRED IMPORTED_TARGET x11 xext xinerama xrandr xcursor)
target_link_libraries(ostrelle_juce PUBLIC ostrelle_juce_base PkgConfig::OSTRELLE_JUCE_GUI_DEPS)

# The framework's own warnings are not the project's to fix.
target_compile_options(ostrelle_juce_base PRIVATE -w)
target_compile_options(ostrelle_juce PRIVATE -w)
