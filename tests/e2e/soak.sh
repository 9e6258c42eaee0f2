#!/usr/bin/env bash
# Monkey soak: the real editor under Xvfb gets a random but seeded stream of input for a
# while and has to survive it.
#
#   bash tests/e2e/soak.sh MAPEDIT [SECONDS [SEED]]    (screenshots go to ${SHOTS:-build/e2e-shots})
#
# The stream: held keys (directions in all three bindings, place, erase, sometimes two at
# once), pointer moves and presses of mouse buttons 1, 2 and 3 anywhere (map view, tabs,
# slots, the gaps of the panel), Esc, and while the menu is open every menu button but
# "Выход". Between commands the map pair is now and then write-protected, cut short,
# spoilt or removed, and made writable again. The error box is closed with Enter, Space,
# Esc or a click on OK.
#
# What must hold:
#   - the editor never ends, and it keeps answering (menus open and close, frames run);
#   - its resident memory, sampled every few seconds, stays within a small margin of the
#     level reached in the first 20 s;
#   - every command on the files does what the files on disk say it must: a save onto a
#     write-protected file shows the error box and leaves the pair byte for byte as it
#     was; any other save writes a whole pair of the size the editor holds ("W\r\nH\r\n"
#     and exactly 2*W*H bytes of codes the editor can hold), the very bytes expected when
#     the map has not been edited since it was made or loaded, and leaves no other file;
#     a load shows the error box exactly when the pair is missing or spoilt;
#   - at the end "Выход" ends the editor with status 0 within 5 s.
#
# The seed is printed first; the same seed gives the same stream of commands (how far a
# held key moves the cursor still depends on the machine's timing). SOAK_VERBOSE=1 prints
# every action as it is done.

set -eEuo pipefail

