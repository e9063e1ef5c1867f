"""The monochromator plug-in's outside views: the spectrum colours of a range of wavelengths, worked out here in
single precision as the formula is written, and the saved-state stream read and written with struct.

  spectrum MIN MAX WIDTH          the colour of each of WIDTH columns over MIN..MAX nm: "r g b" of 16 bits each
  decode-state FILE               the stream's name, wavelength, reserved words and total size
  encode-state FILE NAME NM       writes a stream with reserved words that are not zero
"""
import math
import struct
import sys

import numpy as np

f32 = np.float32


def wave_to_rgb(nm):
    if nm < 380 or nm > 780:
        return (0, 0, 0)
    lam = f32(nm)
    red = green = blue = f32(0)
    if lam <= 440:
        red, blue = (f32(440) - lam) / f32(60), f32(1)
    elif lam <= 490:
        green, blue = (lam - f32(440)) / f32(50), f32(1)
    elif lam <= 510:
        green, blue = f32(1), (f32(510) - lam) / f32(20)
    elif lam <= 580:
        red, green = (lam - f32(510)) / f32(70), f32(1)
    elif lam <= 645:
        red, green = f32(1), (f32(645) - lam) / f32(65)
    else:
        red = f32(1)
    factor = 1.0
    if lam > 700:
        factor = 0.3 + 0.7 * (780 - float(lam)) / 80
    elif lam < 420:
        factor = 0.3 + 0.7 * (float(lam) - 380) / 40
    factor = float(f32(factor))
    return tuple(int(np.rint(float(c) * 65535.0 * factor)) for c in (red, green, blue))


def column_wavelength(low, high, i, width):
    w = low + i * (high - low) / width
    return max(-32768, min(32767, math.trunc(w)))


def main():
    verb = sys.argv[1]
    if verb == 'spectrum':
        low, high, width = float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
        for i in range(width):
            print(*wave_to_rgb(column_wavelength(low, high, i, width)))
    elif verb == 'decode-state':
        data = open(sys.argv[2], 'rb').read()
        end = data.index(b'\0')
        (wavelength,) = struct.unpack_from('>d', data, end + 1)
        reserved = struct.unpack_from('>8i', data, end + 9)
        print(repr(data[:end].decode('mac_roman')), wavelength, list(reserved), len(data))
    elif verb == 'encode-state':
        name, wavelength = sys.argv[3].encode('mac_roman'), float(sys.argv[4])
        open(sys.argv[2], 'wb').write(name + b'\0' + struct.pack('>d8i', wavelength, *range(1, 9)))


main()
