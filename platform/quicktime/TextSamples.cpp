#include "quicktime/TextSamples.h"

#include "toolbox/base/BigEndianWriter.h"

#include <algorithm>

namespace quicktime {

namespace {

void WriteColour(toolbox::BigEndianWriter& out, const RGBColor& colour)
{
    out.Word(colour.red);
    out.Word(colour.green);
    out.Word(colour.blue);
}

} // namespace

std::vector<UInt8> TextDescription(const TextStyle& style)
{
    std::vector<UInt8> bytes;
    toolbox::BigEndianWriter out(bytes);
    out.Long(UInt32(style.displayFlags));
    out.Long(UInt32(SInt32(style.justification)));
    WriteColour(out, style.background);
    out.WriteRect(style.box);
    out.Zeros(8);
    out.Word(UInt16(style.font));
    out.Word(UInt16(style.face) << 8);
    out.Zeros(3);
    WriteColour(out, style.colour);
    out.Byte(0); // no font name
    return bytes;
}

std::vector<UInt8> TextSample(std::string_view text, const TextStyle& style)
{
    const size_t length = std::min<size_t>(text.size(), 0xFFFF);
    std::vector<UInt8> bytes;
    toolbox::BigEndianWriter out(bytes);
    out.Word(UInt16(length));
    out.Bytes(text.data(), length);
    // One style run over the whole text.
    out.Long(8 + 2 + 20);
    out.Long('styl');
    out.Word(1);
    out.Long(0);
    out.Word(UInt16(style.size + 2)); // line height
    out.Word(UInt16(style.size)); // ascent
    out.Word(UInt16(style.font));
    out.Word(UInt16(style.face) << 8);
    out.Word(UInt16(style.size));
    WriteColour(out, style.colour);
    return bytes;
}

} // namespace quicktime
