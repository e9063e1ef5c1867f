#pragma once

// Colour-search procedures with which a colour-separation layer draws one channel of its image into an
// 8-bit image: each either picks the table index itself (true) or changes the colour and leaves the match
// to QuickDraw (false).

#include "toolbox/quickdraw/QuickDraw.h"

Boolean CopyRedChannel(RGBColor* colour, long* index);
Boolean CopyGreenChannel(RGBColor* colour, long* index);
Boolean CopyBlueChannel(RGBColor* colour, long* index);
Boolean CopyCyanChannel(RGBColor* colour, long* index);
Boolean CopyMagentaChannel(RGBColor* colour, long* index);
Boolean CopyYellowChannel(RGBColor* colour, long* index);
Boolean CopyBlackChannel(RGBColor* colour, long* index);
Boolean CopyLumaChannel(RGBColor* colour, long* index);

extern ColorSearchUPP gRedSeparationProc;
extern ColorSearchUPP gGreenSeparationProc;
extern ColorSearchUPP gBlueSeparationProc;
extern ColorSearchUPP gCyanSeparationProc;
extern ColorSearchUPP gMagentaSeparationProc;
extern ColorSearchUPP gYellowSeparationProc;
extern ColorSearchUPP gBlackSeparationProc;
extern ColorSearchUPP gLumaSeparationProc;
