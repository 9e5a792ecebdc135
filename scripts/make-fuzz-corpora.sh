#!/usr/bin/env bash
# Builds the seed corpora of the fuzz targets from real files into one folder per target:
#   scripts/make-fuzz-corpora.sh [OUT]          (default build-fuzz/corpus)
# Sources: the test fixtures, Debian's icons, pixmaps and message catalogues, nsis-common's icons and
# installer stubs, libwine's executables and their resources (wrestool), ImageMagick's `convert` output of
# one Debian icon in every format it writes, netpbm's and the Python imaging library's, and files written
# here where no tool writes the format (metafiles, our own list and library formats). A source whose package
# is missing is named and skipped. The folders are rebuilt from scratch on every run.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$top/build-fuzz/corpus}"
fixtures="$top/tests/data"
rm -rf "$out"
mkdir -p "$out"

limit=65536  # bytes a seed may have: small seeds keep the fuzzers fast
seed() {  # seed TARGET FILE...: copies files of at most $limit bytes, named by content so repeats collapse
    local target="$1"; shift
    mkdir -p "$out/$target"
    local f
    for f in "$@"; do
        [ -f "$f" ] && [ "$(stat -c %s "$f")" -le "$limit" ] || continue
        cp "$f" "$out/$target/$(sha1sum "$f" | cut -c1-16)"
    done
}
missing() { echo "make-fuzz-corpora: $1 is missing; its seeds are left out" >&2; }
first() { find "$@" -type f 2>/dev/null | sort | head -n 40; }

# convert's output of one icon in every format the targets read.
made="$(mktemp -d)"
trap 'rm -rf "$made"' EXIT
icon=/usr/share/icons/hicolor/32x32/apps/display-im6.q16.png
if command -v convert >/dev/null && [ -f "$icon" ]; then
    src="$made/src.png"
    convert "$icon" -resize 24x24 "$src"
    while read -r name options; do
        # shellcheck disable=SC2086  # the options are words
        convert "$src" $options "$made/$name" 2>/dev/null || echo "make-fuzz-corpora: convert could not write $name" >&2
    done <<'LIST'
rgb.bmp -type TrueColor
pal8.bmp -type Palette
os2.bmp3 -type Palette
rgb.gif
big-screen.gif -repage 4000x3000+100+50
max-screen.gif -repage 65535x65535+65000+65000
icon.ico
cursor.cur
rgb.jpg
grey.jpg -colorspace Gray
bw.jbg -monochrome
rgb.pcd
rgb.pct
pal.pct -type Palette
grey.pct -colorspace Gray
bw.pct -monochrome
rgba.pct -type TrueColorAlpha
jpeg.pct -compress JPEG
rgb.pcx
pal.pcx -type Palette
bw.pbm -monochrome
grey.pgm -colorspace Gray
rgb.ppm
rgb8.png -type Palette
rgb24.png -type TrueColor
rgba.png -type TrueColorAlpha
grey.png -colorspace Gray
interlaced.png -interlace PNG
deep.png -depth 16
comment.png -set comment written-by-convert
rgb.psd
rgb.ras
rgba.sgi
rgb.tga -type TrueColor
rle.tga -compress RLE
plain.tif -compress None
lzw.tif -compress LZW
zip.tif -compress Zip
packbits.tif -compress RLE
jpeg.tif -compress JPEG
group4.tif -monochrome -compress Group4
pal.tif -type Palette
big-endian.tif -endian MSB
bw.xbm -monochrome
rgb.xpm
LIST
    # An animation whose frames lie far apart on a screen much larger than either.
    convert -delay 10 -dispose Background \( "$src" -repage 3000x2000+0+0 \) \
        \( "$src" -flip -repage 3000x2000+2000+1500 \) "$made/big-screen-frames.gif" ||
        echo "make-fuzz-corpora: convert could not write big-screen-frames.gif" >&2
    # netpbm's PICT writer besides convert's.
    if command -v ppmtopict >/dev/null; then
        convert "$src" -background white -flatten ppm:- | ppmtopict >"$made/netpbm.pct" 2>/dev/null ||
            echo "make-fuzz-corpora: ppmtopict could not write netpbm.pct" >&2
    else
        missing "netpbm"
    fi
    # PNGs with text chunks as the imaging library writes them: plain, compressed and international text
    # (tEXt, zTXt, iTXt), on a true-colour and a palette picture.
    if /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
        /usr/bin/python3 - "$src" "$made" <<'PY'