if [ $# -lt 1 ] || [ $# -gt 3 ]; then
    echo "usage: $0 MAPEDIT [SECONDS [SEED]]" >&2
    exit 2
fi
soak_binary=$1
SOAK_SECONDS=${2:-180}
SEED=${3:-$(date +%s)}
[[ $SOAK_SECONDS =~ ^[0-9]+$ ]] || { echo "soak: SECONDS must be a whole number" >&2; exit 2; }
[[ $SEED =~ ^[0-9]+$ ]] || { echo "soak: SEED must be a whole number" >&2; exit 2; }
echo "soak: seed=$SEED"
soak_shots=${SHOTS:-build/e2e-shots}

# Room for start-up, the final checks and slow screen reads on a busy machine.
export E2E_TIME_LIMIT=$((SOAK_SECONDS + 180))
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

readonly WARMUP_SECONDS=20
readonly RSS_MARGIN_KB=$((8 * 1024))
readonly RSS_EVERY=3          # seconds between memory samples
readonly FRAMES_EVERY=20      # seconds between checks that the frames still run
readonly MAX_CODE=46          # the highest code the editor places; the soak writes no other

# --- failure reporting ---------------------------------------------------------------------

ACTION="start-up"             # what the soak did last, for the failure message
ACTIONS_LOG=""

fail() {
    printf '%s: FAIL (seed %s, %s s into the run, last action: %s): %s\n' \
        "$E2E_NAME" "$SEED" "$((SECONDS - ${soak_start:-$SECONDS}))" "$ACTION" "$*" >&2
    exit 1
}

# On failure: the seed to replay, the last actions and the map files next to the screenshot.
soak_exit() {
    local status=$?
    set +e
    trap - ERR
    if [ "$status" -ne 0 ]; then
        {
            echo "soak: failed with seed=$SEED; replay with: bash $0 $soak_binary $SOAK_SECONDS $SEED"
            if [ -n "${soak_start:-}" ]; then summary; fi
            if [ -n "$ACTIONS_LOG" ] && [ -f "$ACTIONS_LOG" ]; then
                echo "soak: the last actions:"
                tail -n 25 "$ACTIONS_LOG" | sed 's/^/  /'
            fi
        } >&2
        if [ -n "$MAPDIR" ] && [ -d "$MAPDIR" ] && [ -n "$SHOTS" ]; then
            rm -rf "$SHOTS/soak-failure-files"
            mkdir -p "$SHOTS/soak-failure-files"
            cp -p "$MAPDIR"/Map0.* "$SHOTS/soak-failure-files/" 2>/dev/null || true
            cp "$ACTIONS_LOG" "$SHOTS/soak-failure-files/actions.log" 2>/dev/null
            echo "soak: map files and the action log kept in $SHOTS/soak-failure-files" >&2
        fi
    fi
    (exit "$status")
    e2e_cleanup
}

SAVES_OK=0 SAVES_REFUSED=0 LOADS_OK=0 LOADS_FAILED=0 ERROR_BOXES=0 NEW_MAPS=0 MENU_OPENS=0
KEY_HOLDS=0 PRESSES=0 MUTATIONS=0 STEPS=0
summary() {
    printf 'soak: seed=%s, %s s, %s steps: saves %s written/%s refused, loads %s/%s failed, error boxes %s, new maps %s, menu opens %s, key holds %s, mouse presses %s, file changes %s; RSS min %s kB, max %s kB (warm-up level %s kB, limit %s kB)\n' \
        "$SEED" "$((SECONDS - soak_start))" "$STEPS" "$SAVES_OK" "$SAVES_REFUSED" "$LOADS_OK" \
        "$LOADS_FAILED" "$ERROR_BOXES" "$NEW_MAPS" "$MENU_OPENS" "$KEY_HOLDS" "$PRESSES" \
        "$MUTATIONS" "$RSS_MIN" "$RSS_MAX" "$RSS_WARM" "$((RSS_WARM + RSS_MARGIN_KB))"
}

act() {  # act WHAT: records the action about to be done
    ACTION=$*
    printf '%6d %s\n' "$((SECONDS - soak_start))" "$*" >>"$ACTIONS_LOG"
    if [ "${SOAK_VERBOSE:-0}" = 1 ]; then note "$(date +%T.%N | cut -c1-12) $*"; fi
}

# --- seeded randomness ----------------------------------------------------------------------
# Two streams: one chooses the commands, the other only how the error box is closed, so the
# command stream does not shift when a box shows up in one run and not in another.

RNG_MAIN=0 RNG_BOX=0 R=0
rng_step() {  # rng_step VAR N: advances the stream VAR and sets R to a number in 0..N-1
    local -n state=$1
    state=$(((state * 1103515245 + 12345) & 0x7fffffff))
    R=$(((state >> 8) % $2))
}
rnd() { rng_step RNG_MAIN "$1"; }
rnd_box() { rng_step RNG_BOX "$1"; }
rnd_between() { rnd $(($2 - $1 + 1)); R=$((R + $1)); }  # rnd_between LOW HIGH

# shellcheck disable=SC2034  # the streams are read through rng_step's name reference
seed_streams() {
    local _
    RNG_MAIN=$((SEED & 0x7fffffff))
    RNG_BOX=$(((SEED * 7919 + 104729) & 0x7fffffff))
    for _ in 1 2 3 4; do rnd 2; rnd_box 2; done
}

# --- the editor's health ---------------------------------------------------------------------

check_alive() {
    if ! kill -0 "$EDITOR_PID" 2>/dev/null || editor_ended; then
        local _
        for _ in $(seq 20); do editor_ended && break; sleep 0.1; done
        fail "the editor died (exit status $(cat "$WORK/editor.status" 2>/dev/null || echo unknown))"
    fi
}

RSS_SAMPLES=() RSS_MIN=0 RSS_MAX=0 RSS_WARM=0 RSS_WARM_END=0 last_rss=-1000
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$EDITOR_PID/status" 2>/dev/null; }

sample_rss() {
    [ $((SECONDS - last_rss)) -ge "$RSS_EVERY" ] || return 0
    last_rss=$SECONDS
    local kb
    kb=$(rss_kb)
    [ -n "$kb" ] || { check_alive; fail "cannot read the editor's memory"; }
    RSS_SAMPLES+=("$((SECONDS - soak_start)):$kb")
    if [ "$RSS_MIN" -eq 0 ] || [ "$kb" -lt "$RSS_MIN" ]; then RSS_MIN=$kb; fi
    if [ "$kb" -gt "$RSS_MAX" ]; then RSS_MAX=$kb; fi
    if [ "$SECONDS" -lt "$RSS_WARM_END" ]; then
        if [ "$kb" -gt "$RSS_WARM" ]; then RSS_WARM=$kb; fi
    elif [ "$kb" -gt $((RSS_WARM + RSS_MARGIN_KB)) ]; then
        fail "memory grows: RSS $kb kB, more than $RSS_MARGIN_KB kB over the warm-up level of $RSS_WARM kB; samples (s:kB): ${RSS_SAMPLES[*]}"
    fi
    return 0
}

last_frames_check=0
check_frames_run() {  # in the editing state: the backdrop still drifts, so ticks still run
    [ $((SECONDS - last_frames_check)) -ge "$FRAMES_EVERY" ] || return 0
    last_frames_check=$SECONDS
    act "check that the frames run"
    wait_until 15 "the frames to run (the editor seems frozen)" frames_running
}

# --- input -------------------------------------------------------------------------------------

readonly KEYS_MOVE=(Up Down Left Right h j k l KP_8 KP_2 KP_4 KP_6)
readonly KEYS_PLACE=(z space)
readonly KEYS_ERASE=(x Return KP_Enter)

# Drives random_point's choice of where: anywhere, the map view, a tab, a slot, a gap of the
# tool panel. Sets PX, PY. With MIN_Y given, stays below it (clear of the menu panel).
PX=0 PY=0
random_point() {  # random_point [MIN_Y]
    local min_y=${1:-0} s
    rnd 10
    case $R in
        0 | 1 | 2) rnd 1024; PX=$R; rnd 768; PY=$R ;;
        3 | 4) rnd 1024; PX=$R; rnd 640; PY=$R ;;
        5) rnd_between 127 161; PX=$R; rnd_between 639 767; PY=$R ;;        # tabs and their edges
        6 | 7)                                                             # a slot and its edges
            rnd 22; s=$R
            if [ "$s" -lt 11 ]; then PY=656; else PY=720; s=$((s - 11)); fi
            if [ "$s" -eq 10 ]; then PX=834; rnd 66; PX=$((PX + R)); else PX=$((224 + 64 * s)); rnd 36; PX=$((PX + R)); fi
            rnd 44; PY=$((PY + R))
            ;;
        *) rnd_between 160 1023; PX=$R; rnd_between 640 767; PY=$R ;;     # the panel, gaps mostly
    esac
    if [ "$PY" -lt "$min_y" ]; then
        rnd $((768 - min_y)); PY=$((min_y + R))
    fi
}

