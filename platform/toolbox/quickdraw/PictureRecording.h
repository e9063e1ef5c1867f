#pragma once

// The hook through which the standard bottlenecks record into the picture open in a port.
//
// Every Std proc asks toolbox::RecordingPicture(port) first. When it answers a recorder, the proc hands it
// the operation (with the port's current pen, colours, text state and clip read by the recorder itself)
// and then draws only when the pen is visible (port->pnVis >= 0): OpenPicture hides the pen, so a picture
// being recorded draws nothing unless the caller shows the pen.

#include "toolbox/quickdraw/QuickDrawTypes.h"

namespace toolbox {

class PictureRecorder;

// The recorder of the picture open in port, or null when none is open (or port is null).
PictureRecorder* RecordingPicture(GrafPtr port);

// What the bottlenecks record. Coordinates are the port's local coordinates.
void RecordLine(PictureRecorder* recorder, Point from, Point to);
void RecordRect(PictureRecorder* recorder, GrafVerb verb, const Rect& r);
void RecordRRect(PictureRecorder* recorder, GrafVerb verb, const Rect& r, short ovalWidth, short ovalHeight);
void RecordOval(PictureRecorder* recorder, GrafVerb verb, const Rect& r);
void RecordArc(PictureRecorder* recorder, GrafVerb verb, const Rect& r, short startAngle, short arcAngle);
void RecordPoly(PictureRecorder* recorder, GrafVerb verb, PolyHandle poly);
void RecordRgn(PictureRecorder* recorder, GrafVerb verb, RgnHandle rgn);
// Text drawn with its baseline origin at origin (the pen location before the pen advances).
void RecordText(PictureRecorder* recorder, Point origin, short byteCount, const void* text, Point numer, Point denom);
void RecordBits(PictureRecorder* recorder, const BitMap* srcBits, const Rect& srcRect, const Rect& dstRect, short mode,
    RgnHandle maskRgn);
void RecordComment(PictureRecorder* recorder, short kind, short dataSize, Handle dataHandle);

} // namespace toolbox

// Gives the port another picture-save handle and answers the one it had: with null the port records nothing
// until its handle is given back.
Handle SwapPortPicSaveHandle(CGrafPtr port, Handle inPicSaveHdl);
