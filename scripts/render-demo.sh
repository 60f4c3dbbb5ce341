#!/usr/bin/env bash
# Plenna - a stereo dual-filter audio effect.
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Renders a few seconds of noise through the installed ~/.clap/Plenna.clap with
# one of the factory patches, using the test host's command-line renderer, and
# prints where the WAV file went. Run after `cmake --install build --strip`.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${PLENNA_BUILD_DIR:-build}
plugin="$HOME/.clap/Plenna.clap"
host="$build_dir/tools/clap-host/plenna-clap-host"
patch=${PLENNA_DEMO_PATCH:-}
seconds=${PLENNA_DEMO_SECONDS:-4}
out_dir="$build_dir/demo"

if [ ! -f "$plugin" ]; then
  echo "render-demo: $plugin is missing; run 'cmake --install $build_dir --strip' first" >&2
  exit 1
fi
if [ ! -x "$host" ]; then
  echo "render-demo: the test host $host is missing; build the tree first" >&2
  exit 1
fi
if [ -z "$patch" ]; then
  # A sweeping patch shows the filters at work on plain noise.
  patch=$(find resources/factory_patches -name '*.plenx' -path '*Sweeps*' | LC_ALL=C sort | head -n 1)
  if [ -z "$patch" ]; then
    patch=$(find resources/factory_patches -name '*.plenx' | LC_ALL=C sort | head -n 1)
  fi
fi
if [ -z "$patch" ] || [ ! -f "$patch" ]; then
  echo "render-demo: no patch file to render with" >&2
  exit 1
fi

mkdir -p "$out_dir"
out="$out_dir/plenna-demo.wav"
"$host" --plugin "$plugin" --patch "$patch" --noise "$seconds" --out "$out" --rate 48000 --block 256
echo "Rendered ${seconds} s of noise through $plugin with $patch"
echo "Demo WAV: $(realpath "$out")"
