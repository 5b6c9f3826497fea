#!/usr/bin/env bash
# Installs bough from the build in $BUILD_DIR into a temporary prefix, checks
# what was installed, then configures, builds and runs tests/consumer against
# that prefix alone: a project that only says find_package(bough).
set -euo pipefail
: "${SOURCE_DIR:?}" "${BUILD_DIR:?}"
cmake=${CMAKE_COMMAND:-cmake}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

"$cmake" --install "$BUILD_DIR" --prefix "$prefix" --component bough >/dev/null

library=$(find "$prefix" -name 'libbough.so' | head -n 1)
[ -n "$library" ] || { echo "libbough.so was not installed"; exit 1; }
for header in btglobal.h btnodetype.h btnode.h btcharacter.h btfactory.h btbrain.h \
              btselectornode.h btsequencenode.h btnodestatistics.h bttreeshape.h btdotexport.h \
              bough_export.h; do
  [ -f "$prefix/include/bough/$header" ] || { echo "header $header was not installed"; exit 1; }
done
if [ -e "$prefix/include/bough/btdocumentreading.h" ]; then
  echo "an internal header was installed"; exit 1
fi
config=$(find "$prefix" -name 'boughConfig.cmake' | head -n 1)
[ -n "$config" ] || { echo "boughConfig.cmake was not installed"; exit 1; }
grep -q 'find_dependency(Qt6' "$config" || { echo "boughConfig.cmake does not find Qt6"; exit 1; }
if find "$prefix" -name 'chase' | grep -q .; then
  echo "the game was installed with the library component"; exit 1
fi

# A sanitized library needs a sanitized program.
flags=""
case "${BOUGH_SANITIZE:-}" in
  address) flags="-fsanitize=address,undefined" ;;
  thread) flags="-fsanitize=thread" ;;
esac
generator=()
if command -v ninja >/dev/null; then generator=(-G Ninja); fi
compiler=()
if [ -n "${CXX_COMPILER:-}" ]; then compiler=(-DCMAKE_CXX_COMPILER="$CXX_COMPILER"); fi

"$cmake" -S "$SOURCE_DIR/tests/consumer" -B "$work/build" "${generator[@]}" "${compiler[@]}" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >"$work/configure.log" \
  || { cat "$work/configure.log"; exit 1; }
found=$(sed -n 's/^bough_DIR:PATH=//p' "$work/build/CMakeCache.txt")
case "$found" in
  "$prefix"/*) ;;
  *) echo "the consumer found bough in $found, not in the install"; exit 1 ;;
esac
"$cmake" --build "$work/build" >"$work/build.log" || { cat "$work/build.log"; exit 1; }

loaded=$(ldd "$work/build/bough_consumer" | sed -n 's/.*libbough\.so[^ ]* => \([^ ]*\).*/\1/p')
case "$loaded" in
  "$prefix"/*) ;;
  *) echo "the consumer loads libbough from ${loaded:-nowhere}, not from the install"; exit 1 ;;
esac

output=$("$work/build/bough_consumer")
echo "$output"
[ "$output" = "bough consumer: runs true false false, counted yes, exported yes" ]