hold_ms() {  # hold_ms MS KEY...
    local ms=$1 secs
    shift
    printf -v secs '%d.%03d' $((ms / 1000)) $((ms % 1000))
    hold "$secs" "$@"
}

random_key_hold() {  # holds one or two random keys; sets EDITS when a place or erase key is among them
    local keys=() ms kind second
    EDITS=0
    rnd 10
    kind=$R
    if [ "$kind" -lt 5 ]; then
        rnd ${#KEYS_MOVE[@]}; keys+=("${KEYS_MOVE[$R]}")
    elif [ "$kind" -lt 7 ]; then
        rnd ${#KEYS_PLACE[@]}; keys+=("${KEYS_PLACE[$R]}"); EDITS=1
    else
        rnd ${#KEYS_ERASE[@]}; keys+=("${KEYS_ERASE[$R]}"); EDITS=1
    fi
    rnd 4
    if [ "$R" -eq 0 ]; then  # a second key held at the same time
        rnd 3
        case $R in
            0 | 1) rnd ${#KEYS_MOVE[@]}; second=${KEYS_MOVE[$R]} ;;
            *) rnd 2
               if [ "$R" -eq 0 ]; then second=z; else second=x; fi
               EDITS=1 ;;
        esac
        if [ "$second" != "${keys[0]}" ]; then keys+=("$second"); fi
    fi
    rnd_between 50 600
    ms=$R
    act "hold ${keys[*]} for $ms ms"
    hold_ms "$ms" "${keys[@]}"
}

random_press() {  # random_press [MIN_Y]: a press of button 1, 2 or 3 somewhere
    local button hold_time
    random_point "${1:-0}"
    rnd 3
    button=$((R + 1))
    act "press mouse button $button at $PX,$PY"
    xdotool mousemove "$PX" "$PY"
    rnd 3
    if [ "$R" -eq 0 ]; then   # let a tick see the pointer there first
        sleep 0.1
    fi
    rnd 4
    if [ "$R" -eq 0 ]; then   # held down a little
        xdotool mousedown "$button"
        rnd_between 50 400
        printf -v hold_time '0.%03d' "$R"
        sleep "$hold_time"
        xdotool mouseup "$button"
    else
        xdotool click "$button"
    fi
}

random_move() {
    random_point
    act "move the pointer to $PX,$PY"
    xdotool mousemove "$PX" "$PY"
}

# --- the map files: what the soak does to them and what it expects ------------------------

INF=""
NLR=""
MODEL_W=32 MODEL_H=20   # the size the editor holds
MODEL_CODES=""          # a file with the codes the editor holds, when known ("" after edits)

# The state of the pair in one look: mode, size and identity (inode and modification time)
# of each file, "none" for a missing one. Sets INF_MODE, INF_SIZE, NLR_MODE, NLR_SIZE and
# PAIR_SIG; FOLDER lists every name in the map folder.
INF_MODE=none INF_SIZE=0 NLR_MODE=none NLR_SIZE=0 PAIR_SIG="" FOLDER=""
read_pair() {
    local name mode size id inf_id=none nlr_id=none f names=()
    INF_MODE=none INF_SIZE=0 NLR_MODE=none NLR_SIZE=0
    while read -r name mode size id; do
        case $name in
            Map0.inf) INF_MODE=$mode INF_SIZE=$size inf_id=$id ;;
            Map0.nlr) NLR_MODE=$mode NLR_SIZE=$size nlr_id=$id ;;
        esac
    done < <(cd "$MAPDIR" && stat -c '%n %a %s %i:%.9Y' Map0.inf Map0.nlr 2>/dev/null || true)
    PAIR_SIG="$INF_MODE $INF_SIZE $inf_id|$NLR_MODE $NLR_SIZE $nlr_id"
    for f in "$MAPDIR"/* "$MAPDIR"/.[!.]*; do
        if [ -e "$f" ]; then names+=("${f##*/}"); fi
    done
    FOLDER=${names[*]}
}
write_protected() {  # write_protected MODE: a present file without any write bit
    [ "$1" != none ] && [ $((8#$1 & 8#222)) -eq 0 ]
}
file_text() {  # file_text FILE: the whole (small, NUL-free) file into TEXT
    TEXT=""
    IFS= read -r -d '' TEXT <"$1" || true
}

zeros_file() {  # zeros_file W H: a file of the codes of an empty W x H map
    head -c $((2 * $1 * $2)) /dev/zero >"$WORK/model.nlr"
    MODEL_CODES=$WORK/model.nlr
}

# Whether the pair on disk loads, by the rules of the file format; sets LOAD_W and LOAD_H.
# The soak only ever leaves pairs the editor wrote, "abc" or empty size files, and code files
# cut short, so the size file is either one of the editor's own or it fails. Needs read_pair.
LOAD_W=0 LOAD_H=0
pair_loads() {
    [ "$INF_MODE" != none ] && [ "$NLR_MODE" != none ] || return 1
    local size
    file_text "$INF"
    for size in "32 20" "64 40" "128 80"; do
        set -- $size
        if [ "$TEXT" = "$1"$'\r\n'"$2"$'\r\n' ]; then
            LOAD_W=$1 LOAD_H=$2
            [ "$NLR_SIZE" -ge $((2 * $1 * $2)) ]
            return
        fi
    done
    return 1
}

mutate_files() {
    local k len
    rnd 20
    case $R in
        0 | 1 | 2 | 3)
            act "write-protect Map0.inf"
            if [ -e "$INF" ]; then chmod 444 "$INF"; fi ;;
        4 | 5 | 6 | 7)
            act "write-protect Map0.nlr"
            if [ -e "$NLR" ]; then chmod 444 "$NLR"; fi ;;
        8 | 9 | 10 | 11 | 12 | 13)
            act "make the pair writable"
            for k in "$INF" "$NLR"; do
                if [ -e "$k" ]; then chmod 644 "$k"; fi
            done ;;
        14 | 15)
            if [ -e "$NLR" ]; then
                len=$(file_size "$NLR")
                if [ "$len" -gt 0 ]; then
                    rnd_between 1 "$len"
                    act "cut $R of the $len bytes off Map0.nlr"
                    truncate -s $((len - R)) "$NLR"
                fi
            else
                act "cut Map0.nlr (there is none)"
            fi ;;
        16)
            rnd 2
            if [ "$R" -eq 0 ]; then act "write abc into Map0.inf"; printf 'abc' >"$INF"
            else act "empty Map0.inf"; : >"$INF"; fi ;;
        17) act "remove Map0.inf"; rm -f "$INF" ;;
        18) act "remove Map0.nlr"; rm -f "$NLR" ;;
        *) act "remove both map files"; rm -f "$INF" "$NLR" ;;
    esac
    MUTATIONS=$((MUTATIONS + 1))
}

