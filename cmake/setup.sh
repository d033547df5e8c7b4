# Shared set-up of run.sh and test.sh: installs the Debian packages the project needs.
# Sourced, not run.

OSTRELLE_PACKAGES="build-essential cmake ninja-build pkg-config ccache patch \
 juce-modules-source libtiff-dev libsqlite3-dev libjpeg-dev libjpeg-turbo-progs libpng-dev libdeflate-dev zlib1g-dev \
 libcurl4-openssl-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxinerama-dev \
 libxrandr-dev libxcursor-dev libxcomposite-dev libasound2-dev \
 cimg-dev libpotrace-dev libimagequant-dev libgtest-dev libbenchmark-dev libexpat1-dev libgif-dev \
 xvfb xauth fonts-dejavu-core fonts-urw-base35"

ostrelle_install_packages()
{
    local missing=""
    for p in $OSTRELLE_PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0

    if [ "$(id -u)" = "0" ]; then
        echo "Installing Debian packages:$missing"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq || return 1
        apt-get install -y -qq --no-install-recommends $missing || return 1
    else
        echo "Missing Debian packages. Run:"
        echo "  sudo apt-get install --no-install-recommends$missing"
        return 1
    fi
}

ostrelle_jobs()
{
    # OSTRELLE_JOBS caps the parallelism where several builds share one machine.
    if [ -n "${OSTRELLE_JOBS:-}" ]; then echo "$OSTRELLE_JOBS"; return; fi
    nproc 2>/dev/null || echo 2
}

ostrelle_configure_test_build()
{
    # The sanitizer test build that test.sh (and tools/ci-budget.sh) builds and runs.
    cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTRELLE_SANITIZE=ON -DOSTRELLE_BUILD_BENCH=OFF "$@"
}
