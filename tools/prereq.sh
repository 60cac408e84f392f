# Sourced by the build scripts: stops with the Debian package to install when a tool
# or library that the build needs is missing.
need() {  # need TEST PACKAGE
  if ! eval "$1" >/dev/null 2>&1; then
    echo "missing: $2 (install it with: apt-get install $2)" >&2
    exit 1
  fi
}
need "command -v cmake" cmake
need "command -v ninja" ninja-build
need "command -v g++" g++
need "test -e /usr/include/ncursesw/curses.h -o -e /usr/include/ncurses.h" libncurses-dev
need "test -e /usr/include/gtest/gtest.h" libgtest-dev
