# `cpack -G DEB` (from the build directory, after the build): a Debian package of what
# cmake/install.cmake installs, under /usr. Its library dependencies are read off the program by
# dpkg-shlibdeps, so they name the Debian packages the binary was really linked against
# (libglfw3, libfreeimage3, libglu1-mesa, libopengl0, the C and C++ run-time); libgl1 is added.
set(KORVANE_PACKAGE_MAINTAINER "Korvane developers <korvane@example.org>" CACHE STRING
    "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Korvane developers")
set(CPACK_PACKAGE_CONTACT ${KORVANE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "scripted real-time 3D scene engine for OpenGL")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build[^/]*/" "/node_modules/" "/Testing/" "\\\\.tmp$")

set(CPACK_DEBIAN_PACKAGE_NAME korvane)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window library opens libGL.so.1 at run time for its GLX context; no ELF entry shows that.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1")
# Mesa needs a driver to make any GL context, the software one included.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
# --record FILE.mp4 or FILE.webm hands the frames to ffmpeg.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ffmpeg")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Korvane runs a scene described by a text script: it compiles the
script, runs it on a thread of its own and renders what it builds with
OpenGL: meshes from 3DS and OBJ files, textures, lights, stencil shadows,
CSG, radiosity lightmaps, keyframe animation, deformers, particles, lens
flares, water, a skybox, screen effects and a HUD.
.
The package holds the program, a demo scene it runs when started without
a data directory, one example scene per feature, the manual page, the
script language reference, and syntax support for vim and Visual Studio
Code.")

# The staged files get what Debian asks of a package: a compressed manual page and changelog.
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
set(CPACK_KORVANE_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/finish-staging.cmake)

include(CPack)
