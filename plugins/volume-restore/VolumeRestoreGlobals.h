#pragma once

// The plug-in's resource base: its texts, commands and error codes are numbered from it.
extern short gRB;

// The module's error for a volume whose width or height cannot be transformed (odd).
inline long OddDimensionFailure()
{
    return short(gRB + 8);
}
