#!/usr/bin/env bash
# Makes the fixtures of the decoding paths that make-fixtures.sh's files do not take, with the outside
# writers that produce them (most such paths are built byte by byte in DecodingPaths_test.cpp instead).
# Run from anywhere; it rewrites the files beside itself.
set -euo pipefail
cd "$(dirname "$0")"

# psd-grey-alpha: ref-grey with an alpha channel (its negative): a grey composite of two channels.
convert ref-grey.pgm \( ref-grey.pgm -negate \) -alpha off -compose CopyOpacity -composite psd:psd-grey-alpha.psd
# psd-cmyk-alpha: ref-rgb in CMYK with an alpha channel (ref-grey stretched over it): five channels.
convert ref-rgb.ppm \( ref-grey.pgm -resize 20x15\! \) -alpha off -compose CopyOpacity -composite -colorspace CMYK \
    psd:psd-cmyk-alpha.psd
