#!/usr/bin/env bash
# Makes the image fixtures of the qvgraph tests with independent writers (netpbm, ImageMagick's convert,
# icoutils' icotool, OpenImageIO's oiiotool) from small reference pictures written here as plain PNM text.
# The few variants no installed tool writes (a top-down bitmap, RLE4, an animated cursor) are built byte by
# byte by the Python parts below. Run from anywhere; it rewrites the files beside itself.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# --- reference pictures ------------------------------------------------------------------------------
# ref16: 7 x 5, six colours (odd width: row padding shows).
cat > ref16.ppm <<'EOF'
P3
7 5
255
255 0 0  0 255 0  0 0 255  255 255 255  0 0 0  128 128 0  255 0 0
0 0 0  255 0 0  0 255 0  0 0 255  255 255 255  0 0 0  128 128 0
128 128 0  0 0 0  255 0 0  0 255 0  0 0 255  255 255 255  0 0 0
255 255 255  128 128 0  0 0 0  255 0 0  0 255 0  0 0 255  255 255 255
0 0 255  255 255 255  128 128 0  0 0 0  255 0 0  0 255 0  0 0 255
EOF
# ref-bw: 11 x 5 black and white (more than one byte per row).
cat > ref-bw.pbm <<'EOF'
P1
11 5
1 0 1 0 1 0 1 0 1 0 1
0 1 1 0 0 1 1 0 0 1 1
1 1 1 1 0 0 0 0 1 1 1
0 0 0 0 0 0 0 0 0 0 1
1 0 0 0 0 0 0 0 0 0 0
EOF
# ref-grey4: 7 x 5 with four grey levels.
cat > ref-grey4.pgm <<'EOF'
P2
7 5
3
0 1 2 3 0 1 2
3 2 1 0 3 2 1
0 0 1 1 2 2 3
3 3 3 0 0 0 1
1 2 3 0 1 2 3
EOF
# ref-grey: 9 x 4 of 36 grey levels.
python3 - > ref-grey.pgm <<'EOF'
w, h = 9, 4
print("P2"); print(w, h); print(255)
for y in range(h):
    print(" ".join(str((y * w + x) * 7) for x in range(w)))
EOF
# ref256: 16 x 16 with 40 colours (needs 8 bits).
python3 - > ref256.ppm <<'EOF'
w, h = 16, 16
print("P3"); print(w, h); print(255)
for y in range(h):
    row = []
    for x in range(w):
        i = (x * 7 + y * 3) % 40
        row.append(f"{(i * 37) % 256} {(i * 91) % 256} {(i * 53 + 17) % 256}")
    print("  ".join(row))
EOF
# ref-rgb: 20 x 15, 300 different colours (too many for a palette).
python3 - > ref-rgb.ppm <<'EOF'
w, h = 20, 15
print("P3"); print(w, h); print(255)
for y in range(h):
    print("  ".join(f"{x * 12} {y * 17} {(x * 5 + y * 11) % 256}" for x in range(w)))
EOF
# mask16: the alpha of ref16 (0 = transparent): a transparent left column and top row.
cat > mask16.pgm <<'EOF'
P2
7 5
255
0 0 0 0 0 0 0
0 255 255 255 255 255 255
0 255 255 255 255 255 255
0 255 255 255 255 255 255
0 255 255 255 255 255 255
EOF

# --- BMP ---------------------------------------------------------------------------------------------
ppmtobmp -bpp 1 ref-bw.pbm > bmp-1.bmp 2>/dev/null
ppmtobmp -bpp 4 ref16.ppm > bmp-4.bmp 2>/dev/null
ppmtobmp -bpp 8 ref256.ppm > bmp-8.bmp 2>/dev/null
ppmtobmp -bpp 24 ref16.ppm > bmp-24.bmp 2>/dev/null
ppmtobmp -os2 -bpp 4 ref16.ppm > bmp-os2-4.bmp 2>/dev/null
convert ref-rgb.ppm -define bmp:subtype=RGB565 bmp:bmp-565.bmp
convert ref-rgb.ppm -define bmp:subtype=RGB555 bmp:bmp-555.bmp
convert ref16.ppm mask16.pgm -alpha off -compose CopyOpacity -composite bmp:bmp-32-alpha.bmp
convert ref256.ppm -type Palette -compress RLE bmp3:bmp-rle8.bmp
# bmp-565-ramp: 16 x 4 with all 64 levels of a six-bit green, so that no lost bit can hide.
python3 - > "$tmp/ramp.ppm" <<'PY'
print("P3"); print(16, 4); print(255)
for y in range(4):
    print("  ".join(f"{(i % 32) * 8} {i * 4 + i // 16} {255 - i * 4}" for i in range(y * 16, y * 16 + 16)))
