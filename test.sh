#!/usr/bin/env bash
# Builds the test build (AddressSanitizer and UndefinedBehaviorSanitizer) in build-test/
# and runs every test through ctest, under a virtual X display when there is none.
set -euo pipefail
cd "$(dirname "$0")"
. cmake/setup.sh
ostrelle_install_packages

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTRELLE_SANITIZE=ON -DOSTRELLE_BUILD_BENCH=ON >/dev/null
cmake --build build-test --parallel "$(ostrelle_jobs)"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

run_ctest() { ctest --test-dir build-test --output-on-failure --parallel "$(ostrelle_jobs)" "$@"; }

if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" bash -c "$(declare -f run_ctest ostrelle_jobs); run_ctest"
else
    run_ctest
fi
