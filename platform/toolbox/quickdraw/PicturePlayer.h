#pragma once

// Plays a picture's opcodes into a port through its bottlenecks, mapping every coordinate from the
// picture's frame onto a destination rectangle. All data is validated against the bytes that remain:
// malformed pictures stop playback with an error, never reading or writing outside what they hold.

#include "toolbox/quickdraw/OpcodeReader.h"
#include "toolbox/quickdraw/Pictures.h"

#include <memory>
#include <vector>

namespace toolbox {

class PicturePlayer {
public:
    // data and size: the whole picture, from its size word on.
    PicturePlayer(GrafPtr port, const UInt8* data, size_t size, const Rect& dstRect);
    ~PicturePlayer();
    PicturePlayer(const PicturePlayer&) = delete;
    PicturePlayer& operator=(const PicturePlayer&) = delete;

    // noErr once the end opcode is reached, paramErr for malformed data, memFullErr.
    OSErr Play();

    // The reader of the picture being played, for StdGetPic; null when none is playing.
    static OpcodeReader* ActiveReader();

private:
    struct SavedState;
    struct BitsHeader;

    bool ReadStart();
    bool PlayOpcode(UInt16 op);
    bool PlayState(UInt16 op);
    bool PlayText(UInt16 op);
    bool PlayLine(UInt16 op);
    bool PlayShape(UInt16 op);
    bool PlayPoly(GrafVerb verb, bool same, bool draw);
    bool PlayRgn(GrafVerb verb, bool same, bool draw);
    bool PlayBits(UInt16 op);
    bool PlayComment(UInt16 op);
    bool PlayPixPat(UInt16 op);
    bool SkipUnknown(UInt16 op);

    bool ReadRegion(RgnHandle rgn);
    bool ReadBitsHeader(BitsHeader& header, bool direct);
    CTabHandle ReadColorTable(int depth);
    bool ReadPixels(const BitsHeader& header, std::vector<UInt8>& pixels, long nativeRowBytes);
    bool ReadRow(const BitsHeader& header, std::vector<UInt8>& rowBuffer, UInt8* out);
    bool UnpackRow(int depth, bool wordCount, std::vector<UInt8>& row);
    void DrawBits(
        const BitsHeader& header, std::vector<UInt8>& pixels, long nativeRowBytes, CTabHandle table, RgnHandle mask);

    SInt16 MapH(long h) const;
    SInt16 MapV(long v) const;
    Point MapPoint(Point pt) const;
    Rect MapRect(const Rect& r) const;
    Point ScalePoint(Point size) const;
    void ApplyClip(RgnHandle pictureClip);
    void SetPortDefaults();

    GrafPtr mPort;
    OpcodeReader mReader;
    OpcodeReader* mPreviousReader;
    Rect mDst;
    Rect mFrame {};
    CQDProcs mProcs;
    bool mVersion2 { true };
    std::unique_ptr<SavedState> mSaved;
    Point mPen { 0, 0 };
    Point mTextLoc { 0, 0 };
    Point mOvSize { 0, 0 };
    Point mTxNumer { 1, 1 };
    Point mTxDenom { 1, 1 };
    Rect mLastRects[4] {};
    std::vector<Point> mLastPoly;
    Rect mLastPolyBox {};
    RgnHandle mLastRgn;
    OSErr mError { noErr };
};

} // namespace toolbox