# --- the error box -------------------------------------------------------------------------

close_error_box_randomly() {
    rnd_box 4
    case $R in
        0) act "close the error box with Enter"; xdotool key Return ;;
        1) act "close the error box with Space"; xdotool key space ;;
        2) act "close the error box with Esc"; xdotool key Escape ;;
        *) act "close the error box with a click on OK"; click_at 511 416 ;;
    esac
    wait_until 10 "the error box to close" error_box_gone
    menu_shown || fail "the menu panel went away with the error box"
    NEED_LOOK=0
    ERROR_BOXES=$((ERROR_BOXES + 1))
}

# --- menu commands ---------------------------------------------------------------------------

snapshot_pair() {  # keeps copies of whatever the pair is now
    read_pair
    BEFORE_SIG=$PAIR_SIG BEFORE_FOLDER=$FOLDER
    rm -f "$WORK/before/Map0.inf" "$WORK/before/Map0.nlr"
    cp -p "$INF" "$NLR" "$WORK/before/" 2>/dev/null || true
}

expect_pair_untouched() {  # expect_pair_untouched WHY
    local f
    read_pair
    [ "$PAIR_SIG" = "$BEFORE_SIG" ] ||
        fail "$1: the pair changed on disk (mode size inode:time was [$BEFORE_SIG], now [$PAIR_SIG])"
    [ "$FOLDER" = "$BEFORE_FOLDER" ] ||
        fail "$1: the map folder held [$BEFORE_FOLDER] and now holds [$FOLDER]"
    for f in Map0.inf Map0.nlr; do
        if [ -e "$WORK/before/$f" ]; then
            cmp -s "$WORK/before/$f" "$MAPDIR/$f" || fail "$1: the bytes of $f changed"
        fi
    done
}

