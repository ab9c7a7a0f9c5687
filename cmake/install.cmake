# What `cmake --install` puts where, and the pieces of the program that depend on it.
#   bin/korvane
#   share/korvane/demo/        the bundled demo scene with the HUD font (Data/): what the program
#                              runs when there is no Data/ next to it and no --data
#   share/korvane/examples/    one scene per feature
#   share/korvane/editors/     the vim and VS Code support (see editors/README.md)
#   share/vim/vimfiles/        the vim syntax and file-type detection, where vim finds them
#   share/doc/korvane/         README.md, docs/, the licences
#   share/man/man1/korvane.1   the manual page
include(GNUInstallDirs)

set(KORVANE_DEMO_DESTINATION ${CMAKE_INSTALL_DATADIR}/korvane/demo)
set(KORVANE_EXAMPLES_DESTINATION ${CMAKE_INSTALL_DATADIR}/korvane/examples)
set(KORVANE_DOC_DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvane)

# The installed program finds the installed demo relative to itself, so an install moved to
# another prefix (or a package unpacked into a scratch root) still finds it.
file(RELATIVE_PATH installed_demo ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${KORVANE_DEMO_DESTINATION})
if(IS_ABSOLUTE ${KORVANE_DEMO_DESTINATION})
  set(installed_demo ${KORVANE_DEMO_DESTINATION})
endif()
set_property(SOURCE ${CMAKE_SOURCE_DIR}/core/data_directory.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS KORVANE_INSTALLED_DEMO="${installed_demo}")

# `korvane --version`: the project version, and the commit when built from a git checkout.
find_package(Git QUIET)
add_custom_target(korvane_version
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
          -DOUTPUT=${CMAKE_BINARY_DIR}/generated/korvane_version.h "-DGIT_EXECUTABLE=${GIT_EXECUTABLE}"
          -P ${CMAKE_SOURCE_DIR}/cmake/write_version.cmake
  BYPRODUCTS ${CMAKE_BINARY_DIR}/generated/korvane_version.h
  VERBATIM)
add_dependencies(korvane korvane_version)

# Files the engine writes into a data directory while it runs (screenshots, recorded frames,
# temporary files, lightmaps and mesh caches of a bake: what .gitignore lists) are never
# installed, even when a run left them in the source tree. The committed lightmaps of the demo
# are capitalised (_LITE) and stay; so does its own cache, torus.gfx.
set(run_time_files PATTERN "screen[0-9]*.png" EXCLUDE PATTERN "frame[0-9][0-9][0-9][0-9][0-9]*.png" EXCLUDE
    PATTERN "*.tmp" EXCLUDE PATTERN "*_lite.png" EXCLUDE)

install(TARGETS korvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Data/ DESTINATION ${KORVANE_DEMO_DESTINATION} ${run_time_files})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${KORVANE_EXAMPLES_DESTINATION}
        ${run_time_files} PATTERN "*.gfx" EXCLUDE)
# The editor folders without their tests.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/editors/ DESTINATION ${CMAKE_INSTALL_DATADIR}/korvane/editors
        PATTERN "test" EXCLUDE PATTERN "node_modules" EXCLUDE)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/editors/vim/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vim/vimfiles
        PATTERN "test" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${KORVANE_DOC_DESTINATION})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${KORVANE_DOC_DESTINATION}/docs
        PATTERN "korvane.1" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${KORVANE_DOC_DESTINATION})
if(EXISTS ${CMAKE_SOURCE_DIR}/LICENSE)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${KORVANE_DOC_DESTINATION})
endif()
install(FILES ${CMAKE_SOURCE_DIR}/docs/korvane.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

include(${CMAKE_SOURCE_DIR}/cmake/package.cmake)
