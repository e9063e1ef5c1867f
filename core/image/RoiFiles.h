#pragma once

// Region-of-interest files. One format is written, 'NRoi'; 'NRoi', the older 'Rroi' and 'TROI' are read.
// Every number is big-endian and a region is stored flattened (RgnToHandle's layout), in image coordinates.
//
//   'NRoi': "ROID", version 1 (16 bits), 0 (16 bits), n (32 bits), the image frame, the region's bounds,
//           then n bytes of region data.
//   'Rroi': the image frame, a second rectangle, then the region data, whose first 16 bits are its length.
//   'TROI': n (16 bits), then n bytes of region data.
//
// The readers open the file read-only (an error of the file system is raised) and answer noErr with the
// region replaced, or the reason the content cannot be read with the region left as it was: eofErr for a
// file too short, badFormat for a header that is not the format's, and the region decoder's paramErr or
// rgnTooBigErr for region data that is not a well-formed region.

#include "toolbox/quickdraw/QuickDraw.h"

class CImageSelection;
class MFileSpec;

enum : OSType { kNRoiFileType = 'NRoi', kRroiFileType = 'Rroi', kTroiFileType = 'TROI' };

enum : UInt32 { kNRoiSignature = 'ROID' };
enum : UInt16 { kNRoiVersion = 1 };
enum : size_t { kNRoiHeaderSize = 28, kRroiHeaderSize = 16 };

// Writes the region (image coordinates) with the frame of its image as an 'NRoi' file whose creator is
// gSignature. The file is written beside the target and put in its place only once whole, so a failure
// (raised) leaves any earlier file of that name as it was.
void WriteNRoiFile(MFileSpec spec, RgnHandle region, const Rect* frame);

// The stored frame goes to *storedFrame for the formats that keep one.
OSErr ReadNRoiFile(const MFileSpec& spec, RgnHandle region, Rect* storedFrame);
OSErr ReadRroiFile(const MFileSpec& spec, RgnHandle region, Rect* storedFrame);
OSErr ReadTroiFile(const MFileSpec& spec, RgnHandle region);

// Reads a region file by its type (the selection's readers, which offer to fit a region of another frame) and
// applies the region as a new selection task, mode 0, rectangle tool. A file of another type does nothing; a
// file whose content cannot be read fails with the reason and the selection stays as it was.
void OpenROIFileAsSelection(CImageSelection* selection, const MFileSpec& spec);
// Writes the selection and the view's image frame as an 'NRoi' file; a failure is raised.
void SaveSelectionAsROIFile(CImageSelection* selection, const MFileSpec& spec);
