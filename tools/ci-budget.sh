#!/usr/bin/env bash
# The CI budget on this machine: a fresh clone of the committed HEAD, built cold (no
# compiler cache) and tested exactly as ./test.sh does, pinned to two cores, so a change
# that adds minutes shows before CI runs out of its 90.
#
#   tools/ci-budget.sh [--cpus LIST] [--keep] [--no-tests] [--flake-runs N [--flake-jobs J]]
#
#   --cpus LIST     the cores to pin to (taskset syntax); default: the machine's last two
#   --keep          keep the clone (its build-test/.ninja_log holds every step's time)
#   --no-tests      build only
#   --flake-runs N  after the timed run, the whole suite again with every entry run up
#                   to N times (ctest --repeat until-fail:N), for flake hunting
#   --flake-jobs J  the test entries those runs keep going side by side (default: twice
#                   the pinned cores, so the machine is loaded)
#
# Prints `key: value` lines: the machine, the load before and after, the cold build's and
# the tests' minutes, the slowest build steps and test entries, and with --flake-runs the
# repeated runs' minutes and result. A developer's check, not a gate: it fails only when
# the build or a test fails.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cpus=""
keep=0
tests=1
flake_runs=0
flake_jobs=""
while [ $# -gt 0 ]; do
    case "$1" in
        --cpus) cpus="$2"; shift 2 ;;
        --keep) keep=1; shift ;;
        --no-tests) tests=0; shift ;;
        --flake-runs) flake_runs="$2"; shift 2 ;;
        --flake-jobs) flake_jobs="$2"; shift 2 ;;
        *) echo "ci-budget: unknown argument '$1'" >&2; exit 2 ;;
    esac
done

if [ -z "$cpus" ]; then
    n="$(nproc)"
    if [ "$n" -ge 2 ]; then cpus="$((n - 2)),$((n - 1))"; else cpus="0"; fi
fi
pinned=$(( $(echo "$cpus" | tr ',' '\n' | wc -l) ))
if [ -z "$flake_jobs" ]; then flake_jobs=$((pinned * 2)); fi

work="$(mktemp -d "${TMPDIR:-/tmp}/ostrelle-ci-budget.XXXXXX")"
cleanup() { if [ "$keep" = 0 ]; then rm -rf "$work"; fi; }
trap cleanup EXIT

git clone -q --no-local "$root" "$work/src"
cd "$work/src"
. cmake/setup.sh
ostrelle_install_packages

# Cold: no compiler cache at all, and two jobs on the two pinned cores.
export CCACHE_DISABLE=1
export OSTRELLE_JOBS="$pinned"
pin() { taskset -c "$cpus" "$@"; }
now() { date +%s.%N; }
minutes() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b - a) / 60 }'; }

echo "commit: $(git rev-parse --short HEAD)"
echo "machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo)"
echo "pinned-cpus: $cpus"
echo "load-before: $(cut -d' ' -f1-3 /proc/loadavg)"

t0="$(now)"
pin bash -c '. cmake/setup.sh && ostrelle_configure_test_build >/dev/null && cmake --build build-test --parallel "$(ostrelle_jobs)"' >"$work/build.log" 2>&1 \
    || { tail -40 "$work/build.log"; echo "ci-budget: the build failed (log: $work/build.log)" >&2; keep=1; exit 1; }
t1="$(now)"
echo "build-minutes: $(minutes "$t0" "$t1")"
echo "build-steps: $(($(wc -l <build-test/.ninja_log) - 1))"

# The slowest steps, as ninja timed them.
awk 'NR > 1 { printf "%.1f %s\n", ($2 - $1) / 1000, $4 }' build-test/.ninja_log | sort -rn | sed -n "1,8p" \
    | while read -r s f; do echo "slow-step: ${s}s $f"; done

status=0
if [ "$tests" = 1 ]; then
    # test.sh again: the build is up to date, so this is its test run (and its own display).
    t2="$(now)"
    pin ./test.sh >"$work/test.log" 2>&1 || status=$?
    t3="$(now)"
    echo "test-minutes: $(minutes "$t2" "$t3")"
    grep -E "tests passed|tests failed" "$work/test.log" | sed 's/^/tests: /' || true
    grep -E "^ *[0-9]+/[0-9]+ Test +#" "$work/test.log" \
        | sed -E 's/.*Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/' | sort -rn | sed -n "1,8p" \
        | while read -r s t; do echo "slow-test: ${s}s $t"; done
    echo "total-minutes: $(minutes "$t0" "$t3")"
    if [ "$status" != 0 ]; then
        tail -60 "$work/test.log"
        keep=1
    fi

    if [ "$flake_runs" -gt 0 ] && [ "$status" = 0 ]; then
        # Every entry up to N times, stopping at its first failure, with more entries
        # side by side than cores: a test that fails now and then shows here.
        t4="$(now)"
        flake_status=0
        OSTRELLE_JOBS="$flake_jobs" OSTRELLE_CTEST_ARGS="--repeat until-fail:$flake_runs" \
            pin ./test.sh >"$work/flake.log" 2>&1 || flake_status=$?
        t5="$(now)"
        echo "flake-runs: $flake_runs, $flake_jobs entries side by side"
        echo "flake-minutes: $(minutes "$t4" "$t5")"
        grep -E "tests passed|tests failed" "$work/flake.log" | sed 's/^/flake-tests: /' || true
        grep -E "^ *[0-9]+ - .*\((Failed|Timeout|Subprocess|SEGFAULT|Exception)" "$work/flake.log" | sed 's/^ */flake-failed: /' || true
        if [ "$flake_status" != 0 ]; then
            status="$flake_status"
            keep=1
        fi
    fi
fi

echo "load-after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "ci-limit-minutes: 90"
if [ "$keep" = 1 ]; then echo "kept: $work/src"; fi
exit "$status"