# A save has replaced both files and left nothing else behind.
save_done() {
    read_pair
    [ "$FOLDER" = "Map0.inf Map0.nlr" ] && [ "${PAIR_SIG%%|*}" != "${BEFORE_SIG%%|*}" ] &&
        [ "${PAIR_SIG#*|}" != "${BEFORE_SIG#*|}" ]
}

# The pair a successful save wrote: the size the editor holds in the editor's form, a code
# file of exactly that size with codes the editor can hold, and the very codes when known.
check_saved_pair() {
    local big
    file_text "$INF"
    [ "$TEXT" = "$MODEL_W"$'\r\n'"$MODEL_H"$'\r\n' ] ||
        fail "Map0.inf after a save is [$(inf_text "$INF")], expected the size $MODEL_W x $MODEL_H in the editor's form"
    [ "$NLR_SIZE" -eq $((2 * MODEL_W * MODEL_H)) ] ||
        fail "Map0.nlr after a save has $NLR_SIZE bytes, expected $((2 * MODEL_W * MODEL_H)) for $MODEL_W x $MODEL_H"
    if [ -n "$MODEL_CODES" ]; then
        cmp -s "$MODEL_CODES" "$NLR" ||
            fail "Map0.nlr after a save differs from the map made or loaded unedited before it; cells with a code: [$(nonzero_cells "$NLR" "$MODEL_W")], expected [$(nonzero_cells "$MODEL_CODES" "$MODEL_W")]"
    else
        big=$(od -An -v -tu2 --endian=little -w2 "$NLR" |
            awk -v max="$MAX_CODE" -v w="$MODEL_W" '$1 > max && n++ < 5 { printf "%d,%d=%d ", (NR-1)%w+1, int((NR-1)/w)+1, $1 }')
        [ -z "$big" ] || fail "Map0.nlr after a save holds codes the editor cannot have placed: $big"
    fi
}

