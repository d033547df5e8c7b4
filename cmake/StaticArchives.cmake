# Libraries linked in from their static archives where Debian's -dev packages install
# them: a process loads and relocates every shared library it names when it starts, and
# most of a batch run of a small photograph is its start.
find_package(PkgConfig REQUIRED)

# ostrelle_archives_or_module(TARGET MODULE ARCHIVES name... [THEN item...])
# Makes the INTERFACE target TARGET: the archives lib<name>.a in the order given, with the
# pkg-config MODULE's include directories, followed by THEN (what the archives need of
# libraries that are linked shared anyway) when every archive is found; otherwise the
# MODULE's shared libraries.
function(ostrelle_archives_or_module target module)
    cmake_parse_arguments(ARG "" "" "ARCHIVES;THEN" ${ARGN})
    string(MAKE_C_IDENTIFIER "OSTRELLE_${target}" prefix)
    set(archives "")

    foreach(name IN LISTS ARG_ARCHIVES)
        find_library(${prefix}_${name}_ARCHIVE NAMES lib${name}.a)
        if(NOT ${prefix}_${name}_ARCHIVE)
            set(archives "")
            break()
        endif()
        list(APPEND archives "${${prefix}_${name}_ARCHIVE}")
    endforeach()

    add_library(${target} INTERFACE)

    if(archives)
        pkg_check_modules(${prefix}_HEADERS REQUIRED ${module})
        target_include_directories(${target} SYSTEM INTERFACE ${${prefix}_HEADERS_INCLUDE_DIRS})
        target_link_libraries(${target} INTERFACE ${archives} ${ARG_THEN})
    else()
        pkg_check_modules(${prefix}_SHARED REQUIRED IMPORTED_TARGET GLOBAL ${module})
        target_link_libraries(${target} INTERFACE PkgConfig::${prefix}_SHARED)
    endif()
endfunction()
