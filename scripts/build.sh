#!/usr/bin/env bash
# Configures and builds one flavour: build.sh DIR [SANITIZER] [extra cmake args].
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
sanitize=${1:-}; [ $# -gt 0 ] && shift
cmake -S "$root" -B "$root/$dir" -G Ninja -DBOUGH_SANITIZE="$sanitize" "$@" >/dev/null
cmake --build "$root/$dir" -j"$(nproc)"
