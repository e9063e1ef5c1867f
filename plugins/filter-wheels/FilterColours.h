/*
 * Shared drawing constants in QuickDraw's 16-bit channels, usable from several source files
 * because constexpr gives each its own copy.
 */
#pragma once

// The colours the filter graphics paint with.

#include "toolbox/quickdraw/QuickDraw.h"

namespace filter_colours {

// Each channel repeats an 8-bit value in both bytes, so 0x80 becomes 0x8080 and 0xFF reaches the
// full 0xFFFF.
constexpr RGBColor kNavyBlue = { 0x0000, 0x0000, 0x8080 };
constexpr RGBColor kVeryLightGrey = { 0xDDDD, 0xDDDD, 0xDDDD };
constexpr RGBColor kLightGrey = { 0xAAAA, 0xAAAA, 0xAAAA };
constexpr RGBColor kDarkSlateGrey = { 0x2F2F, 0x4F4F, 0x4F4F };
constexpr RGBColor kWhite = { 0xFFFF, 0xFFFF, 0xFFFF };
constexpr RGBColor kBlack = { 0x0000, 0x0000, 0x0000 };
constexpr RGBColor kLedRed = { 0xFFFF, 0x2222, 0x1111 };
constexpr RGBColor kSemiSweetChocolate = { 0x6B6B, 0x4444, 0x2323 };
constexpr RGBColor kVeryDarkBrown = { 0x5C5C, 0x4040, 0x3333 };
constexpr RGBColor kNewMidnightBlue = { 0x0000, 0x0000, 0x9C9C };
constexpr RGBColor kMidGrey = { 0x7F7F, 0x7F7F, 0x7F7F };

} // namespace filter_colours
