# Shared set-up of ./run and ./test: installs the Debian packages the build needs when they are
# missing, then configures and builds the given build folder. Sourced, not run.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PACKAGES=(cmake g++ make pkg-config libsdl2-dev libsdl2-image-dev libimgui-dev libgtest-dev libgmock-dev libomp-dev libpng-dev libmpfr-dev)

# Installs the packages of PACKAGES that are missing. The package manager's output goes to a log
# file, shown only when the installation fails.
install_missing_packages() {
    local missing=()
    for package in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    local log="${TMPDIR:-/tmp}/orbisca-packages.log"
    echo "Installing missing Debian packages: ${missing[*]} (details in $log)"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    if ! { $sudo apt-get update -q && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"; } \
        > "$log" 2>&1; then
        cat "$log"
        echo "Installing the packages failed; the output is above and in $log." >&2
        return 1
    fi
}

# build_tree <folder> [cmake options...]: configures a Release build in the folder and builds
# every target, or only those named in the array BUILD_TARGETS when it is set.
build_tree() {
    local folder="$1"
    shift
    echo "Building in $folder"
    cmake -S "$ROOT" -B "$folder" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    local targets=()
    [ -z "${BUILD_TARGETS+x}" ] || targets=(--target "${BUILD_TARGETS[@]}")
    cmake --build "$folder" -j "$(nproc)" "${targets[@]}"
}
