# Zorvane on the Linux desktop: theme icons made from the SVGs, the desktop file, the D-Bus service
# that starts the program for a launcher, the file type, and the update of the desktop's caches
# when installing into a live prefix. Included from src/app, whose library bundles the icons.
set(ZORVANE_APP_ID org.zorvane.Zorvane)
set(DESKTOP_DIR ${CMAKE_SOURCE_DIR}/resources/desktop)
set(ICON_SOURCE_DIR ${CMAKE_SOURCE_DIR}/resources/icons)
set(ICON_BUILD_DIR ${CMAKE_CURRENT_BINARY_DIR}/icons)

# PNGs of every theme size, drawn from the SVGs at build time.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(ZORVANE_ICON_SIZES 16 22 24 32 48 64 128 256)
set(APP_ICON_PNGS)
set(ALL_ICON_PNGS)
foreach(icon apps/${ZORVANE_APP_ID} mimetypes/application-x-zorvane)
    get_filename_component(icon_name ${icon} NAME)
    get_filename_component(icon_context ${icon} DIRECTORY)
    foreach(size ${ZORVANE_ICON_SIZES})
        set(png ${ICON_BUILD_DIR}/hicolor/${size}x${size}/${icon}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${ICON_BUILD_DIR}/hicolor/${size}x${size}/${icon_context}
            COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${ICON_SOURCE_DIR}/${icon_name}.svg
            DEPENDS ${ICON_SOURCE_DIR}/${icon_name}.svg
            COMMENT "Drawing the ${size} px ${icon_name} icon" VERBATIM)
        list(APPEND ALL_ICON_PNGS ${png})
        if(icon_context STREQUAL "apps")
            list(APPEND APP_ICON_PNGS ${png})
        endif()
    endforeach()
    install(FILES ${ICON_SOURCE_DIR}/${icon_name}.svg DESTINATION share/icons/hicolor/scalable/${icon_context})
endforeach()
add_custom_target(zorvane_icons ALL DEPENDS ${ALL_ICON_PNGS})
install(DIRECTORY ${ICON_BUILD_DIR}/hicolor DESTINATION share/icons)
# The program's own copy, for a desktop whose icon theme lacks it (":/icons/hicolor/NxN/apps/...").
qt_add_resources(zorvane_app zorvane_app_icons PREFIX / BASE ${CMAKE_CURRENT_BINARY_DIR} FILES ${APP_ICON_PNGS})

install(FILES ${DESKTOP_DIR}/${ZORVANE_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${DESKTOP_DIR}/zorvane-mime.xml DESTINATION share/mime/packages)

# The D-Bus service names the installed program, so it is written when installing, with the prefix
# of that install (cmake --install --prefix, or the package's /usr), not the one configured.
install(CODE "
    set(ZORVANE_SERVICE_SOURCE \"${DESKTOP_DIR}/${ZORVANE_APP_ID}.service.in\")
    set(ZORVANE_SERVICE_STAGE \"${CMAKE_CURRENT_BINARY_DIR}/install-stage\")
")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/InstallDesktop.cmake)

# Software centres, thumbnails in file managers, shell completion.
install(FILES ${DESKTOP_DIR}/${ZORVANE_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${DESKTOP_DIR}/zorvane.thumbnailer DESTINATION share/thumbnailers)
install(FILES ${CMAKE_SOURCE_DIR}/resources/completion/zorvane-cli DESTINATION share/bash-completion/completions)

# Manual pages, made from their one source: zorvane-cli(1) is the README's section on it.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(GZIP gzip REQUIRED)
set(MAN_BUILD_DIR ${CMAKE_CURRENT_BINARY_DIR}/man)
set(MAN_PAGES)
foreach(page "zorvane|${CMAKE_SOURCE_DIR}/doc/zorvane.1.md" "zorvane-cli|${CMAKE_SOURCE_DIR}/README.md#zorvane-cli")
    string(REPLACE "|" ";" page "${page}")
    list(GET page 0 name)
    list(GET page 1 source)
    string(REGEX REPLACE "#.*" "" source_file "${source}")
    add_custom_command(OUTPUT ${MAN_BUILD_DIR}/${name}.1 ${MAN_BUILD_DIR}/${name}.1.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${MAN_BUILD_DIR}
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/doc/md2man.py ${name} 1 ${PROJECT_VERSION} ${source}
                ${MAN_BUILD_DIR}/${name}.1
        COMMAND ${GZIP} -9nfk ${MAN_BUILD_DIR}/${name}.1
        DEPENDS ${CMAKE_SOURCE_DIR}/doc/md2man.py ${source_file}
        COMMENT "Writing the manual page ${name}(1)" VERBATIM)
    list(APPEND MAN_PAGES ${MAN_BUILD_DIR}/${name}.1.gz)
endforeach()
# zorvane-open is described in zorvane(1).
file(WRITE ${MAN_BUILD_DIR}/zorvane-open.1 ".so man1/zorvane.1\n")
add_custom_command(OUTPUT ${MAN_BUILD_DIR}/zorvane-open.1.gz
    COMMAND ${GZIP} -9nfk ${MAN_BUILD_DIR}/zorvane-open.1 VERBATIM)
add_custom_target(zorvane_man ALL DEPENDS ${MAN_PAGES} ${MAN_BUILD_DIR}/zorvane-open.1.gz)
install(FILES ${MAN_PAGES} ${MAN_BUILD_DIR}/zorvane-open.1.gz DESTINATION share/man/man1)
