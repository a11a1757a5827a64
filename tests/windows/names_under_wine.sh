#!/bin/bash
# Names as a Windows user types them, under Wine: Korean and accented
# file and folder names, as arguments and as the working folder, and a
# path longer than MAX_PATH, in sprtool.exe, sprcut.exe and make_demo.exe
# (found beside sprtool.exe), and folders typed with '\'. Each file
# written must carry the name as typed and the bytes the Linux sprtool
# writes; each message must show the name as typed, parts joined by '\',
# both redirected (UTF-8) and on a console (read back from a
# pseudo-terminal).
# Arguments: sprtool.exe, sprcut.exe, the Linux sprtool, make_demo.
set -u
SPRTOOL_EXE="$(realpath -m "$1")"
SPRCUT_EXE="$(realpath -m "$2")"
SPRTOOL="$(realpath "$3")"
MAKE_DEMO="$(realpath "$4")"
. "$(dirname "$0")/../window/xvfb_lib.sh"
. "$(dirname "$0")/wine_lib.sh"
require_tools Xvfb xdotool script
require_wine
for program in "$SPRTOOL_EXE" "$SPRCUT_EXE"; do
    [ -f "$program" ] || { echo "SKIP: $program is not built (script/build-windows builds it)"; exit 77; }
done

SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
cd "$SCRATCH" || exit 1
make_wine_prefix "$SCRATCH/prefix" || fail "no Wine prefix"
# Wine's desktop process keeps the display of the first program that
# starts it, so the display comes before any program.
start_xvfb 1280x1024
korean="스프라이트 폴더"
"$MAKE_DEMO" "$korean" >/dev/null || fail "make_demo failed"
"$SPRTOOL" cut "$korean/0.pcx" 10 20 30 40 expected.spr >/dev/null || fail "sprtool cut failed"

# sprtool.exe ARGS...: run in the folder given by RUN_IN (this one unless
# set); its stdout in out.txt, its stderr in err.txt, its exit code in CODE.
run_sprtool() {
    (cd "${RUN_IN:-.}" && "$WINE64" "$SPRTOOL_EXE" "$@" >"$SCRATCH/out.txt" 2>"$SCRATCH/err.txt")
    CODE=$?
}
# expect_cut PATH: PATH exists, named as typed, with the Linux bytes.
expect_cut() {
    [ "$CODE" = 0 ] || fail "cut to $1: exit $CODE: $(cat err.txt)"
    cmp -s "$1" expected.spr || fail "$1 is not what the Linux sprtool writes ($(ls "$(dirname "$1")"))"
}

# Names as arguments, accented and Korean, in a Korean folder.
run_sprtool cut "$korean/0.pcx" 10 20 30 40 "$korean/héro.spr"
expect_cut "$korean/héro.spr"
run_sprtool cut "$korean/0.pcx" 10 20 30 40 "naïve Ü.spr"
expect_cut "naïve Ü.spr"
# The Korean folder as the working folder.
RUN_IN="$korean" run_sprtool cut 0.pcx 10 20 30 40 "한글 이름.spr"
expect_cut "$korean/한글 이름.spr"
# A path of more than MAX_PATH (260) characters.
long="$korean/긴 폴더 이름 abcdefghijklmnopqrstuvwxyz0123456789"
while [ "${#long}" -le 300 ]; do long="$long/긴 폴더 이름 abcdefghijklmnopqrstuvwxyz0123456789"; done
mkdir -p "$long"
run_sprtool cut "$korean/0.pcx" 10 20 30 40 "$long/héro.spr"
expect_cut "$long/héro.spr"
run_sprtool info "$long/héro.spr"
[ "$CODE" = 0 ] || fail "info of a long path: $(cat err.txt)"
# Folders made for outputs, and the names an atlas gives its frames, as
# typed; make_demo.exe makes a Korean folder.
(cd "$korean" && "$SPRTOOL" grid 0.pcx 320 240 --dir "셀 폴더/안쪽" --json "아틀라스.json" >/dev/null) ||
    fail "the Linux grid failed"
mkdir windows_grid && cp "$korean/0.pcx" windows_grid/
RUN_IN=windows_grid run_sprtool grid 0.pcx 320 240 --dir "셀 폴더/안쪽" --json "아틀라스.json"
[ "$CODE" = 0 ] || fail "grid into Korean folders: $(cat err.txt)"
# The names it made, listed with Windows' separator.
grep -qF "셀 폴더\안쪽\3.SPR" out.txt || fail "grid lists what it wrote as: $(cat out.txt)"
# Folders typed with '\': the atlas names its frames from its own folder,
# as the Linux one given '/' does.
mkdir linux_typed windows_typed && cp "$korean/0.pcx" linux_typed/ && cp "$korean/0.pcx" windows_typed/
(cd linux_typed && "$SPRTOOL" grid 0.pcx 320 240 --dir "셀 폴더/안쪽" --json "셀 폴더/안쪽/아틀라스.json" >/dev/null) ||
    fail "the Linux grid failed"
RUN_IN=windows_typed run_sprtool grid 0.pcx 320 240 --dir "셀 폴더\안쪽" --json "셀 폴더\안쪽\아틀라스.json"
[ "$CODE" = 0 ] || fail "grid into folders typed with '\': $(cat err.txt)"
cmp -s "linux_typed/셀 폴더/안쪽/아틀라스.json" "windows_typed/셀 폴더/안쪽/아틀라스.json" ||
    fail "the atlas of folders typed with '\' names its frames $(grep -m1 SPR "windows_typed/셀 폴더/안쪽/아틀라스.json")"