# Before a menu command: no box stands in front of the menu. A box that shows up late after
# the previous command is caught here. (That the menu is open is checked whenever it opens
# or a box closes; a menu gone astray shows as a command that does not act.)
LAST_COMMAND="none yet"
NEED_LOOK=0   # a menu command was clicked since the screen was last seen free of a box
menu_ready() {
    [ "$NEED_LOOK" -eq 1 ] || return 0
    if error_box_shown; then fail "an error box showed after $LAST_COMMAND"; fi
    NEED_LOOK=0
}

menu_click() {  # menu_click CAPTION [NOTE]
    NEED_LOOK=1
    LAST_COMMAND="\"$1\"${2:+ ($2)}"
    act "click $LAST_COMMAND"
    click_button "$1"
}

menu_save() {
    menu_ready
    snapshot_pair
    menu_click "Сохранить карту" "pair modes $INF_MODE $NLR_MODE, map $MODEL_W x $MODEL_H$([ -n "$MODEL_CODES" ] && echo ", codes known")"
    if write_protected "$INF_MODE" || write_protected "$NLR_MODE"; then
        wait_until 10 "the error box of a save onto a write-protected file" error_box_shown
        expect_pair_untouched "a save refused for a write-protected file"
        close_error_box_randomly
        SAVES_REFUSED=$((SAVES_REFUSED + 1))
    else
        local deadline=$((SECONDS + 20))
        until save_done; do
            check_alive
            [ "$SECONDS" -lt "$deadline" ] ||
                fail "20 s after the click the save has not replaced both files, or left something else: folder [$FOLDER], mode size inode:time [$PAIR_SIG], before the save [$BEFORE_SIG]"
            sleep 0.1
        done
        check_saved_pair
        SAVES_OK=$((SAVES_OK + 1))
    fi
}

menu_load() {
    menu_ready
    snapshot_pair
    if pair_loads; then
        menu_click "Загрузить карту" "a whole $LOAD_W x $LOAD_H pair"
        MODEL_W=$LOAD_W MODEL_H=$LOAD_H
        head -c $((2 * MODEL_W * MODEL_H)) "$NLR" >"$WORK/model.nlr"
        MODEL_CODES=$WORK/model.nlr
        LOADS_OK=$((LOADS_OK + 1))
    else
        menu_click "Загрузить карту" "a missing or spoilt pair: mode size inode:time $PAIR_SIG"
        wait_until 10 "the error box of a load of a missing or spoilt pair" error_box_shown
        close_error_box_randomly
        LOADS_FAILED=$((LOADS_FAILED + 1))
        # All or nothing: the map the editor holds stays as it was (the next save shows it).
    fi
    expect_pair_untouched "a load"
}

menu_save_as() {
    menu_ready
    snapshot_pair
    menu_click "Сохранить карту как..."
    sleep 0.2
    expect_pair_untouched "\"Сохранить карту как...\""
}

menu_new_map() {
    local w h
    menu_ready
    rnd 3
    case $R in
        0) w=32 h=20 ;;
        1) w=64 h=40 ;;
        *) w=128 h=80 ;;
    esac
    menu_click "Новая карта ${w}х${h}"
    MODEL_W=$w MODEL_H=$h
    zeros_file "$w" "$h"
    NEW_MAPS=$((NEW_MAPS + 1))
}

menu_continue() {
    menu_ready
    menu_click "Продолжить"
    wait_until 10 "the menu panel to go" menu_hidden
    park_pointer
    MODE=editing
}

menu_open() {
    act "Esc: open the menu"
    open_menu
    MODE=menu
    MENU_OPENS=$((MENU_OPENS + 1))
}

