#pragma once

// Copies of raw camera frames (8-bit bytes or 16-bit values, rows packed without padding) into images.
//
// srcBounds gives the frame's size (rows are its width apart); srcRect's top-left is where reading starts
// in srcBounds' coordinates; dstRect, in the image's coordinates, says where the pixels go and how many are
// copied. When dstRect is not the whole image, the rest of the image is cleared first (white for an 8-bit
// image, 65535 for a deep one). The copy is clipped to the frame and to the image: what falls outside
// either is left out. A null argument fails with -50.

#include "toolbox/quickdraw/QuickDraw.h"

class CGWorld;
class CDeepGrayGWorld;

void CopyRawBits8Bit(char* src, Rect* srcBounds, Rect* srcRect, Rect* dstRect, CGWorld* dst);
// Ends by rebuilding the image's display from its deep values.
void CopyRawBits16Bit(unsigned short* src, Rect* srcBounds, Rect* srcRect, Rect* dstRect, CDeepGrayGWorld* dst);
