#pragma once

// Quarter turns of raw pixel rows. Source pixel (row r, column c) of the sourceBounds-sized block goes, turning
// clockwise, to destination row c, column height - 1 - r; anticlockwise to row width - 1 - c, column r. The
// destination rows are destinationRowBytes apart and as wide as the source is high. The 1-bit form only sets
// bits, so its destination must be cleared first. An empty source writes nothing.

#include "toolbox/base/MacTypes.h"

void Transform1BitPixels(char* source, char* destination, Rect* sourceBounds, unsigned char anticlockwise,
    long sourceRowBytes, long destinationRowBytes);
void Transform2BitPixels(char* source, char* destination, Rect* sourceBounds, unsigned char anticlockwise,
    long sourceRowBytes, long destinationRowBytes);
void Transform4BitPixels(char* source, char* destination, Rect* sourceBounds, unsigned char anticlockwise,
    long sourceRowBytes, long destinationRowBytes);
void Transform8BitPixels(char* source, char* destination, Rect* sourceBounds, unsigned char anticlockwise,
    long sourceRowBytes, long destinationRowBytes);
void Transform16BitPixels(char* source, char* destination, Rect* sourceBounds, unsigned char anticlockwise,
    long sourceRowBytes, long destinationRowBytes);
void Transform32BitPixels(char* source, char* destination, Rect* sourceBounds, unsigned char anticlockwise,
    long sourceRowBytes, long destinationRowBytes);
