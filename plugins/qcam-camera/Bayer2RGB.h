#pragma once

// Bayer demosaicing: a raw mosaic frame (one colour sample per pixel, in a 2 x 2 pattern) into a 32-bit colour
// image. Each pixel keeps its own sample and takes the two missing colours as the mean of the nearest samples of
// those colours; then one gain per colour. Only byte 0 of an output pixel is left as it was.
//
// The source rectangle gives the mosaic's size (rows packed); its top-left sample has the colour the pattern
// names. The destination rectangle places the output inside the image. Sources under 2 x 2 are refused (-50),
// a null source fails -108, a pattern outside 0..3 or an image that is not 32-bit fails the assertion.

#include "image/CGWorld.h"

#include <cstdint>

class CGWorld;

enum BayerPattern : short { kBayerRGGB = 0, kBayerGRBG = 1, kBayerGBRG = 2, kBayerBGGR = 3 };

void BayerToGWorld8bit(const Rect* unused, const std::uint8_t* source, const Rect* sourceRect, const Rect* destRect,
    CGWorld& destGW, short bayerPattern, double redGain, double greenGain, double blueGain, unsigned char invert);
// Patterns whose red and blue lie on the cell's main diagonal (0 and 3).
void BayerToGWorld8bitRight(const Rect* unused, const std::uint8_t* source, const Rect* sourceRect,
    const Rect* destRect, CGWorld& destGW, short bayerPattern, double redGain, double greenGain, double blueGain,
    unsigned char invert);
// Patterns whose red and blue lie on the other diagonal (1 and 2).
void BayerToGWorld8bitLeft(const Rect* unused, const std::uint8_t* source, const Rect* sourceRect, const Rect* destRect,
    CGWorld& destGW, short bayerPattern, double redGain, double greenGain, double blueGain, unsigned char invert);

// The same for 16-bit samples, each shifted right by shift (after inversion within 16 bits) before the gain.
void BayerToGWorld16bit(const Rect* unused, const std::uint16_t* source, const Rect* sourceRect, const Rect* destRect,
    CGWorld& destGW, short bayerPattern, double redGain, double greenGain, double blueGain, signed char shift,
    unsigned char invert);
void BayerToGWorld16bitRight(const Rect* unused, const std::uint16_t* source, const Rect* sourceRect,
    const Rect* destRect, CGWorld& destGW, short bayerPattern, double redGain, double greenGain, double blueGain,
    signed char shift, unsigned char invert);
void BayerToGWorld16bitLeft(const Rect* unused, const std::uint16_t* source, const Rect* sourceRect,
    const Rect* destRect, CGWorld& destGW, short bayerPattern, double redGain, double greenGain, double blueGain,
    signed char shift, unsigned char invert);
