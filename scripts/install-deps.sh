#!/bin/sh
# Installs the Debian packages that building, running and testing need
# (openbox: the window tests run with a window manager and without one;
# nasm and bcc make the DOS programs of the tests and the demo drive);
# with the argument "bench", also the XTest library the window benchmark
# moves the pointer with; with "deb", also what building the Debian package
# and checking it needs (make deb, and make test's package test); with "web",
# what the page build and its test need, and the page's zip library from
# npm as web/package-lock.json pins it (into web/node_modules).
# As root through apt-get, else through sudo, else prints the exact command.
set -e
PACKAGES="build-essential cmake pkg-config libsdl2-dev libgtest-dev libgmock-dev \
libbenchmark-dev libfreetype-dev zlib1g-dev nlohmann-json3-dev xfonts-terminus fonts-dejavu-core \
xvfb xauth sox time nasm bcc dosbox desktop-file-utils groff-base clang libclang-rt-14-dev \
openbox"
[ "${1:-}" = bench ] && PACKAGES="$PACKAGES libxtst-dev"
# With "web", the page build's compiler and the browser and node its test drives.
[ "${1:-}" = web ] && PACKAGES="$PACKAGES emscripten chromium nodejs"
[ "${1:-}" = deb ] && PACKAGES="$PACKAGES debhelper dpkg-dev fakeroot lintian appstream"

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done

# Installs the Debian packages named in $1 (blank-separated, each with a
# leading blank).
install_packages() {
    echo "Installing:$1"
    if [ "$(id -u)" = 0 ]; then
        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $1
    elif command -v sudo >/dev/null 2>&1; then
        sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $1
    else
        echo "Please run as root:"
        echo "  apt-get update && apt-get install -y$1"
        exit 1
    fi
}

# The page's npm packages, installed anew when the lock file changed.
# Debian's nodejs comes without npm (its package npm); a Node.js from
# elsewhere brings its own, and conflicts with Debian's.
page_packages() {
    [ "${1:-}" = web ] || return 0
    [ web/node_modules/.package-lock.json -nt web/package-lock.json ] && return 0
    command -v npm >/dev/null 2>&1 || install_packages " npm"
    if ! command -v npm >/dev/null 2>&1; then
        echo "The page needs npm (Debian's package npm, or the one that comes with Node.js)"
        exit 1
    fi
    echo "Installing the page's npm packages (web/package-lock.json)"
    npm ci --prefix web --ignore-scripts --no-audit --no-fund --loglevel=error
}

if [ -z "$missing" ]; then
    page_packages "${1:-}"
    exit 0
fi

install_packages "$missing"
page_packages "${1:-}"
