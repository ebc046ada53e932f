#!/usr/bin/env bash
# Lays out the data the browser build preloads: the assets as they are, but every WAV sound as
# OGG Vorbis (a fraction of the bytes to download; the game finds "sounds/x" as x.wav or x.ogg),
# and the two label fonts, cut down to the characters the game can show.
#
#   bash tools/make_web_data.sh ASSETS_DIR OUT_DIR
#
# OUT_DIR/assets and OUT_DIR/fonts are made anew. Needs oggenc (vorbis-tools) and pyftsubset
# (fonttools); the fonts come from fonts-dejavu-core.
set -euo pipefail
die() { echo "make_web_data: $*" >&2; exit 1; }
[ $# -eq 2 ] || die "usage: make_web_data.sh ASSETS_DIR OUT_DIR"
assets=$1
out=$2
command -v oggenc >/dev/null || die "oggenc not found; install the Debian package 'vorbis-tools'"
command -v pyftsubset >/dev/null || die "pyftsubset not found; install the Debian package 'fonttools'"
fonts=/usr/share/fonts/truetype/dejavu
for f in DejaVuSans.ttf DejaVuSans-Bold.ttf; do
  [ -f "$fonts/$f" ] || die "$fonts/$f not found; install the Debian package 'fonts-dejavu-core'"
done

rm -rf "$out/assets" "$out/fonts"
mkdir -p "$out"
cp -R "$assets" "$out/assets"
for wav in "$out"/assets/sounds/*.wav; do
  [ -e "$wav" ] || continue
  # Quality 4 (about 128 kbit/s for stereo, less for these mono clips) keeps the effects clean.
  oggenc --quiet --quality 4 --output "${wav%.wav}.ogg" "$wav" || die "oggenc failed on $wav"
  rm "$wav"
done

# Latin letters with their accents, punctuation, arrows and the shapes a label may use.
mkdir -p "$out/fonts"
for f in DejaVuSans.ttf DejaVuSans-Bold.ttf; do
  pyftsubset "$fonts/$f" --output-file="$out/fonts/$f" \
    --unicodes='U+0020-007E,U+00A0-024F,U+2000-206F,U+20AC,U+2190-21FF,U+2500-25FF,U+2600-26FF' \
    --layout-features='kern,liga' --no-hinting 2>/dev/null || die "pyftsubset failed on $f"
done
