# Writes the header behind `korvane --version`: the project version and, when the sources are a
# git checkout, the commit they were built from ("-modified" when tracked files differ from it).
# Run by the build every time; the header is rewritten only when its text changes, so a build
# without changes recompiles nothing. Sources without .git (a release tarball) give the version
# alone. Arguments: SOURCE_DIR, VERSION, OUTPUT, GIT_EXECUTABLE (may be empty).
set(commit "")
if(GIT_EXECUTABLE AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE commit RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(commit "")
  else()
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changes RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND NOT changes STREQUAL "")
      string(APPEND commit "-modified")
    endif()
  endif()
endif()
if(commit STREQUAL "")
  set(line "korvane ${VERSION}")
else()
  set(line "korvane ${VERSION} (commit ${commit})")
endif()
set(text "// Written by cmake/write_version.cmake at build time.\n#define KORVANE_VERSION_LINE \"${line}\"\n")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}.tmp" "${text}")
  file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
endif()
