/*
 * Measures and draws one line of text whose slack is shared out among its spaces. Drawing goes run
 * by run, each ending with a space, and moves the pen on after each run, so the text relies on the
 * pen position the previous run left.
 */
#include "toolbox/quickdraw/ScriptText.h"

#include "toolbox/quickdraw/QuickDraw.h"

#include <algorithm>
#include <climits>

namespace {

constexpr UInt8 kReturn = 13;
constexpr UInt8 kSpace = ' ';

void DrawRun(const UInt8* text, long count)
{
    DrawText(text, 0, short(std::min<long>(count, SHRT_MAX)));
}

} // namespace

long VisibleLength(Ptr textPtr, long textLength)
{
    if (!textPtr || textLength <= 0)
        return 0;
    const UInt8* text = reinterpret_cast<const UInt8*>(textPtr);
    long end = textLength;
    if (text[end - 1] == kReturn)
        --end;
    // Runs after the return is dropped, so "ab", two spaces and a return give 2; spaces alone give
    // 0.
    while (end > 0 && text[end - 1] == kSpace)
        --end;
    return end;
}

void DrawJustified(Ptr textPtr, long textLength, Fixed slop, JustStyleCode, Point, Point)
{
    if (!textPtr || textLength <= 0)
        return;
    const UInt8* text = reinterpret_cast<const UInt8*>(textPtr);
    long spaces = std::count(text, text + textLength, kSpace);
    if (spaces == 0 || slop <= 0) {
        DrawRun(text, textLength);
        return;
    }
    // Each space gets its share of the slop; the rounding is carried so that the line ends where it should.
    SInt64 spread = 0;
    long space = 0;
    long runStart = 0;
    for (long i = 0; i < textLength; ++i) {
        if (text[i] != kSpace)
            continue;
        DrawRun(text + runStart, i + 1 - runStart);
        ++space;
        // Whole pixels due after this many spaces. A slop of 10 pixels over 3 spaces gives targets
        // 3, 6, 10, hence moves of 3, 3, 4.
        SInt64 target = (SInt64(slop) * space / spaces) >> 16;
        Move(short(target - spread), 0);
        spread = target;
        runStart = i + 1;
    }
    DrawRun(text + runStart, textLength - runStart);
}
