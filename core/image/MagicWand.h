#pragma once

// The magic wand's colour test and the two fills built on it: the seed fill from a clicked pixel and the
// shrink-wrap that pulls a region in around the object it encloses. Both work in image coordinates on the
// current layer; the selection turns their results into selection tasks.
//
// The search procedures read their reference colour and tolerance from the wand's match record. A device's
// 32-bit reference constant cannot point at a record here, so the record lives in this module and the
// fills fill it in before QuickDraw asks the procedures.

#include "toolbox/quickdraw/QuickDraw.h"

class CLayer;

// The layer whose type picks the channels of the search procedures' colour test; the shrink-wrap sets it.
extern CLayer* gCurTopLayer;

struct WandMatchRecord {
    RGBColor reference;
    // The low 16 bits are the tolerance in 16-bit colour components.
    SInt32 data;
};

// The record the search procedures read.
WandMatchRecord& GetWandMatchRecord();

// Colour-search procedures: position 0 for a colour that matches the reference, 1 otherwise; always true.
// WandSearchProc tests the channels that the layer type of gCurTopLayer selects; WandSearch1BitProc
// matches exactly equal colours only.
Boolean WandSearchProc(RGBColor* colour, long* position);
Boolean WandSearch1BitProc(RGBColor* colour, long* position);

// Whether colour lies within tolerance of reference on the channels that a layer of layerType is tested on.
bool WandColourMatches(const RGBColor& colour, const RGBColor& reference, unsigned short tolerance, short layerType);
// The two halves of that test: whether one 16-bit component lies within tolerance of the reference's, and
// whether the channels found within it make the colour match on a layer of layerType.
bool WandComponentMatches(unsigned short component, unsigned short reference, unsigned short tolerance);
bool WandChannelsMatch(bool red, bool green, bool blue, short layerType);

// The pixels of the layer connected to seed through horizontal and vertical neighbours whose colours match
// the seed's within the tolerance (a wand tolerance: its low 16 bits), as a new region in the coordinates
// of frame moved to the origin. Fails -108 when memory runs out, -500 when no pixel is found or the region
// would be too big, 1037 when the layer has no image.
RgnHandle WandFillRegion(CLayer* layer, const Rect* frame, Point seed, long tolerance);

// Replaces region (image coordinates) by the pixels inside it whose colours do not match the colour at
// start; a start outside frame beeps and takes white. Answers false, leaving the region as it was, when
// the mask cannot be had, the layer cannot be drawn or the result cannot be made.
bool ShrinkRegionAroundObject(CLayer* layer, const Rect* frame, RgnHandle region, Point start, long tolerance);
