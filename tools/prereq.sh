# shellcheck shell=bash
# Sourced by the build scripts: stops with the Debian package to install when a tool
# or library that the build needs is missing.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  echo "Usage: . tools/prereq.sh   (sourced by tools/test.sh, tools/example.sh, tools/package.sh)"
  echo
  echo "Checks the tools and libraries that the build needs and names the Debian package"
  echo "of a missing one; the package tools it installs with apt-get when run as root."
  [ "${1:-}" = --help ] || [ "${1:-}" = -h ]
  exit
fi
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
# The package build (prereq_for=package) builds no tests.
if [ "${prereq_for:-}" != package ]; then
  need "test -e /usr/include/gtest/gtest.h" libgtest-dev
fi

# want TEST PACKAGE: true when the tool is there. Run as root, a missing package is first
# installed with apt-get; otherwise, or when that fails, the package is named and the
# answer is false.
want() {
  if eval "$1" >/dev/null 2>&1; then return 0; fi
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "installing $2 ..." >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -qq "$2" >/dev/null 2>&1 ||
      { apt-get update -qq >/dev/null 2>&1 && apt-get install -y -qq "$2" >/dev/null 2>&1; } ||
      true
    if eval "$1" >/dev/null 2>&1; then return 0; fi
  fi
  echo "missing: $2 (install it with: apt-get install $2)" >&2
  return 1
}

# The Debian package needs dpkg-shlibdeps and dpkg-deb (dpkg-dev); its checks use mandoc
# for the manual pages and lintian for the package, each skipped when it is missing
# (have_mandoc, have_lintian).
# shellcheck disable=SC2034  # the flags are read by the scripts that source this file
packaging_prereq() {
  want "command -v dpkg-shlibdeps" dpkg-dev || exit 1
  want "command -v file" file || exit 1  # CPack finds the programs to pass to dpkg-shlibdeps with it
  want "command -v cpack" cmake || exit 1
  have_mandoc=0 have_lintian=0
  if want "command -v mandoc" mandoc; then have_mandoc=1; fi
  if want "command -v lintian" lintian; then have_lintian=1; fi
}
