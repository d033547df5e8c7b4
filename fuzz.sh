#!/usr/bin/env bash
# fuzz.sh TARGET SECONDS: builds the libFuzzer target fuzz_TARGET with clang (with
# AddressSanitizer and UndefinedBehaviorSanitizer) in build-fuzz/ and runs it for the
# given seconds, starting from the regression corpus tests/data/corpus/TARGET/.
# New inputs the fuzzer finds go to build-fuzz/corpus/TARGET/; a crash leaves its
# reproducer in build-fuzz/crashes/. Copy reproducers into tests/data/corpus/TARGET/
# once the fault is mended, so the test suite keeps checking them.
# TARGET "list" prints the targets. Not part of CI.
set -euo pipefail
cd "$(dirname "$0")"

TARGETS="exif jpeg png gif tiff jra propset-stream propset-xml plist archive datafile xml-text settings preset-preview stroke json-events ellipse shading palette crash-dump preset project"

if [ "${1:-}" = "list" ]; then
    echo "$TARGETS"
    exit 0
fi

if [ $# -ne 2 ] || ! [[ " $TARGETS " == *" $1 "* ]] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
    echo "usage: ./fuzz.sh TARGET SECONDS   (TARGET one of: $TARGETS)" >&2
    exit 2
fi

TARGET="$1"
SECS="$2"

. cmake/setup.sh
OSTRELLE_PACKAGES="$OSTRELLE_PACKAGES clang"
ostrelle_install_packages

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
    -DOSTRELLE_SANITIZE=ON -DOSTRELLE_FUZZ=ON -DOSTRELLE_BUILD_TESTS=OFF -DOSTRELLE_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --parallel "${FUZZ_JOBS:-$(ostrelle_jobs)}" --target "fuzz_$TARGET"

mkdir -p "build-fuzz/corpus/$TARGET" build-fuzz/crashes
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# Memory is bounded below the libFuzzer default so a reader that allocates far more
# than a file can back counts as a finding; a single input may take 10 s at most.
exec "build-fuzz/bin/fuzz_$TARGET" "build-fuzz/corpus/$TARGET" "tests/data/corpus/$TARGET" \
    -max_total_time="$SECS" -timeout=10 -rss_limit_mb=2560 -malloc_limit_mb=1280 -max_len=65536 \
    -artifact_prefix="build-fuzz/crashes/$TARGET-" -print_final_stats=1
