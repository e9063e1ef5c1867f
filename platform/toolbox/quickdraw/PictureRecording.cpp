/*
 * Finds the recorder whose address a port's picSave handle holds and passes drawing operations on
 * to it. RecordingPicture comes first: its answer is the recorder the Record functions take, and
 * they use it without a null test, so a caller must check it. The last function exchanges the
 * handle itself, which switches recording off and on for a port.
 */
#include "toolbox/quickdraw/PictureRecording.h"

#include "toolbox/quickdraw/PictOpcodes.h"
#include "toolbox/quickdraw/PictureRecorder.h"
#include "toolbox/storage/MacMemory.h"

#include <cstring>

namespace toolbox {

PictureRecorder* RecordingPicture(GrafPtr port)
{
    // Only a handle of exactly one pointer's size is read as holding a recorder; one of another
    // size answers null.
    if (!port || !port->picSave || GetHandleSize(port->picSave) != Size(sizeof(PictureRecorder*)))
        return nullptr;
    PictureRecorder* recorder;
    // Copies the address out byte by byte, as AttachRecorder copied it in.
    std::memcpy(&recorder, *port->picSave, sizeof(recorder));
    return recorder;
}

void RecordLine(PictureRecorder* recorder, Point from, Point to)
{
    recorder->Line(from, to);
}

void RecordRect(PictureRecorder* recorder, GrafVerb verb, const Rect& r)
{
    // The frame opcode goes in whatever the verb, so it only tells Shape which figure is meant.
    recorder->Shape(kOpFrameRect, verb, r);
}

void RecordRRect(PictureRecorder* recorder, GrafVerb verb, const Rect& r, short ovalWidth, short ovalHeight)
{
    recorder->RRect(verb, r, ovalWidth, ovalHeight);
}

void RecordOval(PictureRecorder* recorder, GrafVerb verb, const Rect& r)
{
    recorder->Shape(kOpFrameOval, verb, r);
}

void RecordArc(PictureRecorder* recorder, GrafVerb verb, const Rect& r, short startAngle, short arcAngle)
{
    recorder->Arc(verb, r, startAngle, arcAngle);
}

void RecordPoly(PictureRecorder* recorder, GrafVerb verb, PolyHandle poly)
{
    recorder->Poly(verb, poly);
}

void RecordRgn(PictureRecorder* recorder, GrafVerb verb, RgnHandle rgn)
{
    recorder->Rgn(verb, rgn);
}

void RecordText(PictureRecorder* recorder, Point origin, short byteCount, const void* text, Point numer, Point denom)
{
    recorder->Text(origin, byteCount, text, numer, denom);
}

void RecordBits(PictureRecorder* recorder, const BitMap* srcBits, const Rect& srcRect, const Rect& dstRect, short mode,
    RgnHandle maskRgn)
{
    recorder->Bits(srcBits, srcRect, dstRect, mode, maskRgn);
}

void RecordComment(PictureRecorder* recorder, short kind, short dataSize, Handle dataHandle)
{
    recorder->Comment(kind, dataSize, dataHandle);
}

} // namespace toolbox

Handle SwapPortPicSaveHandle(CGrafPtr port, Handle inPicSaveHdl)
{
    if (!port)
        return nullptr;
    // Neither handle is disposed of, so the caller must keep the answer and put it back before
    // ClosePicture, which looks for the recorder through picSave.
    Handle previous = port->picSave;
    port->picSave = inPicSaveHdl;
    return previous;
}
