#!/usr/bin/python3
# Photos that carry an EXIF orientation: a 32 × 16 picture, left half red and right half blue, stored as
# the sensor saw it, with orientation 6 ("turn right to show"). Shown upright it is 16 × 32, red on top.
# Run from this folder with Debian's Python (python3-pil): /usr/bin/python3 make-exif-fixtures.py
from PIL import Image

picture = Image.new("RGB", (32, 16), (220, 30, 30))
picture.paste((30, 30, 220), (16, 0, 32, 16))
exif = Image.Exif()
exif[0x0112] = 6
picture.save("jpeg-exif-orientation-6.jpg", quality=95, exif=exif.tobytes())
