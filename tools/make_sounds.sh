#!/usr/bin/env bash
# Synthesises every sound cellfall plays: short effects, spoken clips and two
# looping music tracks. Nothing is sampled; sox builds the tones and espeak-ng the
# voice. Run from the repository root: bash tools/make_sounds.sh
#
# sox runs with -R everywhere so dither and noise come out the same on each run.
set -euo pipefail

die() {
    echo "make_sounds: $*" >&2
    exit 1
}

need() {
    command -v "$1" >/dev/null 2>&1 || die "'$1' not found; install the Debian package '$2'"
}
need sox sox
need espeak-ng espeak-ng
need awk mawk
sox -h 2>/dev/null | grep -qw vorbis ||
    die "this sox cannot write Ogg Vorbis; install the Debian package 'libsox-fmt-base'"

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT="$ROOT/assets/sounds"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"

RATE=44100
# Intermediates stay in 32-bit float so mixing and gain never clip before the
# final normalise.
FLOAT=(-r "$RATE" -c 1 -e floating-point -b 32)
SOX=(sox -R -V2)

# gen FILE SOX-EFFECTS...   generate from nothing into a float intermediate
gen() {
    local file=$1
    shift
    "${SOX[@]}" -n "${FLOAT[@]}" "$file" "$@"
}

# silence FILE SECONDS
silence() {
    "${SOX[@]}" -n "${FLOAT[@]}" "$1" trim 0 "$2"
}

# mix OUT IN...   mix the inputs into OUT
mix() {
    local out=$1
    shift
    # sox scales each input by 1/n here, which keeps sums from clipping; levels
    # are set by the final normalise anyway.
    "${SOX[@]}" -m "$@" "${FLOAT[@]}" "$out"
}

# delay IN OUT SECONDS   prepend silence
delay() {
    "${SOX[@]}" "$1" "${FLOAT[@]}" "$2" pad "$3"
}

# finish IN NAME PEAK_DB [EFFECTS...]   write a 16-bit mono effect with soft edges
finish() {
    local in=$1 name=$2 peak=$3
    shift 3
    "${SOX[@]}" "$in" -r "$RATE" -c 1 -b 16 -e signed-integer "$OUT/$name" "$@" \
        fade t 0.002 -0 0.004 norm "$peak"
    WRITTEN+=("$OUT/$name")
}

WRITTEN=()

# ----------------------------------------------------------------------------------
# Effects. Most peak at -3 dBFS; the busy, bright ones sit lower because the game
# multiplies their volume and they would otherwise dominate.

gen "$WORK/move.wav" synth 0.05 sine 1250 synth sine mix 2500 lowpass 5000 fade h 0.002 0.05 0.044
finish "$WORK/move.wav" moveSound.wav -3

gen "$WORK/rotate.wav" synth 0.09 triangle 520/1150 lowpass 4000 fade q 0.004 0.09 0.06
finish "$WORK/rotate.wav" rotateSound.wav -3

gen "$WORK/down.wav" synth 0.05 triangle 190/110 gain -6 lowpass 1200 fade h 0.002 0.05 0.042
finish "$WORK/down.wav" movedownSound.wav -3

gen "$WORK/thud_tone.wav" synth 0.2 sine 130/48 fade q 0.003 0.2 0.17
gen "$WORK/thud_noise.wav" synth 0.2 brownnoise lowpass 400 fade q 0.002 0.2 0.18 gain -6
mix "$WORK/thud.wav" "$WORK/thud_tone.wav" "$WORK/thud_noise.wav"
finish "$WORK/thud.wav" dropSound.wav -3

# A quick upward run of bell tones (C6 E6 G6 C7) over a faint rising sweep.
chime=()
for spec in "15 0" "19 0.06" "22 0.12" "27 0.18"; do
    read -r semis at <<<"$spec"
    gen "$WORK/chime_$semis.wav" synth 0.5 sine "%$semis" synth sine mix "%$((semis + 12))" \
        fade l 0.004 0.5 0.46
    delay "$WORK/chime_$semis.wav" "$WORK/chime_${semis}_d.wav" "$at"
    chime+=("$WORK/chime_${semis}_d.wav")
done
gen "$WORK/sweep.wav" synth 0.35 sine 700/2800 fade q 0.02 0.35 0.3 gain -14
silence "$WORK/clear_len.wav" 0.75
mix "$WORK/clear_dry.wav" "${chime[@]}" "$WORK/sweep.wav" "$WORK/clear_len.wav"
"${SOX[@]}" "$WORK/clear_dry.wav" "${FLOAT[@]}" "$WORK/clear.wav" reverb 40 50 60
finish "$WORK/clear.wav" clearRowSound.wav -4.5 fade q 0 -0 0.2

