#!/usr/bin/env bash
# Installs the dependencies, builds Plenna, installs the plug-ins for the current
# user (~/.clap/Plenna.clap and ~/.vst3/Plenna.vst3) and renders a short demo
# through the installed CLAP plug-in.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
# Installed without their debug information; the build tree keeps it for debugging.
cmake --install build --strip
if [ -x scripts/render-demo.sh ]; then
  scripts/render-demo.sh
fi
