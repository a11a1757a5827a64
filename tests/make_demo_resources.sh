#!/bin/sh
# make_demo --resources writes the background tile and the panel background
# into a folder of the user's own, keeping a file that is there already in
# any case of its name.
set -u
MAKE_DEMO="$1"
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
printf 'mine' > "$SCRATCH/MENU.SPR"
"$MAKE_DEMO" --resources "$SCRATCH" 2>"$SCRATCH/err" || fail "exit $? ($(cat "$SCRATCH/err"))"
[ "$(cat "$SCRATCH/MENU.SPR")" = mine ] || fail "MENU.SPR was replaced"
[ ! -e "$SCRATCH/menu.spr" ] || fail "a second menu.spr was written beside MENU.SPR"
grep -q "MENU.SPR is there already" "$SCRATCH/err" || fail "no word of the kept file: $(cat "$SCRATCH/err")"
# 32 x 32 raw: a 4-byte size and 1024 words.
[ "$(stat -c %s "$SCRATCH/init_spr.spr")" = 2052 ] || fail "init_spr.spr is not a 32 x 32 raw sprite"
ls "$SCRATCH" | grep -q '^0.pcx$' && fail "pictures written with --resources"
echo PASS
