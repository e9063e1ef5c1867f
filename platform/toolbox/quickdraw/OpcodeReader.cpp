/*
 * Builds multi-field records from the base reader's single reads, so the order of the calls is the
 * stored order of the fields.
 */
#include "toolbox/quickdraw/OpcodeReader.h"

namespace toolbox {

Point OpcodeReader::ReadPoint()
{
    Point pt;
    pt.v = Short();
    pt.h = Short();
    return pt;
}

RGBColor OpcodeReader::ReadColor()
{
    RGBColor c;
    c.red = Word();
    c.green = Word();
    c.blue = Word();
    return c;
}

Pattern OpcodeReader::ReadPattern()
{
    Pattern pat {};
    // Without enough bytes the pattern stays all zeros.
    if (const UInt8* b = Take(sizeof(pat.pat))) {
        for (size_t i = 0; i < sizeof(pat.pat); ++i)
            pat.pat[i] = b[i];
    }
    return pat;
}

void OpcodeReader::AlignWord()
{
    if (Position() & 1)
        Skip(1);
}

} // namespace toolbox
