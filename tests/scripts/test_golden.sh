#!/usr/bin/env bash
# The seeded lockstep runs of tests/data/golden, played again: any change to
# what the games do shows here, and is accepted on purpose by regenerating
# the files (the command is in scripts/golden-runs.sh).
set -uo pipefail
: "${SOURCE_DIR:?}" "${CHASE_BIN:?}"
work=$(mktemp -d "${TMPDIR:-/tmp}/test-golden.XXXXXX")
trap 'rm -rf "$work"' EXIT
if ! bash "$SOURCE_DIR/scripts/golden-runs.sh" "$work" 20 1 2; then
  echo "FAIL: the golden runs did not complete" >&2
  exit 1
fi
if diff -r "$SOURCE_DIR/tests/data/golden" "$work" >"$work.diff"; then
  echo "ok: seeds 1 and 2 play the golden games"
  rm -f "$work.diff"
  exit 0
fi
echo "FAIL: the games differ from tests/data/golden:" >&2
head -n 40 "$work.diff" >&2
rm -f "$work.diff"
exit 1
