#!/usr/bin/env bash
# Finds names at file scope that two sources of one unity-built target share, before a
# shift of the batches (a file added) puts them into one translation unit: every target's
# batches are compiled as a single unit, syntax only.
#
#   tools/unity-check.sh [BUILD_DIR]     (default build-test; configure it first)
#
# Prints `target: N files` and the compiler's errors; exits non-zero when there are any.
# A clash is mended by a more specific name, or the file sets SKIP_UNITY_BUILD_INCLUSION.
set -uo pipefail
cd "${1:-build-test}" || exit 2
status=0
for dir in $(find . -path '*/CMakeFiles/*.dir/Unity' -type d | sort); do
    target_dir="$(dirname "$dir")"
    first="$(ls "$dir"/unity_*_cxx.cxx 2>/dev/null | head -1)"
    [ -n "$first" ] || continue
    object="${target_dir#./}/Unity/$(basename "$first").o"
    command="$(ninja -t commands "$object" | tail -1 \
        | sed -E -e 's#^.* (/[^ ]*(c\+\+|g\+\+|clang\+\+)) #\1 #' -e 's# -MD -MT [^ ]* -MF [^ ]*##' -e 's# -o [^ ]*##' -e 's# -c [^ ]*##')"
    whole="$(mktemp --suffix=.cxx)"
    cat "$dir"/unity_*_cxx.cxx >"$whole"
    echo "$(basename "$target_dir" .dir): $(grep -c '#include' "$whole") files"
    if ! errors="$($command -fsyntax-only -c "$whole" 2>&1 | grep 'error:' | sort -u)"; then :; fi
    if [ -n "$errors" ]; then
        echo "$errors"
        status=1
    fi
    rm -f "$whole"
done
exit "$status"
