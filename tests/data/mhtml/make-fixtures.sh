#!/usr/bin/env bash
# Makes the splitter's fixtures: a page with a PNG, a GIF, a JPEG and one PNG twice (once with a fragment),
# saved as an MHTML copy by the web engine (build/tests/mhtml_saver, built with the tests), beside the
# pictures it holds. The pictures are drawn with ImageMagick's convert.
#   tests/data/mhtml/make-fixtures.sh [BUILD]        (default build)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../../../build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$here"
convert -size 16x16 xc:'#ff0000' red.png
convert -size 8x8 xc:'#00ff00' green.gif
convert -size 16x16 xc:'#0000ff' -quality 90 blue.jpg
cp red.png green.gif blue.jpg "$work"/
cat > "$work/page.html" <<'HTML'
<html><head><title>Fixture</title></head><body>
<p>Three pictures, one of them twice.</p>
<img src="red.png"><img src="green.gif"><img src="blue.jpg"><img src="red.png#again">
</body></html>
HTML
"$build/tests/mhtml_saver" "$work/page.html" "$here/page.mhtml"
chmod 644 "$here/page.mhtml"
# The copy names the pictures by the scratch folder's file addresses; keep them as the engine wrote them.
echo "made $(ls "$here")"
