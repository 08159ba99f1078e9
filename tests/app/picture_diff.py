#!/usr/bin/env python3
"""Compares a PNG picture with an X server's screen dump (xwd -root) of the same size: prints the mean
difference per channel (0-255) and the share of pixels that differ by more than 64 in some channel, and exits
1 when the pictures differ more than the given limits. Standard library only."""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or color not in (2, 6) or interlace:
                raise SystemExit(f"{path}: only 8-bit RGB or RGBA pictures without interlacing are read")
            channels = 3 if color == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        prev = line
    return width, height, rows


def read_xwd(path):
    data = open(path, "rb").read()
    h = struct.unpack(">25I", data[:100])
    header_size, width, height, byte_order, bpp, bpl, ncolors = h[0], h[4], h[5], h[7], h[11], h[12], h[19]
    if bpp != 32:
        raise SystemExit(f"{path}: only 32-bit screen dumps are read")
    red, green, blue = h[14], h[15], h[16]
    pixels = data[header_size + 12 * ncolors:]
    fmt = "<I" if byte_order == 0 else ">I"

    def channel(v, mask):
        shift = (mask & -mask).bit_length() - 1
        return (v & mask) >> shift

    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            v = struct.unpack_from(fmt, pixels, y * bpl + 4 * x)[0]
            row.append((channel(v, red), channel(v, green), channel(v, blue)))
        rows.append(row)
    return width, height, rows


def main():
    if len(sys.argv) != 5:
        raise SystemExit("usage: picture_diff.py PICTURE.png SCREEN.xwd MAX_MEAN MAX_SHARE")
    pw, ph, png = read_png(sys.argv[1])
    xw, xh, xwd = read_xwd(sys.argv[2])
    if (pw, ph) != (xw, xh):
        print(f"sizes differ: picture {pw}x{ph}, screen {xw}x{xh}")
        sys.exit(1)
    total, far = 0, 0
    for a_row, b_row in zip(png, xwd):
        for a, b in zip(a_row, b_row):
            d = [abs(p - q) for p, q in zip(a, b)]
            total += sum(d)
            far += max(d) > 64
    mean, share = total / (3 * pw * ph), far / (pw * ph)
    print(f"mean difference {mean:.2f}, share of far pixels {share:.4f}")
    sys.exit(0 if mean <= float(sys.argv[3]) and share <= float(sys.argv[4]) else 1)


if __name__ == "__main__":
    main()
