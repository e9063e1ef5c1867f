"""Reads and writes the filter-wheel manager's stored records on their own, for the tests to compare with.

decode-fwdc FILE      prints the device records and the global filters of a 'fwdc' record
encode-fwdc FILE      writes the record that the tests read back
decode-state FILE     prints a filter state (name, id, kind, value)
encode-state FILE     writes a filter state whose reserved words are not zero
"""
import struct
import sys


def pstr(data, at):
    n = data[at]
    return data[at + 1:at + 1 + n].decode('mac_roman'), at + 1 + n


def filt(data, at):
    name, at = pstr(data, at)
    kind, w0, w1, w2 = struct.unpack_from('>hfff', data, at)
    return (name, kind, round(w0, 3), round(w1, 3), round(w2, 3)), at + 14


def put_pstr(text):
    raw = text.encode('mac_roman')
    return bytes([len(raw)]) + raw


def put_filt(name, kind, w0, w1=0.0, w2=0.0):
    return put_pstr(name) + struct.pack('>hfff', kind, w0, w1, w2)


def decode_fwdc(data):
    (n,), at = struct.unpack_from('>I', data), 4
    for _ in range(n):
        ident, kind = struct.unpack_from('>4s4s', data, at)
        user, at = pstr(data, at + 8)
        sync, count = struct.unpack_from('>BI', data, at)
        at += 5
        filters = []
        for _ in range(count):
            f, at = filt(data, at)
            filters.append(f)
        print(ident.decode(), kind.decode(), repr(user), sync, filters)
    (m,), at = struct.unpack_from('>I', data, at), at + 4
    globals_ = []
    for _ in range(m):
        f, at = filt(data, at)
        globals_.append(f)
    print('global', globals_, 'rest', len(data) - at)


def encode_fwdc():
    devices = [
        (b'NOPE', b'fwhl', 'Gone', 0, [put_filt('Old', 2, 440.0)]),
        (b'RW01', b'fwhl', 'Emission', 0, [put_filt('F%d' % i, 2, 400.0 + i) for i in range(4)]),
        (b'SH01', b'shtr', 'Lamp B', 1, []),
    ]
    out = struct.pack('>I', len(devices))
    for ident, kind, user, sync, filters in devices:
        out += ident + kind + put_pstr(user) + struct.pack('>BI', sync, len(filters)) + b''.join(filters)
    out += struct.pack('>I', 2) + put_filt('DAPI', 2, 461.0) + put_filt('ND 50', 5, 50.0)
    return out


def decode_state(data):
    end = data.index(0)
    ident, kind, value = struct.unpack_from('>4s4si', data, end + 1)
    reserved = struct.unpack_from('>8i', data, end + 13)
    print(repr(data[:end].decode('mac_roman')), ident.decode(), kind.decode(), value, reserved == (0,) * 8,
          len(data) - end - 1)


def encode_state():
    return b'Lamp\0' + b'SH01' + b'shtr' + struct.pack('>i8i', 1, *range(1, 9))


if __name__ == '__main__':
    verb, path = sys.argv[1], sys.argv[2]
    if verb.startswith('decode'):
        data = open(path, 'rb').read()
        {'decode-fwdc': decode_fwdc, 'decode-state': decode_state}[verb](data)
    else:
        open(path, 'wb').write({'encode-fwdc': encode_fwdc, 'encode-state': encode_state}[verb]())
