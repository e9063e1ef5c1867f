#pragma once

// What the ratio dialog and the ratio task share in making layers: the class of a pair of layer types, the
// depth of the ratio layer it makes, the averaged time stamp, the ratio's user variables and the
// intensity-modulated companion layer.

#include "foundation/CBetterString.h"
#include "toolbox/base/MacTypes.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <array>
#include <memory>

class CLayer;

// A copy of the colour table (null for none) that the caller owns; -108 without memory.
CTabHandle CopyColourTable(CTabHandle table);
// Disposes of an owned table and forgets it.
void DisposeColourTable(CTabHandle& table);

// The depth mix of a numerator and a denominator image type (5/6 8-bit, 7 16-bit colour, 8 32-bit, 9-16 deep grey):
// 1 two 8-bit layers, 11 two deep layers, 2, 4, 5, 6, 8, 13, 14 and 16 colour ratios; 0, 9, 10 and 12 cannot be
// ratioed.
long DepthMixOf(unsigned long numeratorType, unsigned long denominatorType);
bool IsColourMix(long mix);
// The depth code of the new layer: 136 (8-bit grey) for mix 1, 128 + bits for mix 11, else 32.
short DepthCodeOfMix(long mix, unsigned long numeratorType);
// made's time stamp becomes the integer average of the two layers' stamps.
void AverageTimeStamps(CLayer* made, const CLayer* numerator, const CLayer* denominator);
// Number variables (no list, group 1) attached to the layer in order.
void AttachRatioVariables(CLayer* layer, const std::array<CBetterString, 4>& names, const std::array<double, 4>& values);
// A new 32-bit layer (the caller's, in the numerator's manager, not added) with ratio's colours and the brightness
// of the modulating image that choice names: 3 the numerator, 4 the denominator, 5 their average, 6 the one of the
// higher mean intensity. It is named "(ratio name) IM (modulating name)" and has ratio's time stamp. Null for any
// other choice.
std::unique_ptr<CLayer> MakeModulatedLayer(CLayer* ratio, CLayer* numerator, CLayer* denominator, short choice);
