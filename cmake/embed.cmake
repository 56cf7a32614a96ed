# Turns one file into a C++ source holding its bytes as constant data.
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=symbol -P embed.cmake
# NAME points at the first byte and NAMESize is the length. SDL reads the
# pixels of a BMP in place, so its pixel array (at the offset the file header
# names, 1078 for an 8-bit image) must sit 4-aligned for an SDL that cannot
# read unaligned words: the bytes are led by just enough padding for that.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")

set(lead 0)
set(pixelCheck "")
string(SUBSTRING "${hex}" 0 4 magic)
if(magic STREQUAL "424d" AND size GREATER 14)
  # bfOffBits: bytes 10 to 13, little-endian.
  set(offset 0)
  foreach(byte 13 12 11 10)
    math(EXPR at "${byte} * 2")
    string(SUBSTRING "${hex}" ${at} 2 digits)
    math(EXPR offset "${offset} * 256 + 0x${digits}")
  endforeach()
  math(EXPR lead "(4 - ${offset} % 4) % 4")
  set(pixelCheck
      "static_assert((offsetof(Layout, bytes) + ${offset}) % 4 == 0, \"BMP pixels of ${NAME} not 4-aligned\");\n")
endif()

string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Break the one long line every 32 bytes so compilers and editors cope.
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
set(leadMember "")
set(leadInit "")
if(lead GREATER 0)
  set(leadMember "    unsigned char lead[${lead}];\n")
  set(leadInit "{}, ")
endif()
file(WRITE "${OUTPUT}"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <cstddef>\n"
  "extern const unsigned char* const ${NAME};\n"
  "extern const size_t ${NAME}Size;\n"
  "namespace {\n"
  "struct alignas(16) Layout {\n${leadMember}    unsigned char bytes[${size}];\n};\n"
  "static_assert(alignof(Layout) >= 4);\n"
  "${pixelCheck}"
  "const Layout layout = {${leadInit}{\n${bytes}\n}};\n"
  "} // namespace\n"
  "const unsigned char* const ${NAME} = layout.bytes;\n"
  "const size_t ${NAME}Size = ${size};\n")
