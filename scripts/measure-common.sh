# Shared by the measure scripts (sourced, with $root set to the repository).

# The program to measure, as an absolute path in $bin: $CHASE_BIN, else
# the build's; exits with 2 when there is none.
find_chase() {
    bin=${CHASE_BIN:-$root/build/src/Game/chase}
    case $bin in /*) ;; *) bin=$PWD/$bin ;; esac
    if [ ! -x "$bin" ]; then
        echo "measure: no program at $bin (build it, or set CHASE_BIN)" >&2
        exit 2
    fi
}

# A top-level number of summary.json FILE, which the program writes one
# member to a line: summary_number FILE NAME.
summary_number() {
    sed -n "s/^    \"$2\": \([0-9.e+-]*\),\{0,1\}\$/\1/p" "$1"
}
