#!/usr/bin/env bash
# The batch's table over photographs: `Ostrelle -r` against a bare decode and encode of
# the same file (`djpeg | cjpeg -quality 85 -dct float -optimize`, the floor: the encoder
# and settings the saves use), per photograph and style.
#
#   tools/batch-photos.sh make PHOTO.jpg FOLDER
#       From one camera photograph (best about 18 megapixels): FOLDER/p18-q100.jpg
#       (progressive, quality 100), FOLDER/b18-q95.jpg (baseline, quality 95) and
#       baseline quality-95 copies scaled by eighths to about 3, 5, 12, 24 and 48
#       megapixels (FOLDER/bNN-q95.jpg). Needs djpeg and cjpeg (libjpeg-turbo-progs).
#
#   tools/batch-photos.sh table FOLDER [RUNS] [CPUS]
#       For every JPEG in FOLDER, RUNS pairs (default 11) of the floor and the batch,
#       alternating, for each style (seeds 3000009 Patinelle, 55555 Antique, 31337
#       Faded, each with a border), every batch run with a fresh empty HOME; both
#       commands pinned to CPUS (taskset list, default 0-5). Prints a Markdown table of
#       the medians: the floor's wall seconds and each style's wall seconds and ratio.
#       Uses build/bin/Ostrelle (a Release build: ./run.sh builds it), or the program
#       OSTRELLE_APP names (another build, with its Ostrelle.bin beside it).
#
# Quote medians, and the load (printed before and after): the machine's speed drifts,
# which is why the two commands alternate.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"

need() { command -v "$1" >/dev/null || { echo "batch-photos: $1 is missing (apt-get install libjpeg-turbo-progs)" >&2; exit 1; }; }

megapixels() {
    # width x height from the header of djpeg's output
    # (the decoder is cut off once the header is read)
    (djpeg -pnm "$1" 2>/dev/null || true) | head -c 32 | tr '\n' ' ' | awk '{ printf "%.1f", $2 * $3 / 1e6 }'
}

make_set() {
    local photo="$1" folder="$2"
    need djpeg; need cjpeg
    mkdir -p "$folder"
    djpeg "$photo" | cjpeg -quality 100 -progressive > "$folder/p18-q100.jpg"
    djpeg "$photo" | cjpeg -quality 95 > "$folder/b18-q95.jpg"

    local source
    source=$(megapixels "$photo")

    for target in 3 5 12 24 48; do
        # the eighth (1/8 to 16/8) whose area comes nearest the target
        local m
        m=$(awk -v s="$source" -v t="$target" 'BEGIN { m = int (8 * sqrt (t / s) + 0.5); if (m < 1) m = 1; if (m > 16) m = 16; print m }')
        djpeg -scale "$m/8" "$photo" | cjpeg -quality 95 > "$folder/b$(printf %02d "$target")-q95.jpg"
    done

    ls -l "$folder"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}

table() {
    local folder="$1" runs="${2:-11}" cpus="${3:-0-5}"
    local app="${OSTRELLE_APP:-$root/build/bin/Ostrelle}"
    need djpeg; need cjpeg; need taskset
    [ -x "$app" ] || { echo "batch-photos: build $app first (./run.sh)" >&2; exit 1; }

    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT

    echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); cpus: $cpus; pairs: $runs"
    echo
    echo "| photograph | MP | MB | floor s | Patinelle s (x) | Antique s (x) | Faded s (x) |"
    echo "| --- | --- | --- | --- | --- | --- | --- |"

    for photo in "$folder"/*.jpg; do
        local styles="" floorAll=""

        for seed in 3000009 55555 31337; do
            : > "$scratch/floor"; : > "$scratch/app"; : > "$scratch/ratio"

            for ((i = 0; i < runs; i++)); do
                local f a home
                f=$(seconds taskset -c "$cpus" sh -c "djpeg '$photo' | cjpeg -quality 85 -dct float -optimize > '$scratch/floor.jpg'")
                home=$(mktemp -d "$scratch/home.XXXXXX")
                a=$(seconds env HOME="$home" OSTRELLE_BATCH_SEED="$seed" taskset -c "$cpus" "$app" -r "$photo,$scratch/out.jpg")
                rm -rf "$home" "$scratch"/out*.jpg
                echo "$f" >> "$scratch/floor"; echo "$a" >> "$scratch/app"
                awk -v a="$a" -v f="$f" 'BEGIN { printf "%.4f\n", a / f }' >> "$scratch/ratio"
            done

            floorAll="$floorAll $(median < "$scratch/floor")"
            styles="$styles | $(median < "$scratch/app") ($(printf %.2f "$(median < "$scratch/ratio")")x)"
        done

        local floor
        floor=$(echo "$floorAll" | tr ' ' '\n' | grep . | median)
        echo "| $(basename "$photo") | $(megapixels "$photo") | $(du -m "$photo" | cut -f1) | $floor$styles |"
    done

    echo
    echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
}

case "${1:-}" in
    make)  [ $# -eq 3 ] || { echo "usage: $0 make PHOTO.jpg FOLDER" >&2; exit 2; }; make_set "$2" "$3" ;;
    table) [ $# -ge 2 ] || { echo "usage: $0 table FOLDER [RUNS] [CPUS]" >&2; exit 2; }; table "$2" "${3:-11}" "${4:-0-5}" ;;
    *)     sed -n '2,20p' "$0"; exit 2 ;;
esac
