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

# Leaves in the prefix only the picture decoders that Windows 10 and 11
# have built in (Microsoft's "Native WIC codecs": BMP, GIF, ICO, JPEG, PNG,
# TIFF, DDS, JPEG XR, by their classes in wincodec.h). Wine registers more
# (a TGA decoder): a program that leaned on one would pass under Wine and
# fail on Windows. Prints the classes taken away.
keep_windows_decoders_only() {
    local decoders='HKCR\CLSID\{7ED96837-96F0-4812-B211-F13C24117ED3}\Instance' clsid
    local builtin="6B462062-7CBF-400D-9FDB-813DD10F2778 389EA17B-5078-4CDE-B6EF-25C15175C751
        E018945B-AA86-4008-9BD4-6777A1E40C11 C61BFCDF-2E0F-4AAD-A8D7-E06BAFEBCDFE
        9456A480-E88B-43EA-9E73-0B2D9B71B1CA 381DDA3C-9CE9-4834-A23E-1F98F8FC52BE
        B54E85D9-FE23-499F-8B88-6ACEA713752B A26CEC36-234C-4950-AE16-E34AACE71D0D
        9053699F-A341-429D-9E90-EE437CF80C73"
    for clsid in $(DISPLAY= "$WINE64" reg query "$decoders" | tr -d '\r' | grep -o '{[0-9A-Fa-f-]*}$'); do
        local bare="${clsid//[\{\}]/}"
        case "$builtin" in *"${bare^^}"*) continue ;; esac
        DISPLAY= "$WINE64" reg delete "$decoders\\$clsid" /f >/dev/null 2>&1 || return 1
        DISPLAY= "$WINE64" reg delete "HKCR\\CLSID\\$clsid" /f >/dev/null 2>&1 || return 1
        echo "$clsid"
    done
    "$(dirname "$WINE64")/wineserver" -w 2>/dev/null
}
