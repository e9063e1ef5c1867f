#pragma once

// What kind of image buffer an off-screen image is: 8-bit grey, deep grey or colour.

class CGWorld;

// Depth 8 with the system's 8-bit grey colour table (40); false for null.
bool Is8BitGrayGW(const CGWorld* image);
// A deep grey image; false for null.
bool IsDeepGrayGW(const CGWorld* image);
// Neither 8-bit grey nor deep grey; 1-, 2- and 4-bit images count as colour. False for null.
bool IsColourGW(const CGWorld* image);
