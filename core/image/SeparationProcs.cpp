/*
 * Reduces a 16-bit RGB colour to one channel in one of two ways. The red, green, blue, cyan,
 * magenta and yellow procedures compute an inverted index from 0 to 255 and return true, so a full
 * component gives 0. The black and luma procedures leave index alone, replace the colour with a
 * grey and return false.
 */
#include "image/SeparationProcs.h"

namespace {

long HighByte(unsigned short component)
{
    return component >> 8;
}

long InverseOfPair(unsigned short a, unsigned short b)
{
    // Averages the pair and drops to 8 bits in one shift: 0xFFFF twice sums to 131070, which
    // shifted by 9 is 255, so the index is 0. The sum needs long, as it can exceed 16 bits.
    return 255 - ((long(a) + long(b)) >> 9);
}

} // namespace

Boolean CopyRedChannel(RGBColor* colour, long* index)
{
    colour->green = colour->blue = 0;
    *index = 255 - HighByte(colour->red);
    return true;
}

Boolean CopyGreenChannel(RGBColor* colour, long* index)
{
    colour->red = colour->blue = 0;
    *index = 255 - HighByte(colour->green);
    return true;
}

Boolean CopyBlueChannel(RGBColor* colour, long* index)
{
    colour->red = colour->green = 0;
    *index = 255 - HighByte(colour->blue);
    return true;
}

Boolean CopyCyanChannel(RGBColor* colour, long* index)
{
    colour->red = 0;
    *index = InverseOfPair(colour->green, colour->blue);
    return true;
}

Boolean CopyMagentaChannel(RGBColor* colour, long* index)
{
    colour->green = 0;
    *index = InverseOfPair(colour->red, colour->blue);
    return true;
}

Boolean CopyYellowChannel(RGBColor* colour, long* index)
{
    colour->blue = 0;
    *index = InverseOfPair(colour->red, colour->green);
    return true;
}

Boolean CopyBlackChannel(RGBColor* colour, long*)
{
    // One set lowest bit in any component is enough to turn the colour white; otherwise it becomes
    // black, however bright it was.
    bool odd = (colour->red | colour->green | colour->blue) & 1;
    unsigned short value = odd ? 0xFFFF : 0;
    colour->red = colour->green = colour->blue = value;
    return false;
}

Boolean CopyLumaChannel(RGBColor* colour, long*)
{
    double luma = 0.299 * colour->red + 0.587 * colour->green + 0.114 * colour->blue;
    unsigned short value = (unsigned short)luma;
    colour->red = colour->green = colour->blue = value;
    return false;
}

// These are filled during static initialisation, so initialisers in other source files must not
// count on them.
ColorSearchUPP gRedSeparationProc = NewColorSearchUPP(CopyRedChannel);
ColorSearchUPP gGreenSeparationProc = NewColorSearchUPP(CopyGreenChannel);
ColorSearchUPP gBlueSeparationProc = NewColorSearchUPP(CopyBlueChannel);
ColorSearchUPP gCyanSeparationProc = NewColorSearchUPP(CopyCyanChannel);
ColorSearchUPP gMagentaSeparationProc = NewColorSearchUPP(CopyMagentaChannel);
ColorSearchUPP gYellowSeparationProc = NewColorSearchUPP(CopyYellowChannel);
ColorSearchUPP gBlackSeparationProc = NewColorSearchUPP(CopyBlackChannel);
ColorSearchUPP gLumaSeparationProc = NewColorSearchUPP(CopyLumaChannel);