gen "$WORK/error.wav" synth 0.2 square 104 synth square mix 110 lowpass 900 fade q 0.005 0.2 0.08
finish "$WORK/error.wav" errorSound.wav -4.5

gen "$WORK/hold_a.wav" synth 0.08 triangle %10 lowpass 3000 fade q 0.004 0.08 0.04
gen "$WORK/hold_b.wav" synth 0.11 triangle %5 lowpass 3000 fade q 0.004 0.11 0.07
"${SOX[@]}" "$WORK/hold_a.wav" "$WORK/hold_b.wav" "${FLOAT[@]}" "$WORK/hold.wav"
finish "$WORK/hold.wav" holdSound.wav -3

# G4, E-flat 4, C4: a falling minor phrase that lets the last note ring.
over=()
for spec in "-2 0 0.45" "-6 0.3 0.45" "-9 0.6 0.6"; do
    read -r semis at len <<<"$spec"
    gen "$WORK/over_$semis.wav" synth "$len" triangle "%$semis" synth sine mix "%$((semis - 12))" \
        lowpass 2200 fade q 0.01 "$len" "$(awk -v l="$len" 'BEGIN { print l * 0.8 }')"
    delay "$WORK/over_$semis.wav" "$WORK/over_${semis}_d.wav" "$at"
    over+=("$WORK/over_${semis}_d.wav")
done
silence "$WORK/over_len.wav" 1.2
mix "$WORK/over_dry.wav" "${over[@]}" "$WORK/over_len.wav"
"${SOX[@]}" "$WORK/over_dry.wav" "${FLOAT[@]}" "$WORK/over.wav" reverb 40 50 70
finish "$WORK/over.wav" gameOverSound.wav -4.5 fade q 0 -0 0.25

# C5 E5 G5 C6 climbing into a held chord, brass-like, with a sparkle on top.
fan=()
for spec in "3 0 1.0" "7 0.11 0.89" "10 0.22 0.78" "15 0.33 0.67"; do
    read -r semis at len <<<"$spec"
    gen "$WORK/fan_$semis.wav" synth "$len" sawtooth "%$semis" synth sawtooth mix "%$semis.08" \
        lowpass 2400 fade q 0.01 "$len" 0.45
    delay "$WORK/fan_$semis.wav" "$WORK/fan_${semis}_d.wav" "$at"
    fan+=("$WORK/fan_${semis}_d.wav")
done
gen "$WORK/sparkle.wav" synth 0.6 sine %27 fade l 0.005 0.6 0.55 gain -10
delay "$WORK/sparkle.wav" "$WORK/sparkle_d.wav" 0.44
silence "$WORK/fan_len.wav" 1.2
mix "$WORK/fan_dry.wav" "${fan[@]}" "$WORK/sparkle_d.wav" "$WORK/fan_len.wav"
"${SOX[@]}" "$WORK/fan_dry.wav" "${FLOAT[@]}" "$WORK/fan.wav" reverb 30 50 60
finish "$WORK/fan.wav" bestscoreSound.wav -4.5 fade q 0 -0 0.25

gen "$WORK/rturn.wav" synth 0.05 sine 2300 fade h 0.001 0.05 0.047
finish "$WORK/rturn.wav" rturn.wav -3

gen "$WORK/click_tone.wav" synth 0.06 sine 950/620 fade h 0.001 0.06 0.055
gen "$WORK/click_noise.wav" synth 0.06 whitenoise gain -12 highpass 1800 fade h 0.001 0.06 0.058
mix "$WORK/click.wav" "$WORK/click_tone.wav" "$WORK/click_noise.wav"
finish "$WORK/click.wav" uiClick.wav -3

# ----------------------------------------------------------------------------------
# Voice clips: espeak-ng, slowed a little, then a touch of room.

speak() {
    local name=$1 pitch=$2 speed=$3 text=$4
    espeak-ng -v en-us -p "$pitch" -s "$speed" -w "$WORK/voice_raw.wav" "$text" ||
        die "espeak-ng failed to speak '$text'"
    # Trim espeak's silence at both ends, leave room for the reverb tail, and fade the tail out.
    "${SOX[@]}" "$WORK/voice_raw.wav" "${FLOAT[@]}" "$WORK/voice_trim.wav" \
        gain -3 rate -v "$RATE" silence 1 0.005 0.3% reverse silence 1 0.005 0.3% reverse highpass 80
    "${SOX[@]}" "$WORK/voice_trim.wav" "${FLOAT[@]}" "$WORK/voice_room.wav" \
        pad 0 0.25 reverb 20 50 40 channels 1
    # fade measures the length it is given, so it runs in a pass of its own after pad.
    "${SOX[@]}" "$WORK/voice_room.wav" -r "$RATE" -c 1 -b 16 -e signed-integer "$OUT/$name" \
        fade t 0.005 -0 0.15 norm -3
    WRITTEN+=("$OUT/$name")
}

