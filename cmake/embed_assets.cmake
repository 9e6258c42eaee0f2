# Writes a C++ source that holds every file of the assets folder as a byte array.
# Called with -DASSETS_DIR=... -DOUTPUT=... ; FILES is a ;-separated list relative to ASSETS_DIR.
cmake_minimum_required(VERSION 3.20)

string(REPLACE "|" ";" FILES "${FILES}")
set(body "")
set(table "")
set(index 0)
foreach(relative IN LISTS FILES)
    file(READ "${ASSETS_DIR}/${relative}" hex HEX)
    string(LENGTH "${hex}" hex_length)
    math(EXPR size "${hex_length} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
    string(APPEND body "alignas(8) const unsigned char File${index}[] = {\n${bytes}0};\n")
    string(APPEND table "    {\"${relative}\", File${index}, ${size}},\n")
    math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUTPUT}.new"
"// Generated from assets/ by cmake/embed_assets.cmake; do not edit.
#include \"draw/embedded_assets.h\"

namespace mapedit {
namespace {
${body}
const TEmbeddedFile Files[] = {
${table}};
} // namespace

std::span<const TEmbeddedFile> EmbeddedAssets() {
    return Files;
}
} // namespace mapedit
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
