#!/usr/bin/env bash
# Registration<T> refuses at compile time a T that the factory could not make:
# one that is no btNodeType, or one without Q_OBJECT of its own. Compiles
# tests/bough/registration/registration.cpp once per case (syntax only) and
# checks that the well-declared case compiles and that every other case fails
# with its own message, not with some other error.
set -euo pipefail
: "${SOURCE_DIR:?}" "${BUILD_DIR:?}"
compiler=${CXX_COMPILER:-c++}
source=$SOURCE_DIR/tests/bough/registration/registration.cpp
qt_flags=$(pkg-config --cflags Qt6Core Qt6Xml) || { echo "pkg-config does not know Qt6Core"; exit 1; }
flags=(-std=c++17 -fPIC -fsyntax-only $qt_flags
       -I"$SOURCE_DIR/src/ostrel-bt-common" -I"$SOURCE_DIR/src/ostrel-bt-lib"
       -I"$BUILD_DIR/src/ostrel-bt-lib/include")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

compile() {
  local status=0
  "$compiler" "${flags[@]}" -DREGISTRATION_CASE="$1" "$source" >"$work/case$1.log" 2>&1 || status=$?
  echo "$status" >"$work/case$1.status"
}

# The cases are independent: compile them side by side.
for case in 0 1 2 3; do compile "$case" & done
wait

[ "$(cat "$work/case0.status")" = 0 ] || { echo "a well-declared node type was refused:"; cat "$work/case0.log"; exit 1; }

expect_refusal() {
  local case=$1 message=$2
  if [ "$(cat "$work/case$case.status")" = 0 ]; then
    echo "case $case compiled, but should have been refused with: $message"; exit 1
  fi
  grep -qF "$message" "$work/case$case.log" || {
    echo "case $case was refused, but not with: $message"; cat "$work/case$case.log"; exit 1
  }
  echo "case $case refused: $message"
}
expect_refusal 1 "Registration<T>: T must declare Q_OBJECT"
expect_refusal 2 "Registration<T>: T must derive from btNodeType"
expect_refusal 3 "Registration<T>: T must derive from btNodeType"
