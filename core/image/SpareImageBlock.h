#pragma once

// The pixel block of the last large image let go, kept for the next image of the same size: a slide show that
// reads one layer after another from its file then fills one block again instead of having the system map and
// clear fresh pages for each.

#include "toolbox/storage/MacMemory.h"

// A cleared block of size bytes: the spare when it has that size, else a new one; null when out of memory.
Handle TakeImageBlock(SInt32 size);
// Keeps a large block as the spare in place of the one before; a small or purged one is disposed of.
void GiveBackImageBlock(Handle block);
// Disposes of the spare.
void DropSpareImageBlock();
