#!/usr/bin/env bash
# Builds a Release build in build/ and starts Ostrelle with the given arguments:
# no argument opens the window; -r in.jpg,out.jpg runs the batch mode.
set -euo pipefail
cd "$(dirname "$0")"
. cmake/setup.sh
ostrelle_install_packages

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTRELLE_BUILD_TESTS=OFF >/dev/null
cmake --build build --parallel "$(ostrelle_jobs)" --target Ostrelle sxtool
exec ./build/bin/Ostrelle "$@"
