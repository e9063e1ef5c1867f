#pragma once

// The pixel block of the last large image let go, kept for the next image of the same size: a slide show that
// reads one layer after another from its file then fills one block again instead of having the system map and
// clear fresh pages for each.

#include "toolbox/storage/MacMemory.h"

// A cleared block of size bytes: the spare when it has that size, else a new one; null when out of memory. While
// an EveryPixelWritten lives on the thread, the spare keeps its bytes but for the end of each of its rows of
// rowBytes, from rowUsed on.
Handle TakeImageBlock(SInt32 size, long rowBytes = 0, long rowUsed = 0);
// Keeps a large block as the spare in place of the one before; a small or purged one is disposed of.
void GiveBackImageBlock(Handle block);
// Disposes of the spare.
void DropSpareImageBlock();

// While it lives, whoever makes an image on its thread sets every pixel before anything reads one, so that the
// spare is not cleared first: only the padding at the end of its rows, which is saved with the image.
class EveryPixelWritten {
public:
    EveryPixelWritten();
    ~EveryPixelWritten();
    EveryPixelWritten(const EveryPixelWritten&) = delete;
    EveryPixelWritten& operator=(const EveryPixelWritten&) = delete;

private:
    bool fBefore;
};
