#!/usr/bin/env bash
# Builds the seed corpora of the fuzz targets from real files into one folder per target:
#   scripts/make-fuzz-corpora.sh [OUT]          (default build-fuzz/corpus)
# Sources: the test fixtures, Debian's icons and pixmaps, nsis-common's icons and installer stubs, libwine's
# executables, and ImageMagick's `convert` output of one Debian icon in every format it writes. A source
# whose package is missing is named and skipped. The folders are rebuilt from scratch on every run.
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
icon.ico
cursor.cur
rgb.jpg
grey.jpg -colorspace Gray
bw.jbg -monochrome
rgb.pcd
rgb.pct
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
# The image file list's item reads the same input.
mkdir -p "$out/fuzz_image_file_item"
cp "$out/fuzz_isee_bitmap"/* "$out/fuzz_image_file_item"/ 2>/dev/null || true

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

du -sh "$out"/* | sed 's/^/make-fuzz-corpora: /'
