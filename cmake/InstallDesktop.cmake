# Run by `cmake --install` (and by CPack) after the desktop files are in place.

# The D-Bus service file, naming the program under the prefix being installed to.
set(ZORVANE_BINDIR "${CMAKE_INSTALL_PREFIX}/bin")
configure_file("${ZORVANE_SERVICE_SOURCE}" "${ZORVANE_SERVICE_STAGE}/org.zorvane.Zorvane.service" @ONLY)
file(INSTALL "${ZORVANE_SERVICE_STAGE}/org.zorvane.Zorvane.service"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/share/dbus-1/services")

# Into a live prefix the desktop learns the new file type and launcher at once. A staged install
# (DESTDIR, a package) leaves this to the system: Debian's triggers run the same tools.
if("$ENV{DESTDIR}" STREQUAL "")
    set(share "${CMAKE_INSTALL_PREFIX}/share")
    find_program(UPDATE_MIME_DATABASE update-mime-database)
    find_program(UPDATE_DESKTOP_DATABASE update-desktop-database)
    find_program(GTK_UPDATE_ICON_CACHE gtk-update-icon-cache)
    if(UPDATE_MIME_DATABASE)
        message(STATUS "Updating the file types: ${share}/mime")
        execute_process(COMMAND "${UPDATE_MIME_DATABASE}" "${share}/mime")
    endif()
    if(UPDATE_DESKTOP_DATABASE)
        message(STATUS "Updating the launchers: ${share}/applications")
        execute_process(COMMAND "${UPDATE_DESKTOP_DATABASE}" -q "${share}/applications")
    endif()
    if(GTK_UPDATE_ICON_CACHE AND EXISTS "${share}/icons/hicolor/index.theme")
        execute_process(COMMAND "${GTK_UPDATE_ICON_CACHE}" -q -t "${share}/icons/hicolor")
    endif()
endif()
