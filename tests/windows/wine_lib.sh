# Running Windows programs under Debian's wine64 for the tests: the 64-bit
# loader run directly (the `wine` wrapper looks for the 32-bit half), in a
# prefix of the test's own.
WINE64="${WINE64:-/usr/lib/wine/wine64}"

require_wine() {
    if [ ! -x "$WINE64" ]; then
        echo "SKIP: wine64 is not installed (script/bootstrap installs it)"
        exit 77
    fi
}

# Makes a fresh prefix at PATH (a few seconds) and uses it from now on.
make_wine_prefix() {
    export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    DISPLAY= "$WINE64" wineboot --init >/dev/null 2>&1
    "$(dirname "$WINE64")/wineserver" -w 2>/dev/null
    [ -f "$WINEPREFIX/system.reg" ]
}
