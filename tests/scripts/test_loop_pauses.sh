#!/usr/bin/env bash
# A deterministic run of a guard whose parallel node runs two loops: one
# knocks at the walls around its start cell (every move refused), the other
# walks down and back. A pass of the knocking loop that set nothing going
# pauses one step time, whatever its sibling's moves do: about one pass a
# step. (When the pause was counted over the whole figure, the walking
# sibling's moves cancelled it, and the knocking loop ran four times as
# often as the guard stepped.)
set -uo pipefail
: "${SOURCE_DIR:?}" "${CHASE_BIN:?}"
work=$(mktemp -d "${TMPDIR:-/tmp}/test-loop-pauses.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
{
  echo '<?xml version="1.0" encoding="UTF-8"?><data name="loops">'
  sed -n '/<nodetypes>/,/<\/nodetypes>/p' "$SOURCE_DIR/test.osbt.xml"
  cat <<'XML'
<behaviortrees>
<behaviortree uid="7" name="guard"><node nodetype="btParallelNode" name="both">
  <node nodetype="btLoopNode" name="knock"><property name="repeat" value="-1"/><node nodetype="goUpNode" name="up"/><node nodetype="goLeftNode" name="left"/></node>
  <node nodetype="btLoopNode" name="walk"><property name="repeat" value="-1"/><node nodetype="goDownNode" name="down"/><node nodetype="goUpNode" name="back"/></node>
</node></behaviortree>
<behaviortree uid="10" name="player"><node nodetype="btLoopNode" name="stay"><property name="repeat" value="-1"/><node nodetype="goUpNode" name="wait"/></node></behaviortree>
</behaviortrees></data>
XML
} >test.osbt.xml
steps=30
if ! timeout 120 "$CHASE_BIN" --headless --quiet --no-screenshots --games 1 --max-steps $steps --speed max \
    --seed 1 --out run >out.txt 2>&1; then
  echo "FAIL: the run did not complete" >&2
  cat out.txt >&2
  exit 1
fi
python3 - "$steps" <<'PY'
import json, sys
steps = int(sys.argv[1])
summary = json.load(open("run/summary.json"))
guard = next(tree for tree in summary["trees"] if tree["tree"] == 7)
runs = {node["name"]: node["runs"] for node in guard["nodes"]}
# Every left is refused (a wall), so each pass of the loop ends at it.
if runs["left"] > 2 * steps:
    sys.exit(f"FAIL: the knocking loop made {runs['left']} passes in {steps} guard steps")
print(f"ok: the knocking loop made {runs['left']} passes in {steps} guard steps")
PY
