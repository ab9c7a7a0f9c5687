# Run by cpack on the staged files before it packs them: what a Debian package carries beyond
# `cmake --install`: the manual page compressed, and a compressed changelog beside the copyright.
# The copyright file holds the licence texts, so LICENSE is not packed a second time.
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
if(NOT EXISTS ${root}/bin/korvane)
  message(FATAL_ERROR "korvane: ${root}/bin/korvane: not staged")
endif()
file(COPY_FILE ${CPACK_KORVANE_CHANGELOG} ${root}/share/doc/korvane/changelog)
file(REMOVE ${root}/share/doc/korvane/LICENSE)
foreach(file share/man/man1/korvane.1 share/doc/korvane/changelog)
  # -n: no name or time stamp inside, so the same files give the same package.
  execute_process(COMMAND gzip -9nf ${root}/${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "korvane: ${root}/${file}: gzip failed")
  endif()
endforeach()
