# cmake -DBUILD_DIR=<build tree> -DPREFIX=<its install prefix> -DDEST=<scratch folder> -P CheckInstall.cmake
# Installs as a package build does (DESTDIR), so the paths written into the installed files
# are the real prefix while the files land under the scratch folder.
file(REMOVE_RECURSE "${DEST}")
set(ENV{DESTDIR} "${DEST}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}"
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
unset(ENV{DESTDIR})
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${_out}")
endif()

set(_id org.solvane.Solvane)
set(_expected
    bin/solvane
    bin/solvane-server
    share/applications/${_id}.desktop
    share/metainfo/${_id}.metainfo.xml
    share/icons/hicolor/scalable/apps/${_id}.svg
    lib/systemd/system/solvane-server.service
    share/doc/solvane-server/examples/config.json
    share/doc/solvane-server/README.md
    share/man/man1/solvane.1
    share/man/man1/solvane-server.1)
foreach(_size 16 24 32 48 64 128 256 512)
    list(APPEND _expected share/icons/hicolor/${_size}x${_size}/apps/${_id}.png)
endforeach()
set(_root "${DEST}${PREFIX}")
foreach(_file IN LISTS _expected)
    if(NOT EXISTS "${_root}/${_file}")
        message(FATAL_ERROR "not installed: ${_file}")
    endif()
endforeach()

function(validate tool)
    find_program(_tool ${tool})
    if(NOT _tool)
        message(FATAL_ERROR "${tool} is missing (scripts/deps installs it)")
    endif()
    execute_process(COMMAND "${_tool}" ${ARGN} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "${tool} refused it:\n${_out}")
    endif()
    message(STATUS "${tool}: ${_out}")
    unset(_tool CACHE)
endfunction()
validate(desktop-file-validate "${_root}/share/applications/${_id}.desktop")
# No network: the check of the homepage address is left out.
validate(appstreamcli validate --no-net "${_root}/share/metainfo/${_id}.metainfo.xml")

# The link handler: solvane:// links open the program with the link as its argument.
file(READ "${_root}/share/applications/${_id}.desktop" _desktop)
if(NOT _desktop MATCHES "MimeType=x-scheme-handler/solvane;" OR NOT _desktop MATCHES "Exec=solvane %u")
    message(FATAL_ERROR "the desktop entry does not hand solvane:// links to the program")
endif()
# The unit starts the installed server.
file(READ "${_root}/lib/systemd/system/solvane-server.service" _unit)
if(NOT _unit MATCHES "ExecStart=${PREFIX}/bin/solvane-server ")
    message(FATAL_ERROR "the unit does not start ${PREFIX}/bin/solvane-server")
endif()
file(GLOB_RECURSE _tree RELATIVE "${_root}" "${_root}/*")
list(SORT _tree)
string(REPLACE ";" "\n  " _tree "${_tree}")
message(STATUS "installed:\n  ${_tree}")
