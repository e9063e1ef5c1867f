/*
 * Holds a port's recording as lines in mEdges and framed shapes in mShapes, and merges the two by
 * exclusive-or at the end. The port's rgnSave carries the owning pointer: Open stores it there, Of
 * looks at it, and Take clears it and hands ownership to the caller. An error met while adding
 * shapes is kept until Finish.
 */
#include "toolbox/quickdraw/RegionRecorder.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <new>

namespace toolbox {

RegionRecorder::RegionRecorder()
    : mShapes(NewRgn())
{
}

RegionRecorder::~RegionRecorder()
{
    DisposeRgn(mShapes);
}

RegionRecorder* RegionRecorder::Of(GrafPtr port)
{
    return port ? reinterpret_cast<RegionRecorder*>(port->rgnSave) : nullptr;
}

bool RegionRecorder::Open(GrafPtr port)
{
    delete Take(port);
    auto recorder = new (std::nothrow) RegionRecorder;
    // The constructor's NewRgn can fail too, leaving mShapes null; the destructor copes, as
    // DisposeRgn ignores null.
    if (!recorder || !recorder->mShapes) {
        delete recorder;
        return false;
    }
    port->rgnSave = reinterpret_cast<Handle>(recorder);
    return true;
}

RegionRecorder* RegionRecorder::Take(GrafPtr port)
{
    RegionRecorder* recorder = Of(port);
    if (port)
        port->rgnSave = nullptr;
    return recorder;
}

void RegionRecorder::AddShape(RgnHandle shape)
{
    XorRgn(mShapes, shape, mShapes);
    if (mError == noErr)
        mError = QDError();
}

OSErr RegionRecorder::Finish(RgnHandle dst)
{
    if (mError != noErr)
        return mError;
    toolbox::OwnedRegion lines;
    if (!lines)
        return memFullErr;
    OSErr err = mEdges.Finish(lines.get());
    if (err == noErr) {
        XorRgn(lines.get(), mShapes, lines.get());
        err = QDError();
    }
    if (err == noErr)
        CopyRgn(lines.get(), dst);
    else if (err == rgnTooBigErr)
        SetEmptyRgn(dst);
    return err;
}

} // namespace toolbox
