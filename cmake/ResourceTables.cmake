# Resource tables: ordered manifests of files compiled into the executable unchanged.
#
# ostrelle_resource_table(TARGET lib TABLE cppName NAMESPACE ns MANIFEST file
#                         BASE_DIR dir [SIZES table] [DEPENDS files...])
#
# At configure time it writes <build>/generated/resources/<ns>.h, declaring the table
# object `cppName` (an SxResourceTableData) and one SxResourceBytes constant per entry in
# namespace ns, so code that draws a picture can hand data and size to the framework's
# image cache. At build time (after DEPENDS, e.g. a generator's stamp) it checks the
# files and writes the source that embeds them (EmbedResourceTable.cmake) into `lib`.

include("${CMAKE_CURRENT_LIST_DIR}/ResourceManifest.cmake")
set(OSTRELLE_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/EmbedResourceTable.cmake")

function(ostrelle_resource_table)
    cmake_parse_arguments(ARG "" "TARGET;TABLE;NAMESPACE;MANIFEST;BASE_DIR;SIZES" "DEPENDS" ${ARGN})

    ostrelle_read_manifest("${ARG_MANIFEST}" _names _files)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ARG_MANIFEST}")

    set(_header_rel "resources/${ARG_NAMESPACE}.h")
    set(_header "${CMAKE_BINARY_DIR}/generated/${_header_rel}")
    set(_text "// Generated from ${ARG_MANIFEST}; do not edit.\n#pragma once\n\n")
    string(APPEND _text "#include \"core/resources/SxResourceData.h\"\n\n")
    string(APPEND _text "/** The table of ${ARG_MANIFEST}'s entries, in manifest order. */\n")
    string(APPEND _text "extern const SxResourceTableData ${ARG_TABLE};\n\n")
    string(APPEND _text "/** One constant per entry: the bytes exactly as the file holds them. */\nnamespace ${ARG_NAMESPACE}\n{\n")
    set(_ids "")
    foreach(_name IN LISTS _names)
        ostrelle_resource_identifier("${_name}" _id)
        if("${_id}" IN_LIST _ids)
            message(FATAL_ERROR "resource manifest '${ARG_MANIFEST}': two entries map to the constant ${ARG_NAMESPACE}::${_id}")
        endif()
        list(APPEND _ids "${_id}")
        string(APPEND _text "    extern const SxResourceBytes ${_id};\n")
    endforeach()
    string(APPEND _text "}\n")
    # Written only when it changes, so a new configure does not recompile its users.
    set(_scratch "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAMESPACE}.h.new")
    file(WRITE "${_scratch}" "${_text}")
    configure_file("${_scratch}" "${_header}" COPYONLY)

    set(_source "${CMAKE_CURRENT_BINARY_DIR}/${ARG_TABLE}.cpp")
    set(_sizes_dep "")
    if(ARG_SIZES)
        set(_sizes_dep "${ARG_SIZES}")
    endif()
    add_custom_command(
        OUTPUT "${_source}"
        COMMAND "${CMAKE_COMMAND}" "-DMANIFEST=${ARG_MANIFEST}" "-DBASE_DIR=${ARG_BASE_DIR}"
                "-DTABLE=${ARG_TABLE}" "-DNAMESPACE=${ARG_NAMESPACE}" "-DHEADER=${_header_rel}"
                "-DOUTPUT=${_source}" "-DSIZES=${_sizes_dep}" -P "${OSTRELLE_EMBED_SCRIPT}"
        DEPENDS "${ARG_MANIFEST}" "${OSTRELLE_EMBED_SCRIPT}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ResourceManifest.cmake"
                ${_sizes_dep} ${ARG_DEPENDS}
        COMMENT "Embedding resource table ${ARG_TABLE}"
        VERBATIM)
    target_sources(${ARG_TARGET} PRIVATE "${_source}")
    # The source names the files only through .incbin: rebuild it whenever they change.
    set_source_files_properties("${_source}" PROPERTIES OBJECT_DEPENDS "${ARG_DEPENDS};${ARG_MANIFEST}")
endfunction()
