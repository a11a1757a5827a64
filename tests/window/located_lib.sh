# Helpers for the window tests of pictures made by located_picture, whose
# every pixel tells where it is. Sourced after xvfb_lib.sh.

# The colour that picture pixel (x, y) shows on the screen (see
# makeLocatedPicture: exact in 16 bits).
five() { echo $(($1 << 3 | $1 >> 2)); }
six() { echo $(($1 << 2 | $1 >> 4)); }
picture_colour() {
    printf '#%02X%02X%02X' "$(five $(($1 % 32)))" "$(six $(($2 % 64)))" "$(five $((($1 / 32 + $2 / 64 * 3) % 32)))"
}
# The GPU's renderer widens 5 and 6 bits by rounding, not by repeating the
# high bits, so channels may differ by one; neighbouring values differ by 4
# or more.
near() {
    local a="${1#\#}" b="${2#\#}" i d
    [ ${#a} = 6 ] && [ ${#b} = 6 ] || return 1
    for i in 0 2 4; do
        d=$((16#${a:i:2} - 16#${b:i:2}))
        [ "${d#-}" -le 1 ] || return 1
    done
}
# The frame is shown at twice its size, 32 rows down on 1280 x 1024.
frame_colour() { colour_in screen.png "$((2 * $1))" "$((32 + 2 * $2))"; }
# Clicks frame pixel (x, y) with the left button.
click_frame() { xdotool mousemove "$((2 * $1))" "$((32 + 2 * $2))" click 1; }
# Frame pixels (10, 300) and (600, 100), away from the panel and the box,
# show picture pixels (LEFT + 10, TOP + 300) and (LEFT + 600, TOP + 100).
view_at() {
    screenshot screen.png || return 1
    near "$(frame_colour 10 300)" "$(picture_colour $(($1 + 10)) $(($2 + 300)))" &&
        near "$(frame_colour 600 100)" "$(picture_colour $(($1 + 600)) $(($2 + 100)))"
}
# Holds F5 until 0.SPR is the sprite file given.
save_matches() {
    xdotool keydown F5
    wait_until 60 cmp -s 0.SPR "$1"
    local saved=$?
    xdotool keyup F5
    return $saved
}
