#!/usr/bin/env bash
# Builds the test build (AddressSanitizer and UndefinedBehaviorSanitizer) in build-test/
# and runs every test through ctest, under a virtual X display when there is none.
set -euo pipefail
cd "$(dirname "$0")"
. cmake/setup.sh
ostrelle_install_packages

ostrelle_configure_test_build >/dev/null
cmake --build build-test --parallel "$(ostrelle_jobs)"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# GUI tests share one virtual display, where a window another test process opens can take
# the keyboard focus from a test typing through its own window; a failing entry runs once
# more, so only a failure that repeats fails the run.
run_ctest() { ctest --test-dir build-test --output-on-failure --parallel "$(ostrelle_jobs)" --repeat until-pass:2 "$@"; }

# A private virtual display when there is none. Xvfb picks a free display number itself
# and reports it through -displayfd, so parallel runs never race for one, and the test
# result is ctest's own exit status (no wrapper whose clean-up can fail the run).
start_virtual_display() {
    local numfile
    numfile="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
    XVFB_PID=$!
    trap 'kill "$XVFB_PID" 2>/dev/null || true' EXIT

    for _ in $(seq 1 100); do
        if [ -s "$numfile" ]; then break; fi
        if ! kill -0 "$XVFB_PID" 2>/dev/null; then break; fi
        sleep 0.1
    done

    local num
    num="$(tr -dc '0-9' <"$numfile")"
    rm -f "$numfile"

    if [ -z "$num" ]; then
        echo "test.sh: could not start the virtual display (Xvfb)" >&2
        exit 1
    fi

    export DISPLAY=":$num"
}

if [ -z "${DISPLAY:-}" ]; then
    start_virtual_display
fi

run_ctest
