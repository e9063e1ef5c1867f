/*
 * Looks up one item's text style in a table of bytes. ReadItem finds the entry by item number, and
 * ReadStyle checks that the record fits before it reads the words that WordsUsed asks for. The
 * style is built in a local value and handed over only when complete, so a malformed record leaves
 * the caller with none.
 */
#include "toolbox/ui/DialogItemStyles.h"

#include "toolbox/base/BigEndianReader.h"

namespace toolbox {

namespace {

constexpr size_t kEntrySize = 4;

// The number of record words the flags read.
size_t WordsUsed(UInt16 flags)
{
    // Tested from the record's end backwards, because a later field implies the words before it:
    // kFace with kForeColor gives 6 words, 12 bytes.
    if (flags & DialogItemStyle::kMode)
        return 10;
    if (flags & DialogItemStyle::kBackColor)
        return 9;
    if (flags & DialogItemStyle::kForeColor)
        return 6;
    if (flags & (DialogItemStyle::kSize | DialogItemStyle::kAddSize))
        return 3;
    if (flags & DialogItemStyle::kFace)
        return 2;
    return 1;
}

RGBColor ReadColor(BigEndianReader& in)
{
    RGBColor color;
    color.red = in.Word();
    color.green = in.Word();
    color.blue = in.Word();
    return color;
}

bool ReadFontName(const UInt8* bytes, size_t length, size_t offset, std::string& name)
{
    // The offset is checked first, so that the length byte may be read. Offset 40 with a length
    // byte of 6 needs a table of at least 47 bytes.
    if (offset >= length || offset + 1 + bytes[offset] > length)
        return false;
    name.assign(reinterpret_cast<const char*>(bytes + offset + 1), bytes[offset]);
    return true;
}

bool ReadStyle(const UInt8* bytes, size_t length, UInt16 flags, size_t offset, DialogItemStyle& style)
{
    size_t words = WordsUsed(flags);
    if (offset > length || length - offset < 2 * words)
        return false;
    BigEndianReader in(bytes + offset, 2 * words);
    style.flags = flags;
    style.font = SInt16(in.Word());
    if (flags & DialogItemStyle::kFontByName) {
        if (!ReadFontName(bytes, length, UInt16(style.font), style.fontName))
            return false;
    }
    if (words >= 2)
        style.face = Style(in.Word() >> 8);
    if (words >= 3)
        style.size = SInt16(in.Word());
    if (words >= 6)
        style.foreColor = ReadColor(in);
    if (words >= 9)
        style.backColor = ReadColor(in);
    if (words >= 10)
        style.mode = SInt16(in.Word());
    return in.Ok();
}

} // namespace

bool DialogItemStyles::ReadItem(const void* bytes, size_t length, size_t itemNo, std::optional<DialogItemStyle>& style)
{
    style.reset();
    // The entry of item 3 is bytes 8 to 11. A shorter table means no style, which is a success;
    // null bytes are a failure.
    if (!bytes || itemNo < 1 || itemNo * kEntrySize > length)
        return bytes != nullptr;
    const UInt8* data = static_cast<const UInt8*>(bytes);
    BigEndianReader entry(data + (itemNo - 1) * kEntrySize, kEntrySize);
    UInt16 flags = entry.Word();
    UInt16 offset = entry.Word();
    if (!flags || !offset)
        return true;
    DialogItemStyle read;
    if (!ReadStyle(data, length, flags, offset, read))
        return false;
    style = read;
    return true;
}

} // namespace toolbox
