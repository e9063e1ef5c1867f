/*
 * Turns the bytes of a dialog item list into DialogItemSpec values and back. Parse reads the
 * count, runs ReadItem for each item, and replaces the caller's vector only after the last one
 * succeeds. Flatten writes the same layout, and both directions ask NamesResource whether an
 * item's data is a resource number or text.
 */
#include "toolbox/ui/DialogItemList.h"

#include "toolbox/base/BigEndian.h"
#include "toolbox/base/BigEndianReader.h"
#include "toolbox/base/BigEndianWriter.h"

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
        // A resource number takes exactly two bytes; another length rejects the whole list.
        if (length != 2)
            return false;
        item.resourceID = LoadSignedBE16(data);
    } else {
        item.text.assign(reinterpret_cast<const char*>(data), length);
    }
    // Data of odd length, say 5, is followed by a pad byte. The last item may end without one.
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
    // The list stores its count less one: 2 means three items and -1 an empty list.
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
    BigEndianWriter writer(out);
    // With no items this wraps to 0xFFFF, which Parse reads back as -1.
    writer.Word(UInt16(items.size() - 1));
    for (const DialogItemSpec& item : items) {
        writer.Zeros(4);
        writer.WriteRect(item.bounds);
        writer.Byte(item.type);
        if (NamesResource(item.type)) {
            writer.Byte(2);
            writer.Word(UInt16(item.resourceID));
            continue;
        }
        size_t length = std::min<size_t>(item.text.size(), 255);
        writer.Byte(UInt8(length));
        writer.Bytes(item.text.data(), length);
        if (length % 2)
            writer.Byte(0);
    }
    return out;
}

} // namespace toolbox
