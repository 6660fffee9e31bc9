# Writes the console font into a C++ source file as a byte array.
#   cmake -DINPUT=<font.psf.gz> -DOUTPUT=<file.cpp> -DGZIP=<gzip program> -P EmbedFont.cmake
# The file must be a PSF1 font with 16-pixel-high glyphs: the console's 8x16 cells need exactly
# that, so anything else stops the build here rather than drawing wrong text later.
set(unpacked "${OUTPUT}.psf")
execute_process(COMMAND "${GZIP}" -dc "${INPUT}" OUTPUT_FILE "${unpacked}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Cannot unpack the console font ${INPUT}")
endif()
file(READ "${unpacked}" bytes HEX)
file(REMOVE "${unpacked}")
string(SUBSTRING "${bytes}" 0 8 header)
if(NOT header MATCHES "^3604..10$")
  message(FATAL_ERROR "${INPUT} is not a PSF1 font with 8x16 glyphs (header ${header})")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} when the program is built.\n"
  "#include \"platform/font.h\"\n\n"
  "namespace platform {\n\n"
  "std::span<const std::uint8_t> EmbeddedConsoleFontFile() {\n"
  "  static constexpr std::uint8_t kFile[] = {\n    ${bytes}\n  };\n"
  "  return kFile;\n"
  "}\n\n"
  "}  // namespace platform\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
