# ostrelle_patched_copy(SOURCE_DIR dir MODULES m... PATCHES p... DEST dir STAMP_VAR var
#                       [PATCH_TOOL tool] [LABEL text])
#
# Keeps DEST/modules a copy of SOURCE_DIR's modules with the patches applied, and sets
# STAMP_VAR to a stamp file that is rewritten exactly when the copy is made again.
#
# The stamp holds the source folder, a hash of every source file and a hash of every
# patch, so pointing at other sources, a changed framework package, and editing,
# adding or removing a patch all re-copy and re-patch. The copied files are touched, so
# whatever compiled them (objects, precompiled headers) is rebuilt; targets that compile
# the copy's own sources should also list the stamp in OBJECT_DEPENDS.
#
# A patch that does not apply stops the configure naming the patch and the files it
# could not patch; the half-made copy is removed so the next configure starts clean.
function(ostrelle_patched_copy)
    cmake_parse_arguments(ARG "" "SOURCE_DIR;DEST;STAMP_VAR;PATCH_TOOL;LABEL" "MODULES;PATCHES" ${ARGN})
    if(NOT ARG_PATCH_TOOL)
        find_program(_patch_tool patch REQUIRED)
        set(ARG_PATCH_TOOL "${_patch_tool}")
    endif()
    if(NOT ARG_LABEL)
        set(ARG_LABEL "the framework")
    endif()

    set(_copy "${ARG_DEST}/modules")
    set(_stamp_file "${ARG_DEST}/patch-stamp.txt")

    set(_stamp_text "source=${ARG_SOURCE_DIR}\nmodules=${ARG_MODULES}\n")
    foreach(_m IN LISTS ARG_MODULES)
        file(GLOB_RECURSE _files LIST_DIRECTORIES false RELATIVE "${ARG_SOURCE_DIR}" "${ARG_SOURCE_DIR}/${_m}/*")
        list(SORT _files)
        set(_module_text "")
        foreach(_f IN LISTS _files)
            file(SHA256 "${ARG_SOURCE_DIR}/${_f}" _h)
            string(APPEND _module_text "${_f}=${_h}\n")
        endforeach()
        string(SHA256 _module_hash "${_module_text}")
        string(APPEND _stamp_text "module ${_m}=${_module_hash}\n")
    endforeach()
    foreach(_p IN LISTS ARG_PATCHES)
        file(SHA256 "${_p}" _h)
        string(APPEND _stamp_text "patch ${_p}=${_h}\n")
    endforeach()

    set(_old_stamp "")
    if(EXISTS "${_stamp_file}")
        file(READ "${_stamp_file}" _old_stamp)
    endif()

    if(NOT _old_stamp STREQUAL _stamp_text OR NOT EXISTS "${_copy}")
        message(STATUS "Preparing patched sources of ${ARG_LABEL} in ${_copy}")
        file(REMOVE_RECURSE "${ARG_DEST}")
        file(MAKE_DIRECTORY "${_copy}")
        foreach(_m IN LISTS ARG_MODULES)
            file(COPY "${ARG_SOURCE_DIR}/${_m}" DESTINATION "${_copy}")
        endforeach()

        foreach(_p IN LISTS ARG_PATCHES)
            # Rejects are discarded: the copy is removed on failure, so a rejects file
            # would be gone before anybody could read it; patch's own report names the
            # hunks instead.
            execute_process(COMMAND "${ARG_PATCH_TOOL}" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch
                                    --reject-file=- -i "${_p}"
                            WORKING_DIRECTORY "${_copy}"
                            RESULT_VARIABLE _res OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
            if(NOT _res EQUAL 0)
                # The files patch could not change: those with a failed hunk and those
                # it could not find.
                set(_failed "")
                set(_current "")
                string(REPLACE "\n" ";" _lines "${_out}\n${_err}")
                foreach(_line IN LISTS _lines)
                    if(_line MATCHES "^patching file '?([^']+)'?$")
                        set(_current "${CMAKE_MATCH_1}")
                    elseif(_line MATCHES "FAILED|malformed|can't find file" AND _current)
                        list(APPEND _failed "${_current}")
                    elseif(_line MATCHES "can't find file to patch")
                        list(APPEND _failed "(a file named in the patch is missing)")
                    endif()
                    if(_line MATCHES "^\\+\\+\\+ b/(.+)$")
                        set(_current "${CMAKE_MATCH_1}")
                    endif()
                endforeach()
                list(REMOVE_DUPLICATES _failed)
                list(JOIN _failed ", " _failed_text)
                file(REMOVE_RECURSE "${ARG_DEST}")
                message(FATAL_ERROR "Patch ${_p} does not apply to ${ARG_LABEL} (file: ${_failed_text}):\n${_out}\n${_err}")
            endif()
            message(STATUS "Applied patch ${_p}")
        endforeach()

        # Copies keep their sources' dates; fresh dates make every compile of them stale.
        file(GLOB_RECURSE _copied LIST_DIRECTORIES false "${_copy}/*")
        if(_copied)
            file(TOUCH_NOCREATE ${_copied})
        endif()
        file(WRITE "${_stamp_file}" "${_stamp_text}")
    endif()

    # Every patch and the patch folder are configure dependencies, so editing, adding or
    # removing a patch re-runs this step on the next build.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_PATCHES})
    set(${ARG_STAMP_VAR} "${_stamp_file}" PARENT_SCOPE)
endfunction()
