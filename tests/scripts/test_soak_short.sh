#!/usr/bin/env bash
# The short soak run: the real program plays the repository's document
# unattended for a few minutes, then is asked to close (scripts/soak.sh
# says what is checked). SOAK_SECONDS sets the length (default 150).
set -euo pipefail
: "${SOURCE_DIR:?}" "${CHASE_BIN:?the chase program is not built}"
exec bash "$SOURCE_DIR/scripts/soak.sh" "${SOAK_SECONDS:-150}"
