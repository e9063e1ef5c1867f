#pragma once

// The window of sample values a deep grey image read from a TIFF file is shown over. A file that stores one (an
// ImageJ description's "min=" and "max=") gets it; any other is shown from its lowest to its highest value that is
// neither 0 nor saturated, as a capture's automatic contrast and the contrast dialog's best guess set it, so that
// a camera's values, a few thousand at most in 16-bit samples, are not shown black.

#include "ImageJDescription.h"

class CDeepGrayGWorld;

// The window [low, high], low below high, read from the description or else taken from the image's values; false
// where the image is shown over its whole range (no window stored and fewer than two values to stretch between).
bool TiffDisplayWindow(CDeepGrayGWorld& image, const ImageJDescription& description, long* low, long* high);

// Shows the image over its window, setting the table without a display of its own; nothing for the whole range.
void ApplyTiffDisplayWindow(CDeepGrayGWorld& image, const ImageJDescription& description);

// Whether the image's display table is the one a read of its values from a file without a stored window gives.
bool ShownAsReadWithoutWindow(CDeepGrayGWorld& image);
