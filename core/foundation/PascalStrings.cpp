#include "foundation/PascalStrings.h"

#include "toolbox/base/TextUtils.h"

#include <cstring>

bool pstreq(const char* c, const unsigned char* p)
{
    size_t length = std::strlen(c);
    return length == p[0] && std::memcmp(c, p + 1, length) == 0;
}

void CopyString(ConstStr255Param source, StringPtr destination)
{
    std::memmove(destination, source, size_t(source[0]) + 1);
}

void ConcatString(StringPtr destination, ConstStr255Param source)
{
    size_t room = 255 - destination[0];
    size_t count = source[0] < room ? source[0] : room;
    std::memmove(destination + 1 + destination[0], source + 1, count);
    destination[0] = UInt8(destination[0] + count);
}

void VersionToString(short version, StringPtr out)
{
    UInt16 word = UInt16(version);
    long parts[] = { ((word >> 12) & 0xF) * 10 + ((word >> 8) & 0xF), (word >> 4) & 0xF, word & 0xF };
    out[0] = 0;
    for (long part : parts) {
        if (out[0])
            ConcatString(out, reinterpret_cast<ConstStr255Param>("\x01."));
        Str255 number;
        NumToString(part, number);
        ConcatString(out, number);
    }
}