# Pages of an image named without an extension, in a folder with a dot:
# each page's number goes into its own name (판.폴더\쪽-0), as on Linux.
(cd linux_typed && "$SPRTOOL" pack "셀 폴더/안쪽/아틀라스.json" -o "판.폴더/쪽" --json "판.폴더/쪽.json" \
    --max-size 400 >/dev/null) || fail "the Linux pack failed"
RUN_IN=windows_typed run_sprtool pack "셀 폴더\안쪽\아틀라스.json" -o "판.폴더\쪽" --json "판.폴더\쪽.json" \
    --max-size 400
[ "$CODE" = 0 ] || fail "pack into 판.폴더\쪽: $(cat err.txt)"
diff -r "linux_typed/판.폴더" "windows_typed/판.폴더" >/dev/null ||
    fail "pack's pages: $(ls linux_typed/판.폴더) on Linux, $(ls windows_typed) under Wine"
for file in "셀 폴더/안쪽/3.SPR" "아틀라스.json" "아틀라스.png"; do
    cmp -s "$korean/$file" "windows_grid/$file" || fail "grid's $file is not the Linux grid's ($(ls windows_grid))"
done
(cd "$SCRATCH" && "$WINE64" "$(dirname "$SPRTOOL_EXE")/make_demo.exe" "데모 폴더" >/dev/null 2>err.txt) ||
    fail "make_demo.exe: $(cat err.txt)"
cmp -s "데모 폴더/0.pcx" "$korean/0.pcx" || fail "make_demo.exe made no 데모 폴더/0.pcx ($(ls))"
stray="$(find . -path ./prefix -prune -o -name '*.spr' -print |
    grep -v -e héro -e naïve -e '한글 이름' -e init_spr -e menu -e expected -e '셀 폴더')"
[ -z "$stray" ] || fail "files under other names: $stray"

# Names Windows reads as others are refused before anything is written:
# devices, ends it drops, and two outputs whose names differ only in
# case beyond ASCII.
mkdir refused && cp "$korean/0.pcx" refused/
for output in aux.SPR COM1 com1.spr "hero.spr." "hero.spr "; do
    RUN_IN=refused run_sprtool cut 0.pcx 0 0 8 8 "$output"
    [ "$CODE" = 1 ] || fail "an output named '$output': exit $CODE"
    grep -qF -e "$output: is a device name on Windows" -e "$output: ends in a dot or a space" err.txt ||
        fail "an output named '$output': $(cat err.txt)"
done
RUN_IN=refused run_sprtool grid 0.pcx 320 240 --dir "Ü" --json "ü/0.SPR"
[ "$CODE" = 1 ] && grep -qF "ü\0.SPR: is the same file as Ü\0.SPR" err.txt ||
    fail "outputs Ü/0.SPR and ü/0.SPR: exit $CODE, $(cat err.txt)"
[ "$(ls refused)" = 0.pcx ] || fail "refused names left files: $(ls refused)"

# Messages name the file as typed, with Windows' separator: redirected,
# as UTF-8; a '/' typed shows as '\'.
run_sprtool cut "$korean/없는 그림.pcx" 0 0 8 8 out.spr
[ "$CODE" = 1 ] || fail "a missing picture: exit $CODE"
grep -qF "sprtool: $korean\없는 그림.pcx: no such file" err.txt || fail "the message reads: $(cat err.txt)"
# On a console: Wine's console writes to the pseudo-terminal with escape
# sequences, one of which stands for a space.
on_console() {
    script -q -c "$(printf '%q ' "$@")" /dev/null </dev/null 2>&1 |
        sed -e 's/\x1b\[1C/ /g' -e 's/\x1b\[[0-9;?]*[A-Za-z]//g'
}
shown="$(on_console "$WINE64" "$SPRTOOL_EXE" cut "$korean/없는 그림.pcx" 0 0 8 8 out.spr)"
grep -qF "없는 그림.pcx" <<<"$shown" || fail "sprtool.exe on a console shows: $shown"
shown="$(on_console "$WINE64" "$SPRCUT_EXE" "없는 폴더")"
grep -qF "없는 폴더: cannot work in this folder" <<<"$shown" || fail "sprcut.exe on a console shows: $shown"

# sprcut.exe given the Korean folder, and started in it, and given the
# long folder: F5 saves the box it starts with (the middle half of the
# 640 x 480 picture) there.
"$SPRTOOL" cut "$korean/0.pcx" 160 120 320 240 box.spr >/dev/null || fail "sprtool cut failed"
# save_with_sprcut WHERE_IT_SAVES FOLDER_TO_START_IN ARGS...
save_with_sprcut() {
    local saves="$1"
    shift
    rm -f "$saves/0.SPR"
    (cd "$1" && shift && exec "$WINE64" "$SPRCUT_EXE" "$@" 2>"$SCRATCH/sprcut.err") &
    EDITOR_PID=$!
    wait_until 180 xdotool search --onlyvisible --name "MAROVEL 16-Bit Image" >/dev/null ||
        fail "no window ($(cat sprcut.err))"
    # Without a window manager Wine leaves the focus with the pointer,
    # which starts over the window.
    xdotool keydown F5
    wait_until 60 cmp -s "$saves/0.SPR" box.spr || fail "no 0.SPR in $saves ($(cat sprcut.err))"
    xdotool keyup F5
    xdotool key Escape
    wait_exit "$EDITOR_PID" 60
    [ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after Escape ($(cat sprcut.err))"
}
save_with_sprcut "$korean" . "$korean"
save_with_sprcut "$korean" "$korean"
# And given a folder whose path is longer than MAX_PATH.
cp "$korean/0.pcx" "$long/"
save_with_sprcut "$long" . "$long"
echo "PASS"
