/*
 * Packs rows of two-byte units into repeat and literal packets and unpacks them again. The packer
 * looks for a run at its position and otherwise gathers literals until the next run starts; the
 * unpacker follows the headers until the row is full.
 */
#include "toolbox/base/WordPackBits.h"

#include <cstring>

namespace toolbox {

namespace {

// The largest count a header can state: 127 + 1 literals, or 1 - (-127) repeats.
constexpr long kMaxPacket = 128;

bool SameUnit(const UInt8* row, long a, long b)
{
    return row[2 * a] == row[2 * b] && row[2 * a + 1] == row[2 * b + 1];
}

// The length of the run of equal units starting at i (at most kMaxPacket).
long RunLength(const UInt8* row, long i, long units)
{
    long n = 1;
    while (i + n < units && n < kMaxPacket && SameUnit(row, i, i + n))
        ++n;
    return n;
}

} // namespace

void PackWordRow(const UInt8* row, long bytes, std::vector<UInt8>& out)
{
    long units = bytes / 2;
    long i = 0;
    while (i < units) {
        long run = RunLength(row, i, units);
        if (run >= 2) {
            // A run of 2 gives -1 and one of 128 gives -127, so -128 is never written.
            out.push_back(UInt8(1 - run));
            out.insert(out.end(), row + 2 * i, row + 2 * i + 2);
            i += run;
            continue;
        }
        long start = i;
        // Literals stop before a pair of equal units: A B C C becomes a literal packet of two
        // (header 1), then a repeat of C (header -1).
        while (i < units && i - start < kMaxPacket && RunLength(row, i, units) < 2)
            ++i;
        out.push_back(UInt8(i - start - 1));
        out.insert(out.end(), row + 2 * start, row + 2 * i);
    }
}

bool UnpackWordRow(const UInt8* src, size_t srcBytes, UInt8* dst, long dstBytes)
{
    size_t in = 0;
    long written = 0;
    while (written < dstBytes) {
        if (in >= srcBytes)
            return false;
        auto header = SInt8(src[in++]);
        // -128 stands for no units at all; just the header byte is passed over.
        if (header == -128)
            continue;
        long count = header >= 0 ? header + 1 : 1 - header;
        long literalBytes = header >= 0 ? 2 * count : 2;
        // Both limits are checked before copying, so a packet that breaks either one writes
        // nothing.
        if (srcBytes - in < size_t(literalBytes) || written + 2 * count > dstBytes)
            return false;
        if (header >= 0) {
            std::memcpy(dst + written, src + in, size_t(literalBytes));
        } else {
            for (long k = 0; k < count; ++k)
                std::memcpy(dst + written + 2 * k, src + in, 2);
        }
        in += size_t(literalBytes);
        written += 2 * count;
    }
    return true;
}

} // namespace toolbox
