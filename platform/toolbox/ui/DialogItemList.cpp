#include "toolbox/ui/DialogItemList.h"

#include "toolbox/base/BigEndian.h"
#include "toolbox/base/BigEndianReader.h"

#include <algorithm>

namespace toolbox {

namespace {

// Control, icon and picture items name a resource.
bool NamesResource(UInt8 type)
{
    UInt8 kind = type & 0x7F;
    return kind == 7 || kind == 32 || kind == 64;
}

bool ReadItem(BigEndianReader& in, DialogItemSpec& item)
{
    in.Skip(4); // the placeholder for the item's handle
    item.bounds = in.ReadRect();
    const UInt8* header = in.Take(2);
    if (!header)
        return false;
    item.type = header[0];
    UInt8 length = header[1];
    const UInt8* data = in.Take(length);
    if (!data)
        return false;
    if (NamesResource(item.type)) {
        if (length != 2)
            return false;
        item.resourceID = LoadSignedBE16(data);
    } else {
        item.text.assign(reinterpret_cast<const char*>(data), length);
    }
    if (length % 2 && in.Remaining() > 0)
        in.Skip(1); // items start on even offsets
    return in.Ok();
}

} // namespace

bool DialogItemList::Parse(const void* bytes, size_t length, std::vector<DialogItemSpec>& items)
{
    if (!bytes)
        return false;
    BigEndianReader in(bytes, length);
    SInt16 countMinusOne = SInt16(in.Word());
    if (!in.Ok() || countMinusOne < -1)
        return false;
    std::vector<DialogItemSpec> parsed(size_t(countMinusOne + 1));
    for (DialogItemSpec& item : parsed)
        if (!ReadItem(in, item))
            return false;
    items = std::move(parsed);
    return true;
}

std::vector<UInt8> DialogItemList::Flatten(const std::vector<DialogItemSpec>& items)
{
    std::vector<UInt8> out;
    auto word = [&](UInt16 value) {
        out.push_back(UInt8(value >> 8));
        out.push_back(UInt8(value));
    };
    word(UInt16(items.size() - 1));
    for (const DialogItemSpec& item : items) {
        out.insert(out.end(), 4, 0);
        for (SInt16 edge : { item.bounds.top, item.bounds.left, item.bounds.bottom, item.bounds.right })
            word(UInt16(edge));
        out.push_back(item.type);
        if (NamesResource(item.type)) {
            out.push_back(2);
            word(UInt16(item.resourceID));
            continue;
        }
        size_t length = std::min<size_t>(item.text.size(), 255);
        out.push_back(UInt8(length));
        out.insert(out.end(), item.text.begin(), item.text.begin() + long(length));
        if (length % 2)
            out.push_back(0);
    }
    return out;
}

} // namespace toolbox
