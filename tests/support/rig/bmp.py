# SPDX-License-Identifier: MIT
"""BMP files, byte for byte as the caller asks: the textures that tests and
tools write, the loader's fuzz seeds, and files the loader must refuse. A
file is put together from pieces, so a caller can bend, cut or pad any of
them (a header of a later kind, a short pixel array, bytes past the end):

    bmp_file(info_header(5, 3, 24), pixel_rows(rows, 24))
    bmp_file(info_header(5, 3, 8, used_colours=6), pixel_rows(indices, 8),
             colour_table(six_colours))
    image_bmp(picture)          the common case: a picture as a 24-bit file

Rows are given in file order (the format keeps them from the bottom up
unless the height is negative) and padded to four bytes each."""

import struct

BI_RGB = 0
BI_RLE8 = 1
BI_BITFIELDS = 3

FILE_HEADER_SIZE = 14
INFO_HEADER_SIZE = 40
CORE_HEADER_SIZE = 12
RESOLUTION = 2835  # pixels per metre: 72 dots per inch

# (red, green, blue) bit-field masks.
MASKS_555 = (0x7C00, 0x03E0, 0x001F)  # what 16 bits without bit fields mean
MASKS_565 = (0xF800, 0x07E0, 0x001F)
MASKS_RGBX = (0x000000FF, 0x0000FF00, 0x00FF0000)


def info_header(width, height, bits, compression=BI_RGB, used_colours=0, image_size=0,
                size=INFO_HEADER_SIZE):
    """The 40-byte header; a larger `size` gives a header of a later kind,
    the same 40 bytes and zeros after them. A negative height is top-down."""
    header = struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression,
                         image_size, RESOLUTION, RESOLUTION, used_colours, 0)
    return header + bytes(size - len(header))


def core_header(width, height, bits):
    """The 12-byte header of the oldest kind: 16-bit sides, no compression."""
    return struct.pack("<IHHHH", CORE_HEADER_SIZE, width, height, 1, bits)


def colour_table(colours, entry_size=4):
    """(red, green, blue) entries, stored blue first; 4 bytes each after a
    40-byte header, 3 after a 12-byte one."""
    return b"".join(bytes((b, g, r)) + bytes(entry_size - 3) for r, g, b in colours)


def masks(red, green, blue):
    """The three bit-field masks that follow a 40-byte header."""
    return struct.pack("<III", red, green, blue)


def pixel_rows(rows, bits, bit_fields=None, unused=0, padding=0):
    """The pixel array. Each row is a sequence of pixels: colour-table
    indices at 1, 4 and 8 bits (the leftmost pixel in the high bits), else
    (red, green, blue). At 16 bits and at 32 with `bit_fields` (red, green,
    blue masks; 5-5-5 at 16 bits without) each channel is scaled into its
    mask; 32 bits without them are blue, green, red, `unused`. Each row is
    padded to four bytes with `padding`."""
    if bits == 16 and bit_fields is None:
        bit_fields = MASKS_555
    encode = {1: _indices, 4: _indices, 8: _indices, 16: _masked, 24: _bgr,
              32: _masked if bit_fields else _bgrx}.get(bits)
    if encode is None:
        raise ValueError(f"no pixels of {bits} bits")
    out = bytearray()
    for row in rows:
        data = encode(row, bits, bit_fields, unused)
        out += data + bytes((padding,)) * (-len(data) % 4)
    return bytes(out)


def bmp_file(header, pixels, table=b"", file_header=True):
    """A whole file: the 14-byte file header (unless file_header is false),
    the bitmap header, `table` (the colour table or the bit-field masks,
    whatever lies between header and pixels) and the pixels."""
    body = header + table + pixels
    if not file_header:
        return body
    offset = FILE_HEADER_SIZE + len(header) + len(table)
    return struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset) + body


def image_bmp(image, header_size=INFO_HEADER_SIZE):
    """A picture as an uncompressed 24-bit file, rows from the bottom up,
    padded with zeros; the header gives the pixels' size. header_size 108
    or 124 gives a header of a later kind around the same picture."""
    pixels = pixel_rows([image.row(y) for y in reversed(range(image.height))], 24)
    return bmp_file(info_header(image.width, image.height, 24, image_size=len(pixels),
                                size=header_size), pixels)


def write_bmp(path, image, header_size=INFO_HEADER_SIZE):
    with open(path, "wb") as out:
        out.write(image_bmp(image, header_size))


def _indices(row, bits, _bit_fields, _unused):
    value, count = 0, 0
    out = bytearray()
    for index in row:
        value = value << bits | index
        count += bits
        if count == 8:
            out.append(value)
            value, count = 0, 0
    if count:
        out.append(value << (8 - count))
    return bytes(out)


def _bgr(row, _bits, _bit_fields, _unused):
    return bytes(value for r, g, b in row for value in (b, g, r))


def _bgrx(row, _bits, _bit_fields, unused):
    return bytes(value for r, g, b in row for value in (b, g, r, unused))


def _masked(row, bits, bit_fields, _unused):
    shifts = [(mask & -mask).bit_length() - 1 for mask in bit_fields]
    out = bytearray()
    for colour in row:
        pixel = 0
        for value, mask, shift in zip(colour, bit_fields, shifts):
            pixel |= (value * (mask >> shift) // 255) << shift
        out += pixel.to_bytes(bits // 8, "little")
    return bytes(out)
