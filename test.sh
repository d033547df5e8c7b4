#!/usr/bin/env bash
# Builds the test build (AddressSanitizer and UndefinedBehaviorSanitizer) in build-test/
# and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")"
. cmake/setup.sh
ostrelle_install_packages

ostrelle_configure_test_build >/dev/null
cmake --build build-test --parallel "$(ostrelle_jobs)"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# Each test entry runs once, on a virtual display of its own (ctest starts it through
# tests/common/run-on-own-display.sh) and with the tests' fixed font set: a failure
# fails the run. OSTRELLE_CTEST_ARGS adds ctest options, e.g. "--repeat until-fail:10".
ctest --test-dir build-test --output-on-failure --parallel "$(ostrelle_jobs)" ${OSTRELLE_CTEST_ARGS:-}
