#pragma once

// Several copies laid on the current port in one pass: what an image view needs to put a stack of layers on
// a window without an off-screen buffer.

#include "toolbox/quickdraw/QuickDraw.h"

namespace toolbox {

// One source of CopyStackToPort: its bits, its transfer mode and the port colours it is copied with.
struct StackedBits {
    const BitMap* bits = nullptr;
    short mode = 0;
    RGBColor fore {};
    RGBColor back {};
    RGBColor op {};
};
// Whether the current port takes its copies straight: no picture is recorded and no bits bottleneck of
// its own is installed, so CopyStackToPort can lay a stack on it.
bool PortTakesStackedCopies();
// Copies srcRect of each of count sources onto dstRect of the current port, the first at the bottom, as
// CopyBits called for each in turn with the port's fore, back and op colours set to the source's would,
// but finishing each destination row before the next. False, with nothing drawn, when the port does not
// take stacked copies. The port's QuickDraw error is that of the copies.
bool CopyStackToPort(const StackedBits* sources, int count, const Rect& srcRect, const Rect& dstRect);

} // namespace toolbox
