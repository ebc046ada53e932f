# The Debian package: `cpack -G DEB` in a release build folder writes cellfall_<version>_<arch>.deb
# from the same install rules as `cmake --install` (app/, packaging/), so the package and a
# system-wide install can never hold different files. The SDL libraries are linked in statically
# (cmake/DesktopSdl.cmake); dpkg-shlibdeps finds what the program links at start, and the
# libraries SDL loads itself when it needs them are named here by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cellfall)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "falling-block puzzle whose pieces reshape as they fall")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Pieces fall into a field ten cells wide; fill whole rows and they glow and
clear. A piece does not turn as a whole: one of its cells walks around the
others, one step per press, so the piece changes its outline. Every few rows
the level rises and the pieces fall faster. Play with the keyboard, a
gamepad, the mouse or a touch screen.")
set(CELLFALL_PACKAGE_MAINTAINER "cellfall developers <developers@cellfall.org>" CACHE STRING
    "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CELLFALL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by SDL at run time: X11 for the window (the game has no other way to show one without
# Wayland); the DejaVu font its text is drawn with. Wayland, the sound servers, OpenGL, gamepad
# hot-plugging and fontconfig (asked only when the font is not at its usual place) are used when
# there and missed gracefully when not.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libx11-6, libxext6, libxcursor1, libxi6, libxfixes3, libxrandr2, libxss1, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libasound2, libpulse0, libwayland-client0, libwayland-cursor0, libwayland-egl1, libxkbcommon0, libdecor-0-0, libegl1, libgl1, libudev1, libfontconfig1")
include(CPack)
