# Turns the bundled font (Data/font.png, Data/font.fnt) and its licence into a C++ source, so the
# engine has a font in every data folder. Run by the build with -DDATA_DIR=... -DOUTPUT=...
foreach(required DATA_DIR OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "embed_default_font.cmake needs -D${required}=...")
  endif()
endforeach()

function(append_array name file)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  if(digits EQUAL 0)
    message(FATAL_ERROR "${file} is empty")
  endif()
  math(EXPR bytes "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  # Sixteen bytes a line keep the file readable and diffs small.
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " hex "${hex}")
  file(APPEND "${OUTPUT}.tmp" "const unsigned char ${name}[] = {\n    ${hex}\n};\n")
  file(APPEND "${OUTPUT}.tmp" "const unsigned long ${name}Size = ${bytes};\n\n")
endfunction()

file(WRITE "${OUTPUT}.tmp"
  "// Generated from Data/font.png, Data/font.fnt and Data/font-LICENSE.txt by\n"
  "// cmake/embed_default_font.cmake; do not edit. The font's licence goes with it: the text of\n"
  "// Data/font-LICENSE.txt is kDefaultFontLicence, the last array below.\n\n"
  "#include \"hud/default_font.h\"\n\n")
append_array(kDefaultFontImage "${DATA_DIR}/font.png")
append_array(kDefaultFontDescriptor "${DATA_DIR}/font.fnt")
append_array(kDefaultFontLicence "${DATA_DIR}/font-LICENSE.txt")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
