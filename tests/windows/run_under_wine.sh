#!/bin/bash
# Runs a Windows test program (GoogleTest) under wine64 in a prefix of its
# own; its exit code is the test's. Skipped when the Windows build or Wine
# is missing (script/build-windows makes the one, script/bootstrap
# installs the other).
set -u
PROGRAM="$1"
shift
. "$(dirname "$0")/wine_lib.sh"
require_wine
if [ ! -f "$PROGRAM" ]; then
    echo "SKIP: $PROGRAM is not built (script/build-windows builds it)"
    exit 77
fi
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
make_wine_prefix "$SCRATCH/prefix" || { echo "FAIL: no Wine prefix"; exit 1; }
# The tests make their scratch folders under the Windows temporary folder.
export TMP='Z:'"${SCRATCH//\//\\}" TEMP='Z:'"${SCRATCH//\//\\}"
DISPLAY= "$WINE64" "$PROGRAM" "$@"
