#!/usr/bin/env bash
# Seeds of the fuzz targets: small files of the formats whose reading we rework, copied from the qvgraph
# fixtures (tests/data/qvgraph, made by its make-fixtures.sh) or written here by ImageMagick's convert.
# Run from anywhere; it rewrites the files beside itself. Run a target over them with a scratch corpus
# first, so that new inputs land there:
#   build-fuzz/fuzz/fuzz_image_codecs /tmp/corpus tests/fuzz/seeds/fuzz_image_codecs -max_total_time=300
set -euo pipefail
cd "$(dirname "$0")"
fixtures=../../data/qvgraph
out=fuzz_image_codecs
mkdir -p "$out"
for f in bmp-565-ramp.bmp sgi-grey.bw sgi-grey16.sgi rla-matte.rla xpm-x11-names.xpm xpm-none.xpm; do
    cp "$fixtures/$f" "$out/$f"
done
# A 16-bit bitmap with an alpha bit (1-5-5-5): it loads at 32 bits.
convert "$fixtures/ref16.ppm" "$fixtures/mask16.pgm" -alpha off -compose CopyOpacity -composite \
    -define bmp:subtype=ARGB1555 bmp:"$out/bmp-1555.bmp"
