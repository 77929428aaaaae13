# SPDX-License-Identifier: MIT
"""Pictures: the Image the harness compares, read from Xvfb's screen file
(XWD) and written as PNG for people to look at."""

import collections
import struct
import zlib

from .waiting import RigError


class Image:
    """Rows from the top, each pixel three bytes: red, green, blue."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, bytes(rgb)
        if len(self.rgb) != width * height * 3:
            raise ValueError(f"a {width}x{height} picture has {width * height * 3} bytes, "
                             f"got {len(self.rgb)}")

    @classmethod
    def from_rows(cls, rows):
        """From rows from the top, each a sequence of (red, green, blue)."""
        return cls(len(rows[0]) if rows else 0, len(rows),
                   bytes(value for row in rows for pixel in row for value in pixel))

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.rgb[at:at + 3])

    def row(self, y):
        """Row y as a list of (red, green, blue)."""
        return [self.pixel(x, y) for x in range(self.width)]

    def crop(self, x, y, width, height):
        rows = [self.rgb[((y + row) * self.width + x) * 3:
                         ((y + row) * self.width + x + width) * 3]
                for row in range(height)]
        return Image(width, height, b"".join(rows))

    def colours(self):
        """How many pixels have each colour."""
        return collections.Counter(
            self.rgb[at:at + 3] for at in range(0, len(self.rgb), 3))

    def save_png(self, path):
        with open(path, "wb") as out:
            out.write(png_bytes(self))

    def __eq__(self, other):
        return (isinstance(other, Image) and self.width == other.width
                and self.height == other.height and self.rgb == other.rgb)

    def __repr__(self):
        return f"Image({self.width}x{self.height})"


def solid_image(width, height, colour):
    return Image(width, height, bytes(colour) * (width * height))


def png_bytes(image):
    """An 8-bit RGB PNG of the picture."""
    def chunk(kind, data):
        body = kind + data
        return (struct.pack(">I", len(data)) + body
                + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF))
    stride = image.width * 3
    raw = b"".join(b"\x00" + image.rgb[row * stride:(row + 1) * stride]
                   for row in range(image.height))
    header = struct.pack(">IIBBBBB", image.width, image.height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def _read_bgrx(data, start, width, height, bytes_per_line):
    """The usual layout, four bytes a pixel: blue, green, red, unused; by
    slices, since a loop over every pixel takes a tenth of a second."""
    rgb = bytearray(width * height * 3)
    for row in range(height):
        line = data[start + row * bytes_per_line:start + row * bytes_per_line + width * 4]
        out = row * width * 3
        rgb[out:out + width * 3:3] = line[2::4]
        rgb[out + 1:out + width * 3:3] = line[1::4]
        rgb[out + 2:out + width * 3:3] = line[0::4]
    return Image(width, height, rgb)


def _mask_shift(mask):
    shift = 0
    while mask and not mask & 1:
        mask >>= 1
        shift += 1
    return shift


def read_xwd(data):
    """Decodes a true-colour XWD picture of 24 or 32 bits per pixel (what
    Xvfb keeps its 24-bit screen in). The header is always big-endian."""
    fields = struct.unpack(">25I", data[:100])
    (header_size, _version, _format, _depth, width, height, _xoffset,
     byte_order, _unit, _bit_order, _pad, bits_per_pixel, bytes_per_line,
     _visual, red_mask, green_mask, blue_mask, _bits_rgb, _map_entries,
     ncolours) = fields[:20]
    if bits_per_pixel not in (24, 32):
        raise RigError(f"screen has {bits_per_pixel} bits per pixel, expected 24 or 32")
    start = header_size + ncolours * 12
    if len(data) < start + bytes_per_line * height:
        raise RigError("screen file is shorter than its header says")
    step = bits_per_pixel // 8
    if (step, byte_order, red_mask, green_mask, blue_mask) == (4, 0, 0xFF0000, 0xFF00, 0xFF):
        return _read_bgrx(data, start, width, height, bytes_per_line)
    order = "big" if byte_order else "little"
    shifts = [_mask_shift(m) for m in (red_mask, green_mask, blue_mask)]
    rgb = bytearray(width * height * 3)
    out = 0
    for row in range(height):
        line = data[start + row * bytes_per_line:start + row * bytes_per_line + width * step]
        for at in range(0, width * step, step):
            value = int.from_bytes(line[at:at + step], order)
            rgb[out] = (value & red_mask) >> shifts[0]
            rgb[out + 1] = (value & green_mask) >> shifts[1]
            rgb[out + 2] = (value & blue_mask) >> shifts[2]
            out += 3
    return Image(width, height, rgb)
