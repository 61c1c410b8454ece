#!/usr/bin/env bash
# Makes the picture decoders' fixtures in tests/data/pictures with ImageMagick,
# netpbm and libjpeg (scripts/install-deps.sh --tests). The output is committed,
# so the tests never need these programs; run this again only to add a case.
#
# For each picture <name>.<ext> the expected decoding is <name>.expected.pgm
# (grey levels as the decoders define them: luma 299/587/114 of the 8-bit
# samples, laid over white), worked out from ImageMagick's own 16-bit reading
# of the file; for each JPEG it is <name>.djpeg.ppm from `djpeg -dct float
# -nosmooth` (nearest-neighbour chroma, as the decoder upsamples).
set -euo pipefail
out=${1:-$(dirname "$0")/../data/pictures}
mkdir -p "$out"
cd "$out"
im=/usr/bin/convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The source: 37 × 23 pixels of gradients and a few hard edges.
/usr/bin/python3 - "$work/source.ppm" "$work/alpha.pgm" "$work/source16.ppm" "$work/alpha16.pgm" <<'PY'
import sys
w, h = 37, 23
rgb = bytearray()
alpha = bytearray()
for y in range(h):
    for x in range(w):
        r = (x * 255) // (w - 1)
        g = (y * 255) // (h - 1)
        b = 255 - ((x * 7 + y * 13) % 256) if (x // 6 + y // 5) % 2 else 40
        rgb += bytes((r, g, b))
        alpha.append((x * 255 // (w - 1) + y * 11) % 256)
open(sys.argv[1], "wb").write(b"P6\n%d %d\n255\n" % (w, h) + rgb)
open(sys.argv[2], "wb").write(b"P5\n%d %d\n255\n" % (w, h) + alpha)
# 16-bit copies whose low bytes vary, so no writer can reduce them to 8 bits.
wide = lambda data: b"".join(bytes((v, (i * 37) % 256)) for i, v in enumerate(data))
open(sys.argv[3], "wb").write(b"P6\n%d %d\n65535\n" % (w, h) + wide(rgb))
open(sys.argv[4], "wb").write(b"P5\n%d %d\n65535\n" % (w, h) + wide(alpha))
PY
src=$work/source.ppm

# PNG, every colour type and depth.
pnmtopng "$src" > rgb8.png
$im "$src" -colorspace Gray -depth 8 -define png:color-type=0 gray8.png
ppmtopgm "$work/source16.ppm" | pnmtopng > gray16.png
for d in 1 2 4; do $im "$src" -colorspace Gray -depth $d -define png:color-type=0 -define png:bit-depth=$d gray$d.png; done
pnmtopng "$work/source16.ppm" > rgb16.png
$im "$src" "$work/alpha.pgm" -alpha off -compose CopyOpacity -composite -depth 8 -define png:color-type=6 rgba8.png
pnmtopng -alpha="$work/alpha16.pgm" "$work/source16.ppm" > rgba16.png
$im "$src" "$work/alpha.pgm" -alpha off -compose CopyOpacity -composite -colorspace Gray -depth 8 -define png:color-type=4 graya8.png
pnmquant 16 "$src" 2>/dev/null | pnmtopng > palette4.png
$im "$src" -colors 200 -define png:color-type=3 palette8.png
$im "$src" -interlace PNG -depth 8 -define png:color-type=2 interlaced.png
$im "$src" -interlace PNG -colorspace Gray -depth 2 -define png:color-type=0 -define png:bit-depth=2 interlaced-gray2.png

# BMP: 24 and 32 bits, palettes of 8, 4 and 1 bits, and top-down rows.
$im "$src" -type TrueColor BMP3:rgb24.bmp
$im "$src" -alpha set -define bmp:format=bmp4 rgb32.bmp
$im "$src" -colors 200 -type Palette -compress None BMP3:palette8.bmp
$im "$src" -colors 12 -type Palette -compress None -depth 4 BMP3:palette4.bmp
$im "$src" -monochrome BMP3:mono1.bmp
/usr/bin/python3 - rgb24.bmp topdown24.bmp <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
offset, = struct.unpack_from("<I", data, 10)
width, height = struct.unpack_from("<ii", data, 18)
row = (width * 24 + 31) // 32 * 4
rows = [data[offset + i * row: offset + (i + 1) * row] for i in range(height)]
struct.pack_into("<i", data, 22, -height)
data[offset:offset + row * height] = b"".join(reversed(rows))
open(sys.argv[2], "wb").write(data)
PY

# Netpbm: plain and raw grey and colour, and 16-bit raw grey.
ppmtopgm "$src" > gray-raw.pgm
pnmtoplainpnm gray-raw.pgm > gray-plain.pgm
cp "$src" colour-raw.ppm
pnmtoplainpnm "$src" > colour-plain.ppm
pamdepth 1000 gray-raw.pgm > gray1000.pgm

# The expected grey of each picture, from ImageMagick's 16-bit samples (their
# high bytes are the file's 8-bit samples, and exact for depths 1, 2 and 4).
for f in *.png *.bmp *.pgm *.ppm; do
  case $f in *.expected.pgm|*.djpeg.ppm) continue ;; esac
  size=$($im identify -format '%w %h' "$f" 2>/dev/null || /usr/bin/identify -format '%w %h' "$f")
  $im "$f" -depth 16 -endian MSB rgba:"$work/rgba" 2>/dev/null
  /usr/bin/python3 - "$work/rgba" "${f%.*}-${f##*.}.expected.pgm" $size <<'PY'
import sys
raw = open(sys.argv[1], "rb").read()
w, h = int(sys.argv[3]), int(sys.argv[4])
out = bytearray()
for i in range(w * h):
    r, g, b, a = (raw[8 * i + 2 * k] for k in range(4))
    grey = min(255, max(0, (299 * r + 587 * g + 114 * b + 500) // 1000))
    out.append((grey * a + 255 * (255 - a)) // 255)
open(sys.argv[2], "wb").write(b"P5\n%d %d\n255\n" % (w, h) + out)
PY
done
# Samples of a maximum value other than 255 scale by v × 255 / max, rounded
# down: netpbm reads the samples, the rule makes the levels.
pnmtoplainpnm gray1000.pgm | /usr/bin/python3 -c '
import sys
words = sys.stdin.read().split()
w, h, top = (int(v) for v in words[1:4])
out = bytes(int(v) * 255 // top for v in words[4:4 + w * h])
sys.stdout.buffer.write(b"P5\n%d %d\n255\n" % (w, h) + out)' > gray1000-pgm.expected.pgm

# JPEG: 4:2:0, 4:4:4, 4:2:2, grey, restart markers, an optimised Huffman set
# and an odd size.
cjpeg -quality 85 "$src" > yuv420.jpg
cjpeg -quality 90 -sample 1x1 "$src" > yuv444.jpg
cjpeg -quality 80 -sample 2x1 "$src" > yuv422.jpg
cjpeg -quality 85 -grayscale "$src" > gray.jpg
cjpeg -quality 85 -restart 1 "$src" > restart.jpg
cjpeg -quality 75 -optimize "$src" > optimized.jpg
cjpeg -quality 90 -progressive "$src" > progressive.jpg
for f in yuv420 yuv444 yuv422 gray restart optimized; do
  djpeg -dct float -nosmooth -pnm "$f.jpg" > "$f.djpeg.ppm"
done