PY
convert "$tmp/ramp.ppm" -alpha off -define bmp:subtype=RGB565 bmp:bmp-565-ramp.bmp
python3 - <<'EOF'
import struct
# bmp-topdown-24: bmp-24 with its rows reversed and a negative height.
data = bytearray(open("bmp-24.bmp", "rb").read())
off = struct.unpack_from("<I", data, 10)[0]
w, h = struct.unpack_from("<ii", data, 18)
stride = (w * 3 + 3) // 4 * 4
rows = [data[off + i * stride: off + (i + 1) * stride] for i in range(h)]
struct.pack_into("<i", data, 22, -h)
data[off:] = b"".join(reversed(rows))
open("bmp-topdown-24.bmp", "wb").write(data)

# bmp-rle4: 7 x 3, 4 bits, run-length coded with a run, an absolute run, a delta and early line ends.
# Rows bottom first: row 0 = 1 2 1 2 1 3 3; row 1 = 4 5 6 then skipped; row 2 skipped by the delta,
# except its last pixel, 7.
palette = [0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0xFFFFFF]
rle = bytes([5, 0x12, 2, 0x33, 0, 0,          # 1 2 1 2 1, then 3 3, end of line
             0, 3, 0x45, 0x60, 0, 0,          # absolute: 4 5 6 (padded to a word), end of line
             0, 2, 6, 0, 1, 0x70,             # delta right 6, then 7
             0, 1])                           # end of bitmap
header = struct.pack("<IiiHHIIiiII", 40, 7, 3, 1, 4, 2, len(rle), 2835, 2835, 16, 0)
pal = b"".join(struct.pack("<I", c) for c in palette + [0] * 8)
offset = 14 + len(header) + len(pal)
open("bmp-rle4.bmp", "wb").write(b"BM" + struct.pack("<IHHI", offset + len(rle), 0, 0, offset) + header + pal + rle)
EOF

# --- PNG ---------------------------------------------------------------------------------------------
pnmtopng ref-bw.pbm > png-grey1.png
pnmtopng ref-grey4.pgm > png-grey2.png
pnmtopng ref-grey.pgm > png-grey8.png
pnmtopng ref16.ppm > png-pal4.png
pnmtopng ref256.ppm > png-pal8.png
pnmtopng ref-rgb.ppm > png-rgb.png
pnmtopng -interlace ref16.ppm > png-interlaced.png
pnmtopng -transparent=rgb:80/80/00 ref16.ppm > png-pal-trns.png
pnmtopng -transparent=rgb:00/11/37 ref-rgb.ppm > png-rgb-trns.png
pnmtopng -alpha=mask16.pgm ref16.ppm > png-alpha.png
convert ref-rgb.ppm -strip -depth 16 png48:png-rgb16.png

# png-shared-transparent: 2 x 1, 1-bit palette of two black entries, the second fully transparent.
python3 - <<'PY'
import struct, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 1, 1, 3, 0, 0, 0))
png += chunk(b"PLTE", bytes(6)) + chunk(b"tRNS", bytes([255, 0]))
png += chunk(b"IDAT", zlib.compress(bytes([0, 0b01000000]))) + chunk(b"IEND", b"")
open("png-shared-transparent.png", "wb").write(png)
PY

