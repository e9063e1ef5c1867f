"""What tifffile reads in a TIFF file, for the writer's tests.

Prints "chain OFFSET... next LAST" (every directory's offset, walked with struct, and the last next-IFD offset),
then one line a page of "key=value" words: shape, photometric, bits, rows (RowsPerStrip), counts
(StripByteCounts), offsets (StripOffsets), planar, min, max, colormap (its number of values), name (the PageName
entry's count and bytes), xres, yres (numerator/denominator), unit. The pixels of page N go to OUT/page.N.raw as
little-endian 16-bit values, three a pixel for RGB.

usage: tiff_check.py FILE OUT
"""

import os
import struct
import sys

import numpy as np
import tifffile

name, out = sys.argv[1], sys.argv[2]
data = open(name, "rb").read()
e = "<" if data[:2] == b"II" else ">"
offset = struct.unpack(e + "I", data[4:8])[0]
chain = []
while offset:
    chain.append(offset)
    entries = struct.unpack(e + "H", data[offset:offset + 2])[0]
    offset = struct.unpack(e + "I", data[offset + 2 + 12 * entries:offset + 6 + 12 * entries])[0]
    last = offset
print("chain " + " ".join(str(c) for c in chain) + " next %d" % last)


def raw_name(page):
    entries = struct.unpack(e + "H", data[page.offset:page.offset + 2])[0]
    for n in range(entries):
        at = page.offset + 2 + 12 * n
        tag, kind, count = struct.unpack(e + "HHI", data[at:at + 8])
        if tag == 285:
            where = at + 8 if count <= 4 else struct.unpack(e + "I", data[at + 8:at + 12])[0]
            return "%d:%s" % (count, data[where:where + count].hex())
    return "none"


with tifffile.TiffFile(name) as tif:
    for index, page in enumerate(tif.pages):
        tags = page.tags
        value = lambda key: tags[key].value if key in tags else None
        words = {
            "shape": "x".join(str(s) for s in page.shape),
            "photometric": int(page.photometric),
            "bits": ",".join(str(b) for b in np.atleast_1d(value("BitsPerSample"))),
            "rows": value("RowsPerStrip"),
            "counts": ",".join(str(c) for c in page.databytecounts),
            "offsets": ",".join(str(c) for c in page.dataoffsets),
            "planar": int(page.planarconfig),
            "min": value("MinSampleValue"),
            "max": value("MaxSampleValue"),
            "colormap": np.asarray(value("ColorMap")).size if "ColorMap" in tags else 0,
            "name": raw_name(page),
            "xres": "%d/%d" % value("XResolution") if "XResolution" in tags else None,
            "yres": "%d/%d" % value("YResolution") if "YResolution" in tags else None,
            "unit": int(value("ResolutionUnit")) if "ResolutionUnit" in tags else None,
        }
        print("page%d " % index + " ".join("%s=%s" % (k, v) for k, v in words.items()))
        try:
            pixels = page.asarray()
        except NotImplementedError:
            # 2- and 4-bit samples, which tifffile leaves to imagecodecs: unpacked here from the strips.
            bits = int(np.atleast_1d(value("BitsPerSample"))[0])
            height, width = page.shape
            line = (width * bits + 7) // 8
            strips = b"".join(data[o:o + c] for o, c in zip(page.dataoffsets, page.databytecounts))
            rows = np.unpackbits(np.frombuffer(strips, np.uint8)[:height * line].reshape(height, line), axis=1)
            groups = rows[:, :width * bits].reshape(height, width, bits)
            pixels = (groups * (1 << np.arange(bits - 1, -1, -1))).sum(axis=2)
        pixels.astype("<u2").tofile(os.path.join(out, "page.%d.raw" % index))
