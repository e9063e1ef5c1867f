#pragma once

// What OpenRgn collects until CloseRgn: the edges of the lines drawn and the framed shapes. The region
// is every pixel enclosed an odd number of times by the lines plus the shapes.

#include "toolbox/quickdraw/EdgeList.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

namespace toolbox {

class RegionRecorder {
public:
    RegionRecorder();
    ~RegionRecorder();
    RegionRecorder(const RegionRecorder&) = delete;
    RegionRecorder& operator=(const RegionRecorder&) = delete;

    // The recorder open in port (kept in its rgnSave), or null.
    static RegionRecorder* Of(GrafPtr port);
    // Opens a recorder in port (replacing an open one); false when out of memory.
    static bool Open(GrafPtr port);
    // Takes the open recorder out of port: the caller deletes it.
    static RegionRecorder* Take(GrafPtr port);

    void AddLine(Point from, Point to) { mEdges.Add(from, to); }
    void AddShape(RgnHandle shape);
    // noErr, rgnTooBigErr (dst empty), memFullErr (dst unchanged), or the first error met while recording.
    OSErr Finish(RgnHandle dst);

private:
    EdgeList mEdges;
    RgnHandle mShapes;
    OSErr mError = noErr;
};

} // namespace toolbox
