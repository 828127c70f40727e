# `cmake --install`: the client as a desktop application (binary, desktop entry with the
# solvane:// link handler, icons, AppStream metainfo) and the server with its systemd unit
# and an example configuration, all in the standard places under the prefix.
include(GNUInstallDirs)

set(_sv_data "${PROJECT_SOURCE_DIR}/data")
set(_sv_app_id org.solvane.Solvane)

if(SOLVANE_BUILD_CLIENT AND TARGET solvane)
    install(TARGETS solvane RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
    install(FILES "${_sv_data}/${_sv_app_id}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
    install(FILES "${_sv_data}/solvane.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
    configure_file("${_sv_data}/${_sv_app_id}.metainfo.xml.in" "${CMAKE_BINARY_DIR}/data/${_sv_app_id}.metainfo.xml" @ONLY)
    install(FILES "${CMAKE_BINARY_DIR}/data/${_sv_app_id}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
    install(FILES "${_sv_data}/icons/${_sv_app_id}.svg"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
    foreach(_size 16 24 32 48 64 128 256 512)
        install(FILES "${_sv_data}/icons/${_size}x${_size}/${_sv_app_id}.png"
                DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps")
    endforeach()
endif()

if(SOLVANE_BUILD_SERVER AND TARGET solvane-server)
    install(TARGETS solvane-server RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
    set(SOLVANE_SERVER_BIN "${CMAKE_INSTALL_FULL_BINDIR}/solvane-server")
    set(SOLVANE_DOC_DIR "${CMAKE_INSTALL_FULL_DATADIR}/doc/solvane-server")
    configure_file("${PROJECT_SOURCE_DIR}/server/dist/solvane-server.service.in"
                   "${CMAKE_BINARY_DIR}/data/solvane-server.service" @ONLY)
    # systemd reads units shipped with the system from <prefix>/lib/systemd/system.
    install(FILES "${CMAKE_BINARY_DIR}/data/solvane-server.service" DESTINATION "lib/systemd/system")
    install(FILES "${PROJECT_SOURCE_DIR}/server/dist/config.example.json"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/solvane-server/examples" RENAME config.json)
    install(FILES "${PROJECT_SOURCE_DIR}/server/README.md" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/solvane-server")
    install(FILES "${PROJECT_SOURCE_DIR}/server/dist/solvane-server.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endif()