# --- GIF ---------------------------------------------------------------------------------------------
ppmtogif ref16.ppm > gif-3bit.gif 2>/dev/null
ppmtogif ref256.ppm > gif-8bit.gif 2>/dev/null
ppmtogif -transparent=rgb:80/80/00 ref16.ppm > gif-transparent.gif 2>/dev/null
# Three frames: the full first one, then two smaller ones at offsets (1,2) and (4,0).
printf 'P3\n3 2\n255\n255 255 0  0 255 255  255 0 255\n0 0 0  255 255 255  10 20 30\n' > "$tmp/f2.ppm"
printf 'P3\n2 3\n255\n9 9 9  200 100 0\n0 100 200  50 60 70\n1 2 3  250 250 250\n' > "$tmp/f3.ppm"
convert -dispose None -delay 20 ref16.ppm -delay 30 -page +1+2 "$tmp/f2.ppm" -delay 40 -page +4+0 "$tmp/f3.ppm" \
    gif-three-frames.gif

# --- JPEG (references decoded by netpbm) ------------------------------------------------------------
pnmtojpeg -quality 90 ref-rgb.ppm > jpeg-colour.jpg
pnmtojpeg -quality 90 ref-grey.pgm > jpeg-grey.jpg
jpegtopnm jpeg-colour.jpg > jpeg-colour.ref.ppm 2>/dev/null
jpegtopnm jpeg-grey.jpg > jpeg-grey.ref.pgm 2>/dev/null

# --- TIFF --------------------------------------------------------------------------------------------
pnmtotiff ref-bw.pbm > tif-1.tif 2>/dev/null
pnmtotiff -indexbits=4 ref16.ppm > tif-pal4.tif 2>/dev/null
pnmtotiff ref-grey.pgm > tif-grey8.tif 2>/dev/null
pnmtotiff -truecolor ref-rgb.ppm > tif-rgb.tif 2>/dev/null
pnmtotiff -lzw -truecolor ref16.ppm > tif-rgb-lzw.tif 2>/dev/null

# --- cursors -----------------------------------------------------------------------------------------
pnmtopng -alpha=mask16.pgm ref16.ppm > "$tmp/cursor.png"
icotool -c --cursor -X 2 -Y 3 -o cur-masked.cur "$tmp/cursor.png"
# Three icon frames of 4 x 4 in plain colours (red, green, blue), each with a transparent corner.
for c in "255 0 0" "0 255 0" "0 0 255"; do
    name=$(echo "$c" | tr ' ' '-')
    { echo "P3"; echo "4 4"; echo "255"; for i in $(seq 16); do echo "$c"; done; } > "$tmp/$name.ppm"
    printf 'P2\n4 4\n255\n0 255 255 255\n255 255 255 255\n255 255 255 255\n255 255 255 255\n' > "$tmp/m.pgm"
    pnmtopng -alpha="$tmp/m.pgm" "$tmp/$name.ppm" > "$tmp/$name.png"
    icotool -c -o "$tmp/$name.ico" "$tmp/$name.png"
done
python3 - "$tmp" <<'EOF'
import struct, sys
tmp = sys.argv[1]
frames = [open(f"{tmp}/{n}.ico", "rb").read() for n in ("255-0-0", "0-255-0", "0-0-255")]
def chunk(cid, data):
    return cid + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")