# --- one step of the monkey ----------------------------------------------------------------

step_editing() {
    rnd 100
    if [ "$R" -lt 48 ]; then
        random_key_hold
        if [ "$EDITS" -eq 1 ]; then MODEL_CODES=""; fi
        KEY_HOLDS=$((KEY_HOLDS + 1))
    elif [ "$R" -lt 62 ]; then
        random_move
    elif [ "$R" -lt 80 ]; then
        random_press
        # In the map view the left button paints and the right erases.
        if [ "$PY" -lt 640 ]; then MODEL_CODES=""; fi
        PRESSES=$((PRESSES + 1))
    elif [ "$R" -lt 90 ]; then
        menu_open
    else
        mutate_files
    fi
}

step_menu() {
    menu_ready   # keys and presses below could close a box that came late
    rnd 100
    if [ "$R" -lt 14 ]; then
        mutate_files
    elif [ "$R" -lt 18 ]; then
        random_move
    elif [ "$R" -lt 23 ]; then
        random_press 90          # clear of the menu's buttons
        PRESSES=$((PRESSES + 1))
    elif [ "$R" -lt 26 ]; then
        act "Esc with the menu open: continues"
        xdotool key Escape
        wait_until 10 "the menu panel to go after Esc" menu_hidden
        park_pointer
        MODE=editing
    elif [ "$R" -lt 29 ]; then
        random_key_hold          # no frames run, so nothing may change
    elif [ "$R" -lt 39 ]; then
        menu_new_map
    elif [ "$R" -lt 57 ]; then
        menu_save
    elif [ "$R" -lt 61 ]; then
        menu_save_as
    elif [ "$R" -lt 74 ]; then
        menu_load
    else
        menu_continue
    fi
}

# --- the run ---------------------------------------------------------------------------------

e2e_init soak "$soak_binary" "$soak_shots"
trap soak_exit EXIT
ACTIONS_LOG=$WORK/actions.log
mkdir "$WORK/before"
: >"$ACTIONS_LOG"
INF=$MAPDIR/Map0.inf
NLR=$MAPDIR/Map0.nlr
seed_streams
start_editor
soak_start=$SECONDS
RSS_WARM_END=$((soak_start + WARMUP_SECONDS))
last_frames_check=$SECONDS
MODE=editing
zeros_file 32 20   # the empty map of the start
sample_rss

# Warm-up: the largest map made, saved and loaded once, so that the memory level taken in
# the first seconds covers what the editor needs for any map; then back to the small one.
menu_open
for size in "128 80" "32 20"; do
    set -- $size
    MODEL_W=$1 MODEL_H=$2
    menu_click "Новая карта ${MODEL_W}х${MODEL_H}"
    zeros_file "$MODEL_W" "$MODEL_H"
    NEW_MAPS=$((NEW_MAPS + 1))
    menu_save
    menu_load
    check_alive
    sample_rss
done
menu_continue
if [ "$SECONDS" -gt "$RSS_WARM_END" ]; then RSS_WARM_END=$SECONDS; fi

while [ $((SECONDS - soak_start)) -lt "$SOAK_SECONDS" ]; do
    if [ "$MODE" = editing ]; then
        step_editing
    else
        step_menu
    fi
    STEPS=$((STEPS + 1))
    check_alive
    sample_rss
    if [ "$MODE" = editing ]; then check_frames_run; fi
done

# --- the end: "Выход" ------------------------------------------------------------------------

last_rss=-1000
sample_rss
if [ "$MODE" = editing ]; then
    menu_open
fi
menu_ready
menu_click "Выход"
EDITOR_ENDED_OK=1
clicked=$(now_ms)
while ! editor_ended && [ $(($(now_ms) - clicked)) -lt 5000 ]; do sleep 0.05; done
editor_ended || fail "the editor still runs 5 s after \"Выход\""
status=$(cat "$WORK/editor.status")
[ "$status" -eq 0 ] || fail "the editor ended with status $status after \"Выход\""
note "ok: \"Выход\" ended the editor with status 0 after $(($(now_ms) - clicked)) ms or less"

note "RSS samples (s:kB): ${RSS_SAMPLES[*]}"
summary
