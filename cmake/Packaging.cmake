# `make package`: a Debian package of everything `cmake --install` puts in place, for /usr.
set(DOC_BUILD_DIR ${CMAKE_BINARY_DIR}/doc)
configure_file(${CMAKE_SOURCE_DIR}/doc/changelog.in ${DOC_BUILD_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${DOC_BUILD_DIR}/changelog.gz
    COMMAND ${GZIP} -9nfk ${DOC_BUILD_DIR}/changelog
    DEPENDS ${DOC_BUILD_DIR}/changelog VERBATIM)
add_custom_target(zorvane_changelog ALL DEPENDS ${DOC_BUILD_DIR}/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/doc/copyright ${DOC_BUILD_DIR}/changelog.gz DESTINATION share/doc/zorvane)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorvane)
set(CPACK_PACKAGE_VENDOR "The Zorvane developers")
set(CPACK_PACKAGE_CONTACT "The Zorvane developers <dev@zorvane.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-art editor on a grid of character cells")
# The long description only: CPack puts the summary above it as the synopsis and indents each line.
# No line may begin with a full stop, which would be read as a blank line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Zorvane draws text art: a canvas overlaid with a grid of character cells,
each holding one of the 94 printable ASCII characters. Drawings are saved
as .zvn files and exported as plain text. zorvane-cli converts drawings to
text and pictures, and text to drawings, in scripts.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://zorvane.org)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries found by dpkg-shlibdeps, and Qt's platform plugins, without which no window opens.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dbus-user-session | dbus-x11")
# The programs' debug symbols go to a package of their own, zorvane-dbgsym_VERSION_ARCH.ddeb
# (/usr/lib/debug/.build-id/), and CPack strips them from the programs it packages: CPack's own
# stripping (CPACK_STRIP_FILES) would leave it nothing to split off.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Installed with DESTDIR, so the D-Bus service names /usr/bin/zorvane. Debian's triggers update the
# file types, launchers and icon caches from the package's files, as install does for a live prefix.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
include(CPack)