speak levelUpVocalClip.wav 55 140 "Level up!"
speak gameOverVocalClip.wav 42 130 "Game over"
speak vocal0.wav 62 150 "Double!"
speak vocal1.wav 64 150 "Triple!"
speak vocal2.wav 66 145 "Excellent!"
speak vocal3.wav 68 145 "Amazing!"

# ----------------------------------------------------------------------------------
# Music. Each layer is a chain of notes whose lengths are whole samples (an eighth
# of 0.4 s or 0.3 s), so layers line up exactly. A chord is "ROOT:THIRD", with ROOT
# in semitones from A4 and THIRD 3 (minor) or 4 (major).

# note FILE TIMBRE SECONDS SEMITONES   (cached: the same note is built once)
note() {
    local file=$1 timbre=$2 len=$3 semis=$4
    [[ -f $file ]] && return 0
    local tail
    tail=$(awk -v l="$len" 'BEGIN { print l * 0.85 }')
    case $timbre in
        pluck) gen "$file" synth "$len" pluck "%$semis" lowpass 3200 fade q 0.003 "$len" "$tail" gain -2 ;;
        bell) gen "$file" synth "$len" sine "%$semis" synth sine mix "%$((semis + 12))" \
            fade l 0.004 "$len" "$tail" gain 1 ;;
        flute) gen "$file" synth "$len" triangle "%$semis" lowpass 1800 tremolo 5 12 \
            fade q 0.04 "$len" "$(awk -v l="$len" 'BEGIN { print l * 0.5 }')" gain -4 ;;
        pad) gen "$file" synth "$len" triangle "%$semis" synth triangle mix "%$semis.06" lowpass 900 \
            fade q 0.6 "$len" 0.7 gain -12 ;;
        bass) gen "$file" synth "$len" sine "%$semis" synth triangle mix "%$semis" lowpass 500 \
            fade q 0.02 "$len" "$(awk -v l="$len" 'BEGIN { print l * 0.4 }')" gain -6 ;;
        rest) silence "$file" "$len" ;;
        *) die "unknown timbre '$timbre'" ;;
    esac
}

# seconds EIGHTH COUNT
seconds() { awk -v e="$1" -v n="$2" 'BEGIN { printf "%.4f", e * n }'; }

# line OUT FILES...   join notes end to end
line() {
    local out=$1
    shift
    "${SOX[@]}" "$@" "${FLOAT[@]}" "$out"
}

