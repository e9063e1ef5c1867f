#pragma once

#include "toolbox/quickdraw/QuickDraw.h"

// The metrics of a digit strip ('DIGX' resource): five big-endian words.
struct tDigitInfo {
    SInt16 pictID; // the 'PICT' of the strip
    SInt16 digitWidth;
    SInt16 digitHeight;
    SInt16 spacing; // between neighbouring glyphs in the strip
    SInt16 rowOffset; // vertical position of the glyph row
};

// The shared one-bit off-screen copy of the digit glyph strip that digital displays copy their digits from.
// Glyph code g is the rectangle {row offset, g × pitch, row offset + height, g × pitch + width} of the strip.
// One instance at a time is the global one; it deletes itself when its last user goes.
class CDigitGraphic {
public:
    // From 'DIGX' resID; without it the graphic has no image and draws nothing.
    explicit CDigitGraphic(short resID);
    virtual ~CDigitGraphic();
    CDigitGraphic(const CDigitGraphic&) = delete;
    CDigitGraphic& operator=(const CDigitGraphic&) = delete;

    // The global digit graphic; null when there is none.
    static CDigitGraphic* GetGlobal();

    virtual void AddUser();
    virtual void RemoveUser();
    virtual void PrepareToDraw();
    // Copies the glyph of code into dst of the current port (copy mode), between PrepareToDraw and FinishDrawing.
    virtual void CopyDigit(char code, const Rect* dst);
    virtual void FinishDrawing();
    virtual void GetDigitRect(Rect* rect);
    virtual void GetDigitOffsets(short* pitch, short* rowOffset);
    virtual void BuildDGWorld(const tDigitInfo* info);

    // A one-bit image of 'PICT' pictID drawn black on white, with its top left at (0, 0); null when the picture
    // is missing or no image can be made.
    static GWorldPtr MakeStripImage(short pictID);

    Boolean HasImage() const { return glyphImage != nullptr; }
    unsigned short CountUsers() const { return users; }

private:
    GWorldPtr glyphImage;
    Rect digitRect;
    short digitPitch;
    short rowOffset;
    unsigned short users;
    Boolean locked;
    PixMapHandle lockedMap;
};
