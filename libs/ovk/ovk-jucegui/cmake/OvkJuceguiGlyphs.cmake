# Plenna - a stereo dual-filter audio effect.
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Compiles the glyph SVGs under res/glyphs into a target as one generated
# source: every file becomes a byte array listed under its path
# "res/glyphs/<file>". Adding or editing a glyph re-runs the configure step,
# which rewrites the source only when a glyph changed.
set(OVK_JUCEGUI_ROOT "${CMAKE_CURRENT_LIST_DIR}/..")

function(ovk_jucegui_embed_glyphs target)
  get_filename_component(root "${OVK_JUCEGUI_ROOT}" ABSOLUTE)
  file(GLOB glyphs CONFIGURE_DEPENDS RELATIVE "${root}" "${root}/res/glyphs/*.svg")
  list(SORT glyphs)
  list(TRANSFORM glyphs PREPEND "${root}/" OUTPUT_VARIABLE glyphFiles)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${glyphFiles})

  set(arrays "")
  set(entries "")
  set(index 0)
  foreach(glyph IN LISTS glyphs)
    file(READ "${root}/${glyph}" hex HEX)
    file(SIZE "${root}/${glyph}" size)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND arrays "const unsigned char glyph${index}[] = {${bytes}0};\n")
    string(APPEND entries "    {\"${glyph}\", {reinterpret_cast<const char *>(glyph${index}), ${size}}},\n")
    math(EXPR index "${index} + 1")
  endforeach()

  set(generated "${CMAKE_CURRENT_BINARY_DIR}/ovk-jucegui-glyph-files.cpp")
  file(CONFIGURE OUTPUT "${generated}" @ONLY CONTENT [[
/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// Generated from res/glyphs by cmake/OvkJuceguiGlyphs.cmake.
#include "ovk/jucegui/components/GlyphFiles.h"

namespace ovk::jucegui::components::glyph_files
{
namespace
{
@arrays@} // namespace

const File files[] = {
@entries@};
const size_t fileCount = sizeof(files) / sizeof(files[0]);
} // namespace ovk::jucegui::components::glyph_files
]])
  target_sources(${target} PRIVATE "${generated}")
endfunction()