# chord_layers PREFIX EIGHTH PATTERN CHORDS...
#   Writes PREFIX_arp_parts, PREFIX_pad_parts, PREFIX_bass_parts (lists of note files)
#   for one pass over CHORDS. PATTERN lists arpeggio steps as offsets from the root,
#   with T standing for the third; its length is the bar length in eighths.
chord_layers() {
    local prefix=$1 eighth=$2 pattern=$3 arp_timbre=$4
    shift 4
    local steps
    read -r -a steps <<<"$pattern"
    local bar
    bar=$(seconds "$eighth" "${#steps[@]}")
    local chord root third s semis f
    for chord in "$@"; do
        root=${chord%%:*}
        third=${chord##*:}
        [[ $third == 3 || $third == 4 ]] || die "chord '$chord': third must be 3 or 4"
        for s in "${steps[@]}"; do
            semis=$((root + ${s//T/$third}))
            f="$WORK/n_${arp_timbre}_${eighth}_${semis}.wav"
            note "$f" "$arp_timbre" "$eighth" "$semis"
            echo "$f" >>"${prefix}_arp_parts"
        done
        for semis in "$root" "$((root + third))" "$((root + 7))"; do
            f="$WORK/n_pad_${bar}_${semis}.wav"
            note "$f" pad "$bar" "$semis"
        done
        [[ -f "$WORK/padchord_${bar}_${chord}.wav" ]] || mix "$WORK/padchord_${bar}_${chord}.wav" \
            "$WORK/n_pad_${bar}_${root}.wav" "$WORK/n_pad_${bar}_$((root + third)).wav" \
            "$WORK/n_pad_${bar}_$((root + 7)).wav"
        echo "$WORK/padchord_${bar}_${chord}.wav" >>"${prefix}_pad_parts"
        f="$WORK/n_bass_${bar}_$((root - 12)).wav"
        note "$f" bass "$bar" "$((root - 12))"
        echo "$f" >>"${prefix}_bass_parts"
    done
}

# melody_layer PREFIX EIGHTH TIMBRE NOTES...   NOTES are SEMITONES:EIGHTHS or r:EIGHTHS
melody_layer() {
    local prefix=$1 eighth=$2 timbre=$3
    shift 3
    local n semis count len f
    for n in "$@"; do
        semis=${n%%:*}
        count=${n##*:}
        len=$(seconds "$eighth" "$count")
        if [[ $semis == r ]]; then
            f="$WORK/n_rest_${len}.wav"
            note "$f" rest "$len" 0
        else
            f="$WORK/n_${timbre}_${len}_${semis}.wav"
            note "$f" "$timbre" "$len" "$semis"
        fi
        echo "$f" >>"${prefix}_mel_parts"
    done
}

# render_track NAME PREFIX   mix the four layers, add room, and write a seamless loop
render_track() {
    local name=$1 prefix=$2 layer
    for layer in arp pad bass mel; do
        mapfile -t parts <"${prefix}_${layer}_parts"
        line "${prefix}_${layer}.wav" "${parts[@]}"
    done
    local samples
    samples=$(sox --i -s "${prefix}_arp.wav")
    for layer in pad bass mel; do
        [[ $(sox --i -s "${prefix}_${layer}.wav") == "$samples" ]] ||
            die "$name: layer '$layer' is not as long as the arpeggio ($samples samples)"
    done
    # Arpeggio leans left and melody right, for a little width.
    "${SOX[@]}" -M "${prefix}_arp.wav" "${prefix}_pad.wav" "${prefix}_bass.wav" "${prefix}_mel.wav" \
        -r "$RATE" -e floating-point -b 32 "${prefix}_stereo.wav" \
        remix 1v0.6,2v0.5,3v0.5,4v0.4 1v0.4,2v0.5,3v0.5,4v0.6
    # The reverb runs over two passes and the second is kept: its start then carries
    # the tail of its own end, so the loop point is continuous.
    "${SOX[@]}" "${prefix}_stereo.wav" "${prefix}_stereo.wav" -r "$RATE" -e floating-point -b 32 \
        "${prefix}_twice.wav" gain -3 reverb 45 50 80 trim "${samples}s" "${samples}s"
    # Vorbis overshoots the peak a little, hence the extra half decibel of headroom.
    "${SOX[@]}" "${prefix}_twice.wav" -r "$RATE" -c 2 -C 3 "$OUT/$name" \
        fade t 0.003 -0 0.003 norm -3.5
    WRITTEN+=("$OUT/$name")
}

# Track 0: C major, 4/4 at 75 bpm, I-vi-IV-V with a plucked arpeggio.
T0="$WORK/t0"
ARP8="0 7 12 12+T 19 12+T 12 7"
PROG0=(-9:4 -12:3 -16:4 -14:4)
for _ in 1 2 3; do
    chord_layers "$T0" 0.4 "$ARP8" pluck "${PROG0[@]}"
done
melody_layer "$T0" 0.4 flute r:32
melody_layer "$T0" 0.4 flute 7:3 5:1 3:2 -2:2 0:3 3:1 7:4 8:2 7:2 3:2 0:2 2:3 3:1 5:4
melody_layer "$T0" 0.4 flute 10:2 7:2 3:4 7:2 3:2 0:4 0:2 3:2 8:2 7:2 5:4 2:2 r:2
render_track music0.ogg "$T0"

# Track 1: A minor, a rolling 6/8 with bell tones; ends on E major to lead home.
T1="$WORK/t1"
ARP6="0 7 12 12+T 12 7"
PROG1=(-12:3 -16:4 -9:4 -14:4 -12:3 -16:4 -19:3 -17:4)
for _ in 1 2 3; do
    chord_layers "$T1" 0.3 "$ARP6" bell "${PROG1[@]}"
done
melody_layer "$T1" 0.3 flute r:48
melody_layer "$T1" 0.3 flute 7:3 3:3 0:2 3:1 8:3 7:3 10:3 5:6 3:3 7:3 8:2 7:1 3:3 5:3 8:3 7:3 -1:3
melody_layer "$T1" 0.3 flute 12:6 15:3 12:3 10:6 10:3 5:3 7:6 8:3 12:3 8:3 5:3 7:6
render_track music1.ogg "$T1"

# ----------------------------------------------------------------------------------

echo "wrote:"
for f in "${WRITTEN[@]}"; do
    dur=$(sox --i -D "$f")
    peak=$(sox "$f" -n stat 2>&1 | awk '/Maximum amplitude/ { m = $3 } /Minimum amplitude/ { n = -$3 }
        END { p = (m > n ? m : n); printf "%.2f", (p > 0 ? 20 * log(p) / log(10) : -999) }')
    printf '  %-44s %7.3f s  peak %6s dBFS\n' "${f#"$ROOT"/}" "$dur" "$peak"
done
total=$(du -cb "$OUT"/*.wav "$OUT"/*.ogg | awk 'END { print $1 }')
echo "assets/sounds total: $total bytes"
