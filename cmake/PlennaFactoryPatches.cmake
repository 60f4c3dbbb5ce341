# Plenna - a stereo dual-filter audio effect.
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Builds the factory patches under resources/factory_patches into a target as
# one generated source: every file becomes a byte array, listed under its
# resource name "resources/factory_patches/<category>/<file>". The source is
# rewritten only when a patch changes, and adding or editing a patch
# re-runs the configure step.
function(plenna_embed_factory_patches target)
  set(root "${PROJECT_SOURCE_DIR}/resources/factory_patches")
  file(GLOB_RECURSE patches CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}" "${root}/*")
  list(SORT patches)
  list(TRANSFORM patches PREPEND "${PROJECT_SOURCE_DIR}/" OUTPUT_VARIABLE patchFiles)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patchFiles})

  set(arrays "")
  set(entries "")
  set(index 0)
  foreach(patch IN LISTS patches)
    file(READ "${PROJECT_SOURCE_DIR}/${patch}" hex HEX)
    file(SIZE "${PROJECT_SOURCE_DIR}/${patch}" size)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND arrays "const unsigned char patch${index}[] = {${bytes}0};\n")
    string(APPEND entries "    {\"${patch}\", {reinterpret_cast<const char *>(patch${index}), ${size}}},\n")
    math(EXPR index "${index} + 1")
  endforeach()

  set(generated "${CMAKE_CURRENT_BINARY_DIR}/factory-patches-data.cpp")
  file(CONFIGURE OUTPUT "${generated}" @ONLY CONTENT [[
/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// Generated from resources/factory_patches by cmake/PlennaFactoryPatches.cmake.
#include "presets/factory-patches.h"

namespace quorvel::plenna::presets::factory
{
namespace
{
@arrays@} // namespace

const Resource resources[] = {
@entries@};
const size_t resourceCount = sizeof(resources) / sizeof(resources[0]);
} // namespace quorvel::plenna::presets::factory
]])
  target_sources(${target} PRIVATE "${generated}")
endfunction()
