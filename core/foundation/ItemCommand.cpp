#include "foundation/ItemCommand.h"

#include "toolbox/base/TextUtils.h"

#include <algorithm>
#include <cstring>

long CutItemCommand(Str255 title)
{
    const UInt8* begin = title + 1;
    const UInt8* end = begin + title[0];
    const UInt8* sign = std::find(begin, end, UInt8('#'));
    if (sign == end)
        return 0;
    Str255 number;
    number[0] = UInt8(end - sign - 1);
    std::memcpy(number + 1, sign + 1, number[0]);
    title[0] = UInt8(sign - begin);
    long command = 0;
    StringToNum(number, &command);
    return command;
}