import sys
from PIL import Image, PngImagePlugin
source, out = sys.argv[1], sys.argv[2]
info = PngImagePlugin.PngInfo()
info.add_text('Title', 'Seed with text')
info.add_text('Comment', 'compressed text ' * 40, zip=True)
info.add_itxt('Description', 'Gr\u00fc\u00dfe \u4e2d\u6587', lang='de', tkey='Beschreibung')
info.add_itxt('Author', 'international, compressed ' * 20, lang='en', tkey='Author', zip=True)
picture = Image.open(source)
picture.save('%s/text-rgba.png' % out, pnginfo=info)
picture.convert('RGB').quantize(16).save('%s/text-pal.png' % out, pnginfo=info)
PY
        [ -f "$made/text-pal.png" ] || echo "make-fuzz-corpora: the imaging library could not write text PNGs" >&2
    else
        missing "python3-pil"
    fi
else
    missing "ImageMagick's convert or its icon"
fi
made_files() { for e in "$@"; do ls "$made"/*."$e" 2>/dev/null; done; }

# Enhanced metafiles with text (EMR_EXTCREATEFONTINDIRECTW, EMR_EXTTEXTOUTW with and without advances,
# clipped and opaque, in a few faces and scripts), so the runs reach the text code of the metafile reader (and the
# table's reader, below).
if command -v python3 >/dev/null; then
    python3 - "$made" <<'PY'
import struct, sys

def header(size, records):
    return struct.pack('<II4i4iIIIIHHIIIiiii', 1, 88, 0, 0, 199, 99, 0, 0, 5292, 2646, 0x464D4520, 0x10000,
                       size, records, 2, 0, 0, 0, 0, 1024, 768, 270, 203)

def font(face, height, weight, italic, charset):
    name = face.encode('utf-16-le')[:62].ljust(64, b'\0')
    return struct.pack('<IIIiiiiiBBBBBBBB', 82, 104, 1, height, 0, 0, 0, weight, italic, 0, 0, charset, 0, 0, 0, 0) + name

def text(x, y, s, options, advances, mode=1):
    chars = s.encode('utf-16-le')
    n = len(chars) // 2
    chars = chars.ljust((len(chars) + 3) & ~3, b'\0')
    dx = struct.pack('<%dI' % n, *([advances] * n)) if advances else b''
    off_dx = 76 + len(chars) if advances else 0
    body = struct.pack('<4iIffiiIII4iI', 0, 0, 199, 99, mode, 0.0, 0.0, x, y, n, 76, options, 2, 2, 150, 60, off_dx)
    return struct.pack('<II', 84, 8 + len(body) + len(chars) + len(dx)) + body + chars + dx

def metafile(records):
    records = [font(*records[0]), struct.pack('<III', 37, 12, 1), struct.pack('<III', 24, 12, 0x2040c0)] \
        + records[1:] + [struct.pack('<IIIII', 14, 20, 0, 16, 20)]
    body = b''.join(records)
    return header(88 + len(body), len(records) + 1) + body

cases = {
    'text-plain': [('DejaVu Sans', -16, 400, 0, 0), text(4, 20, 'Hello, metafile', 0, 0)],
    'text-advances': [('DejaVu Serif', -12, 700, 1, 0), text(4, 40, 'Spaced out', 0, 9),
                      text(4, 70, 'second line', 4, 7)],
    'text-clipped-opaque': [('Liberation Mono', -20, 400, 0, 0), text(0, 10, 'clipped and opaque', 6, 0)],
    'text-scripts': [('Sans', 24, 400, 0, 1), text(2, 30, '\u00e9\u00df \u03a9\u0416 \u05d0\u0628 \u4e2d\u6587', 0, 0),
                     text(2, 60, '\U0001F600 \u2603', 0, 11)],
    'text-advanced-mode': [('DejaVu Sans', -30, 900, 0, 0), text(10, 50, 'GM_ADVANCED', 0, 0, mode=2)],
    'text-empty': [('', 0, 0, 0, 0), text(0, 0, '', 0, 0)],
}
for name, records in cases.items():
    with open('%s/%s.emf' % (sys.argv[1], name), 'wb') as out:
        out.write(metafile(records))
PY
else
    missing "python3"
fi

# Windows metafiles with a bitmap in them, as drawing programs keep a picture pasted into a drawing:
# StretchDIB with 24 bits, DIBStretchBlt with 8 bits and a palette, DIBBitBlt with 1 bit, each behind the
# placeable header and beside a drawn rectangle. No Debian tool writes metafiles, so the records are
# written here.
if command -v python3 >/dev/null; then
    python3 - "$made" <<'PY'
import struct, sys

def record(function, params=b''):
    params += b'\0' * (len(params) & 1)
    return struct.pack('<IH', 3 + len(params) // 2, function) + params

def dib(width, height, bits):
    colours = 1 << bits if bits <= 8 else 0
    palette = b''.join(struct.pack('<BBBB', (i * 85) & 255, (i * 170) & 255, (255 - i * 16) & 255, 0)
                       for i in range(colours))
    stride = (width * bits + 31) // 32 * 4
    rows = b''.join(bytes(((x * 37 + y * 11) & 255) for x in range(stride)) for y in range(height))
    header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, len(rows), 2835, 2835, colours, 0)
    return header + palette + rows

def metafile(picture):
    body = record(0x020B, struct.pack('<hh', 0, 0))                  # SetWindowOrg
    body += record(0x020C, struct.pack('<hh', 48, 64))               # SetWindowExt (y, x)
    body += record(0x02FC, struct.pack('<HIH', 0, 0x00C000, 0))      # CreateBrushIndirect: green
    body += record(0x012D, struct.pack('<H', 0))                     # SelectObject
    body += record(0x041B, struct.pack('<hhhh', 48, 64, 0, 0))       # Rectangle (bottom, right, top, left)
    body += picture + record(0x0000)
    header = struct.pack('<HHHIHIH', 1, 9, 0x300, (18 + len(body)) // 2, 1, len(picture) // 2, 0)
    placeable = struct.pack('<IHhhhhHI', 0x9AC6CDD7, 0, 0, 0, 64, 48, 96, 0)
    checksum = 0
    for word in struct.unpack('<10H', placeable):
        checksum ^= word
    return placeable + struct.pack('<H', checksum) + header + body

SRCCOPY = 0x00CC0020
pictures = {
    # StretchDIB: raster operation, colour use, source height, width, y, x, destination height, width, y, x
    'stretchdib-24': record(0x0F43, struct.pack('<IH8h', SRCCOPY, 0, 12, 16, 0, 0, 24, 32, 8, 16)
                            + dib(16, 12, 24)),
    # DIBStretchBlt: raster operation, source height, width, y, x, destination height, width, y, x
    'dibstretchblt-8': record(0x0B41, struct.pack('<I8h', SRCCOPY, 10, 10, 0, 0, 40, 40, 4, 4)
                              + dib(10, 10, 8)),
    # DIBBitBlt: raster operation, source y, x, height, width, destination y, x
    'dibbitblt-1': record(0x0940, struct.pack('<I6h', SRCCOPY, 0, 0, 8, 24, 20, 30) + dib(24, 8, 1)),
}
for name, picture in pictures.items():
    with open('%s/%s.wmf' % (sys.argv[1], name), 'wb') as out:
        out.write(metafile(picture))
PY
else
    missing "python3"
fi

# Every file of the table, its first byte naming the row as fuzz_isee_bitmap reads it.
rows=(ANI BMP BW CUR EMF GIF ICO JBG JPG PCD PCT PCX PIC PIX PBM PNG PSD RAS RLA RLE SGI TGA TIF WMF XBM XPM)
row_of() {  # the row of an extension, by the table's main and extra extensions
    case "${1^^}" in
        DIB|BMP3) echo 1 ;; JBIG) echo 7 ;; JPEG) echo 8 ;; PCDS) echo 9 ;; PICT) echo 10 ;;
        MATTE|ALPHA|MASK) echo 13 ;; PGM|PPM) echo 14 ;; RGB|RGBA) echo 20 ;; TIFF) echo 22 ;; APM) echo 23 ;;
        *) local i; for i in "${!rows[@]}"; do [ "${rows[$i]}" = "${1^^}" ] && echo "$i" && return; done ;;
    esac
    return 0  # an extension of no row (a fixture's script, say) gives an empty row, not a failure
}
mkdir -p "$out/fuzz_isee_bitmap"
# The targets of one row each (the formats decoded through GraphicsMagick) get the files of their row as
# they are.
one_row=(gif:GIF jpeg:JPG pcx:PCX pnm:PBM tga:TGA rle:RLE jbig:JBG ras:RAS pict:PCT wmf:WMF)
for f in $(find "$fixtures/qvgraph" -type f -name '*.*' ! -name '*.sh' ! -name '*.gz' | sort) \
    $(ls "$made"/* 2>/dev/null); do
    ext="${f##*.}"
    row="$(row_of "$ext" || true)"  # a fixture of no row (a script) is skipped
    [ -n "$row" ] && [ "$(stat -c %s "$f")" -le "$limit" ] || continue
    name="$(sha1sum "$f" | cut -c1-16)"
    { printf "\\$(printf %03o "$row")"; cat "$f"; } >"$out/fuzz_isee_bitmap/$name"
    for pair in "${one_row[@]}"; do
        if [ "$(row_of "${pair#*:}")" = "$row" ]; then
            mkdir -p "$out/fuzz_isee_${pair%%:*}"
            cp "$f" "$out/fuzz_isee_${pair%%:*}/$name"
        fi
    done
done
# The image file list's item and the icons made from picture files read the same input.
for target in fuzz_image_file_item fuzz_imagefile_icons; do
    mkdir -p "$out/$target"
    cp "$out/fuzz_isee_bitmap"/* "$out/$target"/ 2>/dev/null || true
done

seed fuzz_metafile $(first "$fixtures" -name '*.emf') $(made_files emf)
seed fuzz_png $(first "$fixtures" -name '*.png') $(made_files png) \
    $(first /usr/share/icons/Adwaita/16x16/legacy /usr/share/icons/hicolor/16x16 -name '*.png' | head -n 20)
seed fuzz_tiff $(first "$fixtures" -name '*.tif*') $(made_files tif)
seed fuzz_xpm $(first "$fixtures" -name '*.xpm') $(made_files xpm) $(first /usr/share/pixmaps -name '*.xpm')
seed fuzz_icon_importer $(first "$fixtures" -name '*.ico' -o -name '*.cur') $(made_files ico cur)
if [ -d /usr/share/nsis/Contrib/Graphics/Icons ]; then
    seed fuzz_icon_importer $(first /usr/share/nsis/Contrib/Graphics/Icons -name '*.ico')
else
    missing "nsis-common"
fi
# The cursor file reader: our zoom cursors, the cursor fixtures and convert's cursor.
seed fuzz_cursor_file "$top"/convertor/Cursor/*.cur $(first "$fixtures" -name '*.cur') $(made_files cur)

# The zip extractor gets the archives of its tests (the large ones stay out by size).
if command -v python3 >/dev/null; then
    python3 "$fixtures/zip/make_test_zips.py" "$made/zips"
    seed fuzz_zip_extractor "$made"/zips/*.zip
else
    missing "python3"
fi

# The link file reader: gettext's plain address files and the desktop's own entries.
seed fuzz_link_file $(first /usr/share/gettext/projects -name '*.url') \
    $(first /usr/share/applications -name '*.desktop' | head -n 10)

# The desktop-entry reader: the desktop's own entries and MIME cache, any mimeapps.list and defaults.list
# of the system and the user, and a mimeapps.list and an entry written here with every kind of line.
xdg_lists=$(ls /usr/share/applications/mimeinfo.cache /usr/share/applications/*.list /etc/xdg/*.list \
    "$HOME"/.config/mimeapps.list "$HOME"/.local/share/applications/*.list 2>/dev/null || true)
cat >"$made/mimeapps.list" <<'TEXT'
[Default Applications]
image/png=org.example.Viewer.desktop;display-im6.q16.desktop;
[Added Associations]
image/png=a.desktop;b\;c.desktop;;
image/x-icon=fuzz.desktop
[Removed Associations]
image/png=b.desktop
TEXT
cat >"$made/entry.desktop" <<'TEXT'
# a comment
[Desktop Entry]
Type=Application
Name=Icon\sEditor
Name[de]=Symbol-Editor
Icon=editor
Exec="/opt/My Editor/ed" --open %F %i %c %k %% %d \$HOME "a \"q\""
MimeType=image/png;image/x-icon;
Hidden=false
[Desktop Action New]
Exec=ed --new %u
TEXT
seed fuzz_desktop_entry $(first /usr/share/applications -name '*.desktop' | head -n 20) $xdg_lists \
    "$made/mimeapps.list" "$made/entry.desktop"

# The user-dirs.dirs reader: xdg-user-dirs' defaults, the user's own file and one written here as
# xdg-user-dirs-update writes it, with an absolute path, quotes and escapes.
cat >"$made/user-dirs.dirs" <<'TEXT'
# This file is written by xdg-user-dirs-update
XDG_DESKTOP_DIR="$HOME/Desktop"
XDG_DOWNLOAD_DIR="$HOME/Down loads"
XDG_TEMPLATES_DIR="/srv/shared/\"templates\""
XDG_PICTURES_DIR="$HOME/Bilder"
XDG_PICTURES_DIR=$HOME/later
TEXT
seed fuzz_user_dirs /etc/xdg/user-dirs.defaults "${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs" \
    "$made/user-dirs.dirs"

# The protected text: clear texts, and the protected form's prefix with base64url behind it.
printf 'secret' >"$made/clear.txt"
printf 'zpw1:' >"$made/prefix.txt"
printf 'zpw1:%s' "$(head -c 40 /dev/urandom | base64 -w0 | tr '+/' '-_' | tr -d '=')" >"$made/protected.txt"
seed fuzz_protected_text "$made/clear.txt" "$made/prefix.txt" "$made/protected.txt"

# The update document: one as the update server writes it, a section per language.
cat >"$made/update.ini" <<'TEXT'
[English]
Version_Major=5
Version_Minor=1
LibCount=120
IconCount=24000
DownURL=http://127.0.0.1/download.html
IconDownURL=  http://127.0.0.1/icons.html
[Deutsch]
Version_Major=5
Version_Minor=05
LibCount=-1
IconCount=99999999999
DownURL=
TEXT
seed fuzz_update_offer "$made/update.ini"

# The bitmap file reader: the fixtures' bitmaps and convert's.
seed fuzz_bmp_file $(first "$fixtures" -name '*.bmp') $(made_files bmp bmp3)

# The language layer: the test fixtures' language files.
seed fuzz_language $(first "$fixtures/config" -name '*.lan')

# The clipboard's pictures, the first byte naming the type as fuzz_clipboard_image reads it: bitmaps as
# device-independent bitmaps (without their file header) and as image/bmp, PNGs, icons and GIFs.
mkdir -p "$out/fuzz_clipboard_image"
clip() {  # clip TYPE-NUMBER SKIP FILE...: the files from byte SKIP on, behind the type's number
    local number="$1" skip="$2"; shift 2
    local f
    for f in "$@"; do
        [ -f "$f" ] && [ "$(stat -c %s "$f")" -le "$limit" ] || continue
        { printf "\\$(printf %03o "$number")"; tail -c +"$((skip + 1))" "$f"; } \
            >"$out/fuzz_clipboard_image/$number-$(sha1sum "$f" | cut -c1-16)"
    done
}
clip 0 14 $(first "$fixtures" -name '*.bmp' | head -n 10) $(made_files bmp)
clip 1 0 $(made_files bmp)
clip 2 0 $(made_files png)
clip 3 0 $(made_files ico)
clip 4 0 $(made_files gif)

# The hand-over server: conversations as the programs hold them (connect, then executes and pokes of
# text lines), a refused one and one out of turn, each behind the size of the pieces it is cut into.
if command -v python3 >/dev/null; then
    python3 - "$out/fuzz_handover_server" <<'PY'
import os, struct, sys

def frame(kind, payload=b''):
    return struct.pack('<IBBI', 0x3144485A, 1, kind, len(payload)) + payload

def text(s):
    b = s.encode()
    return struct.pack('<H', len(b)) + b

connect = lambda service, topic: frame(1, text(service) + text(topic))
execute = lambda data: frame(4, struct.pack('<H', 1) + data)
poke = lambda item, data: frame(5, text(item) + struct.pack('<H', 1) + data)
talks = {
    'open-files': connect('Librarian', 'ddeServer') + execute(b'/tmp/a.icl\r\n/tmp/b c.exe\r\n\0'),
    'poke': connect('librarian', 'SYSTEM') + poke('Files', b'/tmp/a.png\r\n\0') + execute(b'\0'),
    'refused': connect('Netpick', 'ddeServer') + execute(b'x\0'),
    'out-of-turn': execute(b'/tmp/a.icl\0') + connect('Librarian', 'ddeServer'),
    'truncated': connect('Librarian', 'ddeServer') + frame(4, b'')[:8],
}
os.makedirs(sys.argv[1], exist_ok=True)
for name, talk in talks.items():
    for piece in (0, 6, 255):
        with open('%s/%s-%d' % (sys.argv[1], name, piece), 'wb') as out:
            out.write(bytes([piece]) + talk)
PY
else
    missing "python3"
fi

# The programs' hand-over handlers: the texts of executes and pokes as Explorer and the second instance
# send them (CR LF after each line, a NUL at the end), naming the files the Librarian target keeps in its
# current folder, a folder, missing and odd names; the Librarian target's first byte chooses an execute
# (0), a poke on the window's item (1) or on another item (2).
if command -v python3 >/dev/null; then
    python3 - "$out" <<'PY'
import os, sys
out = sys.argv[1]
def text(*lines, end=b'\r\n'):
    return b''.join(l + end for l in lines) + b'\0'
librarian = {
    'one-icon': text(b'a.ico'),
    'two-files': text(b'a.ico', b'folder/b.ico'),
    'folder': text(b'folder'),
    'not-a-library': text(b'folder/not a library.icl'),
    'missing': text(b'/nonexistent/library.icl', b'missing.ico'),
    'quoted': text(b'"a.ico"', b"'folder'"),
    'not-utf8': text(b'\xff\xfe.ico', b'caf\xe9.icl'),
    'blank-lines': text(b'', b'a.ico', b''),
    'bare-breaks': b'a.ico\nfolder/b.ico\rfolder',
    'after-nul': b'a.ico\0folder\r\n',
    'long': text(b'x' * 5000 + b'.icl'),
}
os.makedirs(out + '/fuzz_librarian_handover', exist_ok=True)
for name, data in librarian.items():
    for request in (0, 1, 2):
        with open('%s/fuzz_librarian_handover/%s-%d' % (out, name, request), 'wb') as f:
            f.write(bytes([request]) + data)
netpick = {
    'page': text(b'Icons - Example', b'http://127.0.0.1/a.png', b'a', b'http://127.0.0.1/b.gif', b'b'),
    'title-only': text(b'Untitled'),
    'unpaired': text(b'T', b'http://127.0.0.1/a.png'),
    'utf8': text('Gr\u00fc\u00dfe \u4e2d\u6587'.encode(), 'http://127.0.0.1/\u00e9.png'.encode(), '\u00e9'.encode()),
    'not-utf8': text(b'\xff\xfe', b'http://127.0.0.1/\xe9.png', b'\xc3'),
    'empty': b'\0',
}
os.makedirs(out + '/fuzz_netpick_handover', exist_ok=True)
for name, data in netpick.items():
    with open('%s/fuzz_netpick_handover/%s' % (out, name), 'wb') as f:
        f.write(data)
PY
else
    missing "python3"
fi

# The layout file: texts as the window writes them and damaged ones (first byte 0), window states (1), and
# the toolbars arranged in the window itself, its saved state then patched (2: a byte per toolbar, then
# offset and value pairs).
mkdir -p "$out/fuzz_librarian_layout"
# shellcheck disable=SC2059  # the contents are written as printf's escapes
layout() { printf "$2" >"$out/fuzz_librarian_layout/$1"; }
layout ini-empty '\000'
layout ini-no-state '\000[frmMain]\nWidth=640\n'
layout ini-not-base64 '\000[frmMain]\nState=@@@ not base64 @@@\n'
layout ini-foreign '\000[frmMain]\nState=bm8gd2luZG93IHN0YXRlIGF0IGFsbA==\n'
layout ini-broken '\000\000\377\376[frmMain\nState'
layout state-text '\001no window state at all'
layout arranged-designed '\002\000\000\000'
layout arranged-hidden '\002\001\000\001'
layout arranged-areas '\002\002\004\016'
layout arranged-patched '\002\000\002\000\020\001\030\377\040\200'
# Inputs kept beside the fuzz targets, one folder each: hand-made seeds and the inputs fuzzing once found
# slow (a window state read for minutes, a JBIG page of 26 bytes drawn a pixel at a time).
for kept in "$top"/tests/fuzz/seeds/fuzz_*/; do
    seed "$(basename "$kept")" "$kept"*
done

# The saved-page splitter: a message as the web engine writes one, its images base64, quoted-printable and
# raw, made from the test fixtures' PNG and GIF.
mhtml="$made/page.mhtml"
{
    printf 'From: <Saved by Blink>\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n\ttype="text/html";\r\n'
    printf '\tboundary="----MultipartBoundary--seed----"\r\n\r\n\r\n'
    printf -- '------MultipartBoundary--seed----\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: quoted-printable\r\n'
    printf 'Content-Location: http://127.0.0.1/\r\n\r\n<html><img src=3D"a.png"></html>=\r\n\r\n'
    n=0
    for f in $(first "$fixtures" -name '*.png' | head -n 2) $(first "$fixtures" -name '*.gif' | head -n 2); do
        printf -- '------MultipartBoundary--seed----\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n'
        printf 'Content-Location: http://127.0.0.1/%s.png#x\r\n\r\n' "$n"
        base64 -w 76 "$f" | sed 's/$/\r/'
        n=$((n + 1))
    done
    printf -- '------MultipartBoundary--seed------\r\n'
} > "$mhtml"
seed fuzz_mhtml_split "$mhtml" "$fixtures"/mhtml/page.mhtml

# The executable readers get small real executables: nsis-common's stubs and libwine's smallest programs.
wine=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
if [ -d "$wine" ]; then
    limit=262144
    seed fuzz_executable_icons $(ls -S "$wine"/*.exe | tail -n 10) $(first /usr/share/nsis/Stubs | head -n 4)
else
    missing "libwine"
fi

# The whole-file reads of executables and libraries: nsis-common's stubs and the test fixtures' libraries
# and executables, with libwine's smallest programs when it is there.
limit=262144
seed fuzz_executable_file $(first /usr/share/nsis/Stubs | head -n 4) \
    $(first "$fixtures" -name '*.icl' -o -name '*.exe' -o -name '*.dll' | head -n 20)
[ -d "$wine" ] && seed fuzz_executable_file $(ls -S "$wine"/*.exe | tail -n 4)

# Icon image blocks and packed bitmaps as programs store them: wrestool's raw icon and bitmap resources of
# nsis-common's stubs and libwine's dialog libraries, the images of nsis-common's icon files, and the
# bitmap files of the fixtures and convert without their file header.
limit=65536
blocks="$made/blocks"
dibs="$made/dibs"
mkdir -p "$blocks" "$dibs"
if command -v wrestool >/dev/null; then
    for exe in $(first /usr/share/nsis/Stubs | head -n 2) "$wine"/user32.dll "$wine"/comctl32.dll; do
        [ -f "$exe" ] || continue
        wrestool -x --raw -t 3 -o "$blocks" "$exe" 2>/dev/null || true
        wrestool -x --raw -t 2 -o "$dibs" "$exe" 2>/dev/null || true
    done
else
    missing "icoutils"
fi
for f in $(first "$fixtures" -name '*.bmp' | head -n 10) $(made_files bmp); do
    tail -c +15 "$f" >"$dibs/$(basename "$f").dib"
done
seed fuzz_bitmap_dib $(first "$dibs")

# The icon block target (two bytes for the mask's key point, then the block), icon records of legacy
# libraries (an image count, each image's size and bytes, the name) and the packed bitmaps they also
# read, and legacy libraries (.ilb: header, header strings, a lock text from version 2 on, then records)
# made of those blocks.
if command -v python3 >/dev/null; then
    python3 - "$out" "$blocks" "$dibs" /usr/share/nsis/Contrib/Graphics/Icons <<'PY'
import hashlib, os, struct, sys
out, blocks_dir, dibs_dir, icons_dir = sys.argv[1:5]
limit = 65536

def files(folder, count=40):
    if not os.path.isdir(folder):
        return []
    names = sorted(n for n in os.listdir(folder) if os.path.getsize(os.path.join(folder, n)) <= limit)
    return [open(os.path.join(folder, n), 'rb').read() for n in names[:count]]

def ico_images(data):
    reserved, kind, count = struct.unpack_from('<HHH', data)
    images = []
    for i in range(count):
        size, offset = struct.unpack_from('<II', data, 6 + 16 * i + 8)
        images.append(data[offset:offset + size])
    return images

blocks = files(blocks_dir)
for data in files(icons_dir, 12):
    blocks += ico_images(data)
blocks = [b for b in blocks if 0 < len(b) <= limit]
dibs = files(dibs_dir, 20)

def write(target, data):
    os.makedirs(os.path.join(out, target), exist_ok=True)
    with open(os.path.join(out, target, hashlib.sha1(data).hexdigest()[:16]), 'wb') as f:
        f.write(data)

def record(images, name):
    data = struct.pack('<H', len(images))
    for image in images:
        data += struct.pack('<I', len(image)) + image
    return data + struct.pack('<H', len(name)) + name

def library(version, records, strings=(b'Seeds', b'make-fuzz-corpora', b'', b'icons', b'')):
    header = b'QVSOFT_GLYPHWORK_LIBRARY\0' + b'\0' + struct.pack('<HH', version, 0)
    header += struct.pack('<5H', *(len(s) for s in strings)) + struct.pack('<H', len(records))
    lock = b'\1\x08password' if version >= 2 else b''
    return header + b''.join(strings) + lock + b''.join(records)

for block in blocks:
    write('fuzz_icon_block', b'\x10\x10' + block)
groups = [blocks[i:i + 3] for i in range(0, len(blocks), 3)]
records = [record(group, ('Icon %d' % n).encode()) for n, group in enumerate(groups)]
for data in records[:20] + dibs:
    write('fuzz_icon_record', data)
for version in (0, 1, 2):
    write('fuzz_legacy_library', library(version, records[version * 4:version * 4 + 4]))
write('fuzz_legacy_library', library(1, records[:2], (b'Gr\xfc\xdfe', b'caf\xc3\xa9', b'x' * 99, b'', b'y' * 300)))
PY
else
    missing "python3"
fi

# The library lists: list files as the Libraries pane writes them (nested folders, in the current layout
# with counts and in the older one of paths alone), the legacy stream and ini forms of the folder tree.
if command -v python3 >/dev/null; then
    python3 - "$out" <<'PY'
import os, struct, sys
out = sys.argv[1]
tree = ('Libraries', ['\\Games.icl', '/home/user/icons/abs.icl'], [
    ('Tools', ['\\Tools\\Hammer.icl'], [('Deep', ['Sub\\deep.icl', 'caf\u00e9.icl'], [])]),
    ('Empty', [], []),
])

def nodes(folder):
    return 1 + len(folder[1]) + sum(nodes(f) for f in folder[2])

def list_file(folder, counts):
    name, libraries, folders = folder
    data = struct.pack('<H', len(name.encode())) + name.encode() + struct.pack('<i', len(folders))
    data += b''.join(list_file(f, counts) for f in folders) + struct.pack('<i', len(libraries))
    for n, path in enumerate(libraries):
        data += struct.pack('<H', len(path.encode())) + path.encode()
        data += struct.pack('<ii', 10 + n, n) if counts else b''
    return data

def short(text):
    return bytes([len(text.encode())]) + text.encode()

def stream(folder):
    name, libraries, folders = folder
    data = struct.pack('<iB', len(libraries), 1)
    for n, path in enumerate(libraries):
        data += short(path.rsplit('\\', 1)[-1]) + short(path) + struct.pack('<iB', 3 + n, n & 1)
    data += struct.pack('<i', len(folders))
    return data + b''.join(short(f[0]) + stream(f) for f in folders)

def ini(folder, section='-Libraries'):
    name, libraries, folders = folder
    lines = ['[%s]' % section, 'IsExpand=1', 'LibraryCount=%d' % len(libraries)]
    for n, path in enumerate(libraries):
        lines += ['LibraryName%d=%s' % (n, path.rsplit('\\', 1)[-1]), 'LibraryFileName%d=%s' % (n, path),
                  'LibraryIconCount%d=%d' % (n, 5 + n), 'LibraryLocked%d=%d' % (n, n & 1)]
    lines += ['FolderCount=%d' % len(folders)] + ['FolderName%d=%s' % (n, f[0]) for n, f in enumerate(folders)]
    text = '\r\n'.join(lines) + '\r\n'
    return text + ''.join(ini(f, section + '-' + f[0]) for f in folders)

files = {
    'brill35.l40': struct.pack('<i', nodes(tree)) + list_file(tree, True),
    'brill35.l35': struct.pack('<i', nodes(tree)) + list_file(tree, False),
    'stream-form': stream(tree),
    'ini-form': ini(tree).encode(),
}
for target in ('fuzz_library_lists', 'fuzz_library_list_file', 'fuzz_ini_file'):
    os.makedirs(os.path.join(out, target), exist_ok=True)
for name, data in files.items():
    targets = ['fuzz_library_lists'] + (['fuzz_library_list_file'] if name.startswith('brill') else []) \
        + (['fuzz_ini_file'] if name == 'ini-form' else [])
    for target in targets:
        with open(os.path.join(out, target, name), 'wb') as f:
            f.write(data)
PY
else
    missing "python3"
fi

# The hand-over frames: the hand-over server's conversations without the size of their pieces.
mkdir -p "$out/fuzz_handover_frames"
for f in "$out"/fuzz_handover_server/*; do
    if [ -f "$f" ]; then tail -c +2 "$f" >"$out/fuzz_handover_frames/$(basename "$f")"; fi
done

# Ini text: the language and configuration fixtures and the ini files written above (the update document,
# address files, desktop entries, lists and user folders).
seed fuzz_ini_file $(first "$fixtures/config" -name '*.lan' -o -name '*.ini') "$made/update.ini" \
    "$made/mimeapps.list" "$made/entry.desktop" "$made/user-dirs.dirs" \
    $(first /usr/share/gettext/projects -name '*.url' | head -n 5)

# Translated patterns: printf patterns of Debian's own message catalogues in a few languages and scripts
# (msgunfmt), one pattern a file, and the patterns of the language fixtures.
if command -v msgunfmt >/dev/null; then
    mkdir -p "$made/patterns"
    for lang in de fr ru ja ar; do
        for mo in /usr/share/locale/"$lang"/LC_MESSAGES/apt.mo /usr/share/locale/"$lang"/LC_MESSAGES/coreutils.mo; do
            if [ -f "$mo" ]; then msgunfmt --no-wrap "$mo" 2>/dev/null || true; fi
        done
    done | sed -n 's/^msgstr "\(.*%.*\)"$/\1/p' | sort -u | sed -n 1,60p | {
        n=0
        while IFS= read -r pattern; do
            printf '%b' "$pattern" >"$made/patterns/$n.txt"
            n=$((n + 1))
        done
    }
    seed fuzz_safe_format $(first "$made/patterns")
else
    missing "gettext"
fi
mkdir -p "$made/lan-patterns"
grep -h '%' $(first "$fixtures/config" -name '*.lan') 2>/dev/null | cut -d= -f2- | sed -n 1,20p | {
    n=0
    while IFS= read -r pattern; do
        printf '%s' "$pattern" >"$made/lan-patterns/$n.txt"
        n=$((n + 1))
    done
}
seed fuzz_safe_format $(first "$made/lan-patterns")

du -sh "$out"/* | sed 's/^/make-fuzz-corpora: /'
