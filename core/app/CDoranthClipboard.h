#pragma once

#include "views/CClipboard.h"

// The application's clipboard: its window follows changes that other programs make to the scrap while the
// program idles, shows text in the program's own font, and tells the size of a picture on the scrap.
class CDoranthClipboard : public CClipboard {
public:
    enum : short { kTextFont = 22, kTextSize = 10 };
    enum : OSErr { kNoClipDataErr = -877 };

    explicit CDoranthClipboard(Boolean withWindow);

    void Dawdle(SInt32* maxSleep) override;
    void Toggle() override;
    CPane* MakeClipView(long type, Handle data) override;
    // kNoClipDataErr when the scrap holds no data of type; for 'PICT', the picture's width and height (memFullErr
    // when the picture cannot be read); any other type leaves them as they were.
    virtual OSErr GetClipInfo(OSType type, short* width, short* height);

    // Brings the shown window to the front with fresh contents, else shows it.
    void DoShowClipboard();
    void SendShowClipboard();
};