# anih: size, frames, steps, width, height, bit count, planes, default rate (jiffies), flags (1 = icon frames)
anih = struct.pack("<9I", 36, 3, 4, 0, 0, 0, 0, 6, 1)
seq = struct.pack("<4I", 0, 1, 2, 1)
rate = struct.pack("<4I", 6, 12, 18, 12)
fram = b"fram" + b"".join(chunk(b"icon", f) for f in frames)
body = b"ACON" + chunk(b"anih", anih) + chunk(b"rate", rate) + chunk(b"seq ", seq) + chunk(b"LIST", fram)
open("ani-0121.ani", "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
EOF

# --- formats read through GraphicsMagick -------------------------------------------------------------
pnmtosgi -rle ref-grey.pgm > sgi-grey.bw 2>/dev/null
pnmtosgi -verbatim ref-rgb.ppm > sgi-rgb.rgb 2>/dev/null
pnmtosgi -rle ref16.ppm > sgi-rle.sgi 2>/dev/null
convert ref16.ppm mask16.pgm -alpha off -compose CopyOpacity -composite sgi:sgi-alpha.rgba
convert ref-grey.pgm -alpha off -colorspace Gray -depth 16 sgi:sgi-grey16.sgi   # one channel of 16 bits
pbmtojbg ref-bw.pbm jbig-bw.jbg
ppmtopict ref256.ppm > pict-8.pct 2>/dev/null      # colour-mapped (netpbm writes no other kind)
convert ref-rgb.ppm pict:pict-24.pct                # direct colour
pnmtorast ref-rgb.ppm > ras-24.ras 2>/dev/null
pnmtorast -rle ref256.ppm > ras-rle8.ras 2>/dev/null
pbmtoxbm ref-bw.pbm > xbm-bw.xbm
ppmtoxpm ref16.ppm > xpm-x11-names.xpm 2>/dev/null   # names the colours, "Green" among them
ppmtoxpm -alphamask=mask16.pgm ref16.ppm > xpm-none.xpm 2>/dev/null   # "None" where mask16 is 0
ppmtopcx ref-bw.pbm > pcx-1.pcx 2>/dev/null
ppmtopcx -planes=4 ref16.ppm > pcx-4-planes.pcx 2>/dev/null
ppmtopcx -packed ref16.ppm > pcx-4-packed.pcx 2>/dev/null
ppmtopcx ref256.ppm > pcx-8.pcx 2>/dev/null
ppmtopcx -24bit ref-rgb.ppm > pcx-24.pcx 2>/dev/null
ppmtotga -norle -cmap ref16.ppm > tga-mapped.tga 2>/dev/null
ppmtotga -mono ref-grey.pgm > tga-grey-rle.tga 2>/dev/null
ppmtotga -rgb ref-rgb.ppm > tga-rgb-rle.tga 2>/dev/null
ppmtotga -norle -rgb ref-rgb.ppm > tga-rgb.tga 2>/dev/null
pnmtorle ref-rgb.ppm > rle-rgb.rle 2>/dev/null
pnmtorle ref-grey.pgm > rle-grey.rle 2>/dev/null
pnmtopnm ref16.ppm > pnm-raw.ppm 2>/dev/null
pnmtopnm ref-bw.pbm > pnm-raw.pbm 2>/dev/null
pnmtopnm ref-grey.pgm > pnm-raw.pgm 2>/dev/null
python3 - <<'PY'
import struct
# tga-topdown: tga-rgb with its rows stored top first and the origin bit saying so.
d = bytearray(open("tga-rgb.tga", "rb").read())
w, h = struct.unpack_from("<HH", d, 12)
off, stride = 18 + d[0], w * 3
rows = [d[off + i * stride: off + (i + 1) * stride] for i in range(h)]
d[17] |= 0x20
d[off:off + h * stride] = b"".join(reversed(rows))
open("tga-topdown.tga", "wb").write(d)

# ras-1: ref-bw as a one-bit Sun raster (netpbm 11.01's pnmtorast drops bits of one-bit rows), rows
# padded to 16 bits, 1 is black.
lines = [l.split() for l in open("ref-bw.pbm").read().split("\n")[2:] if l.strip()]
data = b""
for row in lines:
    bits = "".join(row) + "0" * (16 - len(row))
    data += int(bits, 2).to_bytes(2, "big")
header = struct.pack(">8I", 0x59A66A95, 11, 5, 1, len(data), 1, 0, 0)
open("ras-1.ras", "wb").write(header + data)
PY

# --- Alias PIX (no installed tool writes it) and Wavefront RLA without a matte, built byte by byte ------
python3 - <<'PY'
import struct
def read_pnm(path):
    t = open(path).read().split()
    w, h, top = int(t[1]), int(t[2]), int(t[3])
    v = [int(x) * 255 // top for x in t[4:]]
    n = 3 if t[0] == "P3" else 1
    return w, h, [[tuple(v[(y * w + x) * n:(y * w + x + 1) * n]) for x in range(w)] for y in range(h)]
def runs(values, limit):
    out, i = [], 0
    while i < len(values):
        n = 1
        while i + n < len(values) and n < limit and values[i + n] == values[i]:
            n += 1
        out.append((n, values[i]))
        i += n
    return out

# pix-24: ref16, rows top first, runs of (count, blue, green, red).
w, h, px = read_pnm("ref16.ppm")
data = struct.pack(">5H", w, h, 0, 0, 24)
for row in px:
    for n, (r, g, b) in runs(row, 255):
        data += bytes([n, b, g, r])
open("pix-24.pix", "wb").write(data)
# pix-grey.matte: ref-grey as an eight-bit matte, runs of (count, value).
w, h, px = read_pnm("ref-grey.pgm")
data = struct.pack(">5H", w, h, 0, 0, 8)
for row in px:
    for n, (v,) in runs(row, 255):
        data += bytes([n, v])
open("pix-grey.matte", "wb").write(data)

# rla-24: ref-rgb, scanline 0 at the bottom; each channel a 16-bit length and runs (c >= 0: repeat the
# next byte c + 1 times; c < 0: copy -c bytes).
def rla_channel(vals):
    out, i = b"", 0
    while i < len(vals):
        n = 1
        while i + n < len(vals) and n < 128 and vals[i + n] == vals[i]:
            n += 1
        if n >= 2:
            out += bytes([n - 1, vals[i]])
            i += n
            continue
        lit = [vals[i]]
        while i + len(lit) < len(vals) and len(lit) < 128 and not (
                i + len(lit) + 1 < len(vals) and vals[i + len(lit) + 1] == vals[i + len(lit)]):
            lit.append(vals[i + len(lit)])
        out += bytes([256 - len(lit)]) + bytes(lit)
        i += len(lit)
    return struct.pack(">H", len(out)) + out
w, h, px = read_pnm("ref-rgb.ppm")
hdr = struct.pack(">8h", 0, w - 1, 0, h - 1, 0, w - 1, 0, h - 1)
hdr += struct.pack(">6h", 1, 0, 3, 0, 0, -2)                       # frame, bytes, 3 colours, revision
hdr += b"2.2".ljust(16, b"\0") + bytes(96) + struct.pack(">i", 0)  # gamma, chromaticities, job
hdr += bytes(128 + 128 + 64 + 32 + 32 + 20 + 24 + 8) + b"rgb".ljust(32, b"\0")
hdr += struct.pack(">h", 0) + bytes(12 + 32) + struct.pack(">5h", 8, 0, 8, 0, 0) + bytes(32 + 36)
hdr += struct.pack(">i", 0)
assert len(hdr) == 740
body, offsets = b"", []
for y in range(h):
    offsets.append(740 + 4 * h + len(body))
    row = px[h - 1 - y]
    for c in range(3):
        body += rla_channel([p[c] for p in row])
open("rla-24.rla", "wb").write(hdr + b"".join(struct.pack(">I", o) for o in offsets) + body)
PY

# rla-matte: ref16 under a matte of soft levels (0, full and many between), written by OpenImageIO, which
# stores the colours multiplied by the matte.
printf 'P2\n7 5\n255\n0 1 2 3 5 17 34\n51 64 85 100 127 128 129\n150 170 191 200 213 230 240\n250 251 252 253 254 255 255\n255 255 255 255 255 255 0\n' \
    > "$tmp/soft.pgm"
pnmtopng -alpha="$tmp/soft.pgm" ref16.ppm > "$tmp/soft.png"
oiiotool "$tmp/soft.png" -d uint8 -o rla-matte.rla

# --- SoftImage PIC, built byte by byte ------------------------------------------------------------------
python3 - <<'PY'
import struct
def read_pnm(path):
    t = open(path).read().split()
    w, h, top = int(t[1]), int(t[2]), int(t[3])
    v = [int(x) * 255 // top for x in t[4:]]
    n = 3 if t[0] == "P3" else 1
    return w, h, [[tuple(v[(y * w + x) * n:(y * w + x + 1) * n]) for x in range(w)] for y in range(h)]
def header(w, h, packets):
    head = struct.pack(">If", 0x5380F634, 3.71) + bytes(80) + b"PICT" + struct.pack(">HHfHH", w, h, 1.0, 3, 0)
    for i, (kind, mask) in enumerate(packets):
        head += bytes([1 if i + 1 < len(packets) else 0, 8, kind, mask])
    return head
def mixed(pixels):
    # c < 128: c + 1 literal pixels; c > 128: c - 127 repeats; 128: a 16-bit count, then the pixel.
    out, i = b"", 0
    while i < len(pixels):
        n = 1
        while i + n < len(pixels) and pixels[i + n] == pixels[i]:
            n += 1
        if n >= 2:
            out += (bytes([n + 127]) if n <= 128 else bytes([128]) + struct.pack(">H", n)) + bytes(pixels[i])
            i += n
            continue
        lit = [pixels[i]]
        while i + len(lit) < len(pixels) and len(lit) < 128 and not (
                i + len(lit) + 1 < len(pixels) and pixels[i + len(lit) + 1] == pixels[i + len(lit)]):
            lit.append(pixels[i + len(lit)])
        out += bytes([len(lit) - 1]) + b"".join(bytes(p) for p in lit)
        i += len(lit)
    return out
def pure(pixels):
    # (count, pixel) runs of up to 255.
    out, i = b"", 0
    while i < len(pixels):
        n = 1
        while i + n < len(pixels) and n < 255 and pixels[i + n] == pixels[i]:
            n += 1
        out += bytes([n]) + bytes(pixels[i])
        i += n
    return out

# pic-mixed: ref-rgb in one red-green-blue packet with mixed runs, plus a 140-pixel wide band whose rows
# are one colour (the 16-bit count form).
w, h, px = read_pnm("ref-rgb.ppm")
data = header(w, h, [(2, 0xE0)])
for row in px:
    data += mixed(row)
open("pic-mixed.pic", "wb").write(data)
rows = [[(200, 10 * y, 0)] * 140 for y in range(3)]
data = header(140, 3, [(2, 0xE0)])
for row in rows:
    data += mixed(row)
open("pic-long-run.pic", "wb").write(data)
open("pic-long-run.ppm", "w").write("P3\n140 3\n255\n" + "\n".join(" ".join("200 %d 0" % (10 * y) for _ in range(140)) for y in range(3)) + "\n")

# pic-alpha: ref16 as an uncompressed colour packet chained to a run-coded alpha packet (mask16).
w, h, px = read_pnm("ref16.ppm")
_, _, alpha = read_pnm("mask16.pgm")
data = header(w, h, [(0, 0xE0), (1, 0x10)])
for row, arow in zip(px, alpha):
    data += b"".join(bytes(p) for p in row) + pure([a for a in arow])
open("pic-alpha.pic", "wb").write(data)
PY

# --- PSD (ImageMagick writes them; the CMYK reference is ImageMagick's own reading) ------------------------
convert ref-rgb.ppm -compress RLE psd:psd-rgb.psd
convert ref-rgb.ppm -compress none psd:psd-raw.psd
convert ref16.ppm -type Palette psd:psd-indexed.psd
convert ref-grey.pgm psd:psd-grey.psd
convert ref-bw.pbm psd:psd-bitmap.psd
convert ref16.ppm mask16.pgm -alpha off -compose CopyOpacity -composite psd:psd-alpha.psd
convert ref-rgb.ppm -depth 16 psd:psd-16.psd
convert ref-rgb.ppm -colorspace CMYK psd:psd-cmyk.psd
convert psd-cmyk.psd -flatten -colorspace sRGB -depth 8 ppm:psd-cmyk.ref.ppm
python3 - <<'PY'
import struct
# The composites of psd-rgb and psd-raw are packed and raw, as their names say.
for name, expected in (("psd-rgb.psd", 1), ("psd-raw.psd", 0)):
    d = open(name, "rb").read()
    at = 26
    for _ in range(3):
        at += 4 + struct.unpack_from(">I", d, at)[0]
    assert struct.unpack_from(">H", d, at)[0] == expected, name
PY

# --- Photo CD (ImageMagick writes it; kept gzipped, the file is 770 KB of mostly padding) -----------------
# Six flat blocks of 256 x 256; the reference is ImageMagick's own reading at the blocks' centres.
python3 - > "$tmp/blocks.ppm" <<'PY'
colours = [(200, 30, 30), (30, 160, 40), (40, 60, 200), (230, 230, 230), (20, 20, 20), (220, 200, 40)]
print("P3"); print(768, 512); print(255)
for y in range(512):
    print(" ".join("%d %d %d" % colours[x // 256 + 3 * (y // 256)] for x in range(768)))
PY
convert "$tmp/blocks.ppm" pcd:"$tmp/blocks.pcd"
gzip -9 -n -c "$tmp/blocks.pcd" > pcd-blocks.pcd.gz
convert "$tmp/blocks.pcd" -sample 3x2 ppm:pcd-blocks.ref.ppm

# --- Windows metafile, built byte by byte: placeable header (frame 64 x 48 at 96 units per inch), a red
# rectangle on the left half and a blue one on the right, no pen.
python3 - <<'PY'
import struct
def record(function, params=b""):
    return struct.pack("<IH", 3 + len(params) // 2, function) + params
body = record(0x020B, struct.pack("<hh", 0, 0))                 # SetWindowOrg
body += record(0x020C, struct.pack("<hh", 48, 64))              # SetWindowExt (y, x)
body += record(0x02FA, struct.pack("<HhhI", 5, 0, 0, 0))        # CreatePenIndirect: null pen
body += record(0x012D, struct.pack("<H", 0))                    # SelectObject
body += record(0x02FC, struct.pack("<HIH", 0, 0x0000FF, 0))     # CreateBrushIndirect: red
body += record(0x012D, struct.pack("<H", 1))
body += record(0x041B, struct.pack("<hhhh", 48, 32, 0, 0))      # Rectangle (bottom, right, top, left)
body += record(0x01F0, struct.pack("<H", 1))                    # DeleteObject
body += record(0x02FC, struct.pack("<HIH", 0, 0xFF0000, 0))     # CreateBrushIndirect: blue
body += record(0x012D, struct.pack("<H", 1))
body += record(0x041B, struct.pack("<hhhh", 48, 64, 0, 32))
body += record(0x0000)
header = struct.pack("<HHHIHIH", 1, 9, 0x300, (18 + len(body)) // 2, 2, 7, 0)
placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 64, 48, 96, 0)
checksum = 0
for word in struct.unpack("<10H", placeable):
    checksum ^= word
open("wmf-halves.wmf", "wb").write(placeable + struct.pack("<H", checksum) + header + body)
PY

# --- Enhanced metafile, built byte by byte: frame 16.93 x 12.70 mm (64 x 48 at 96 dots per inch), the null
# pen, a red rectangle on the left half and a blue one on the right.
python3 - <<'PY'
import struct
def record(kind, payload):
    return struct.pack("<II", kind, 8 + len(payload)) + payload
records = [
    record(37, struct.pack("<I", 0x80000008)),             # SelectObject: the stock null pen
    record(39, struct.pack("<IIII", 1, 0, 0x0000FF, 0)),   # CreateBrushIndirect 1: solid red
    record(37, struct.pack("<I", 1)),
    record(43, struct.pack("<iiii", 0, 0, 32, 48)),        # Rectangle
    record(39, struct.pack("<IIII", 2, 0, 0xFF0000, 0)),   # CreateBrushIndirect 2: solid blue
    record(37, struct.pack("<I", 2)),
    record(43, struct.pack("<iiii", 32, 0, 64, 48)),
    record(14, struct.pack("<III", 0, 16, 20)),            # EOF
]
body = b"".join(records)
header = struct.pack("<II", 1, 88) + struct.pack("<4i", 0, 0, 63, 47) + struct.pack("<4i", 0, 0, 1693, 1270)
header += struct.pack("<IIIIHHIII", 0x464D4520, 0x10000, 88 + len(body), len(records) + 1, 3, 0, 0, 0, 0)
header += struct.pack("<4i", 1024, 768, 271, 203)         # reference device: pixels and millimetres
open("emf-halves.emf", "wb").write(header + body)
PY

ls -l ./*.bmp ./*.png ./*.gif ./*.jpg ./*.tif ./*.cur ./*.ani ./*.bw ./*.rgb ./*.rgba ./*.sgi ./*.jbg ./*.pct ./*.ras \
    ./*.xbm ./*.xpm ./*.pcx ./*.tga ./*.rle ./pnm-* ./pix-* ./*.rla ./pic-* ./psd-* ./pcd-* ./*.wmf ./*.emf | awk '{ s += $5 } END { print "fixtures: " s " bytes" }'
