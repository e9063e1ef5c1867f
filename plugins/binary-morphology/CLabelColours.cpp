#include "CLabelColours.h"

#include "foundation/Failure.h"
#include "toolbox/base/PixelComponents.h"

namespace {

// Message entry 8 of the default list: the image has too many objects for the operation.
constexpr long kTooManyObjectsMessage = 8;

} // namespace

CLabelColours::CLabelColours(UInt32 startIndex)
    : index(startIndex)
{
}

UInt32 CLabelColours::Next()
{
    if (index >= kCount)
        Failure(paramErr, kTooManyObjectsMessage);
    // Counting in 24-bit colours with red lowest, a grey lies at every multiple of 0x010101; one is skipped
    // for each grey at or below the colour, the first (black) included.
    UInt32 colour = index + 1;
    for (UInt32 next = index + 1 + colour / 0x010101; next != colour; next = index + 1 + colour / 0x010101)
        colour = next;
    ++index;
    const UInt32 red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = colour >> 16;
    return toolbox::Pixel32(red, green, blue);
}
