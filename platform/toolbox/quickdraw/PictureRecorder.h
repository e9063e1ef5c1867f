#pragma once

// Records what is drawn in a port as version 2 picture opcodes. The recorder keeps the state it has
// written (clip, pen, colours, text, last shapes) and writes a state opcode only when the port's state
// differs from it, so the picture replays the drawing exactly.

#include "toolbox/quickdraw/Pictures.h"

#include <vector>

namespace toolbox {

class PictureRecorder {
public:
    // With header, the extended version 2 header of its resolution and source rectangle; without, the
    // plain version 2 header.
    PictureRecorder(GrafPtr port, PicHandle picture, const Rect& frame, const OpenCPicParams* header);
    PictureRecorder(const PictureRecorder&) = delete;
    PictureRecorder& operator=(const PictureRecorder&) = delete;

    PicHandle Picture() const { return mPicture; }

    void Line(Point from, Point to);
    // base is the frame opcode of the shape kind (kOpFrameRect, kOpFrameOval ...).
    void Shape(UInt16 base, GrafVerb verb, const Rect& r);
    void RRect(GrafVerb verb, const Rect& r, short ovalWidth, short ovalHeight);
    void Arc(GrafVerb verb, const Rect& r, short startAngle, short arcAngle);
    void Poly(GrafVerb verb, PolyHandle poly);
    void Rgn(GrafVerb verb, RgnHandle rgn);
    void Text(Point origin, short byteCount, const void* text, Point numer, Point denom);
    void Bits(const BitMap* srcBits, const Rect& srcRect, const Rect& dstRect, short mode, RgnHandle maskRgn);
    void Comment(short kind, short dataSize, Handle dataHandle);
    void RawBytes(const void* data, long count);

    // Writes the end opcode and moves the picture into its handle: noErr or memFullErr.
    OSErr Close();

private:
    struct RecordedState {
        RGBColor fgColor { 0, 0, 0 };
        RGBColor bkColor { 0xFFFF, 0xFFFF, 0xFFFF };
        Point pnSize { 1, 1 };
        SInt16 pnMode { patCopy };
        Pattern pnPat { { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF } };
        Pattern fillPat { { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF } };
        Pattern bkPat { { 0, 0, 0, 0, 0, 0, 0, 0 } };
        SInt16 txFont { 0 };
        Style txFace { 0 };
        SInt16 txSize { 0 };
        SInt16 txMode { srcOr };
        Point txNumer { 1, 1 };
        Point txDenom { 1, 1 };
        Point ovSize { 0, 0 };
        Point penLoc { 0, 0 };
        Point textLoc { 0, 0 };
    };

    void WriteHeader(const Rect& frame, const OpenCPicParams* header);
    void Opcode(UInt16 op);
    void Word(UInt16 value);
    void Long(UInt32 value);
    void Bytes(const void* data, size_t count);
    void WritePoint(Point pt);
    void WriteRect(const Rect& r);
    void WriteColor(const RGBColor& c);
    void WritePattern(const Pattern& pat);
    void WriteRegion(RgnHandle rgn);
    void Align();

    void SyncClip();
    void SyncColors();
    void SyncPen(GrafVerb verb);
    void SyncText(Point numer, Point denom);
    void SyncForDrawing(GrafVerb verb);
    bool SameRect(UInt16 base, const Rect& r);
    bool DefiningShape(GrafVerb verb) const;

    void WritePixMapRecord(int depth, long rowBytes, const Rect& bounds, int packType);
    void WriteColorTable(CTabHandle table);
    void WriteRows(const std::vector<UInt8>& rows, long rowBytes, int height, int depth, int packType);

    GrafPtr mPort;
    PicHandle mPicture;
    Rect mFrame;
    std::vector<UInt8> mData;
    RecordedState mState;
    RgnHandle mClip { nullptr };
    bool mClipRecorded { false };
    Rect mLastRects[4] {};
    bool mHaveLastRect[4] {};
    bool mFailed { false };
};

} // namespace toolbox
