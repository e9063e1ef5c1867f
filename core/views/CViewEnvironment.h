#pragma once

#include "toolbox/quickdraw/QuickDraw.h"

// The drawing settings a view lays over its enclosure's when it is prepared: text font, size, face and mode,
// colours and theme brushes. Each setting marks itself in the flags and clears the settings it replaces.
class CViewEnvironment {
public:
    enum : long {
        kFont = 1,
        kSize = 2,
        kFace = 4,
        kForeColour = 8,
        kBackColour = 16,
        kThemedPen = 32,
        kThemedBack = 64,
        kThemedFont = 128,
        kThemedTextColour = 256,
        kTextMode = 512
    };
    // Presets, applied in this order: 1 white background, 2 Geneva 9, 4 Geneva 9 bold, 16 Geneva 10, 8 the
    // green-grey background.
    enum : long { kPresetWhiteBack = 1, kPresetSmall = 2, kPresetSmallBold = 4, kPresetGreyBack = 8, kPresetMedium = 16 };

    explicit CViewEnvironment(long presets = 0);
    virtual ~CViewEnvironment() = default;

    // Sets what the flags hold; active picks the active or the inactive themed background.
    virtual void Apply(Boolean active);
    virtual void SetFont(short font);
    virtual void SetFontSize(short size);
    virtual void SetFontFace(unsigned char face);
    virtual void SetFontMode(short mode);
    virtual void SetForeColour(const RGBColor& colour);
    virtual void SetBackColour(const RGBColor& colour);
    virtual void SetThemedPen(short brush);
    virtual void SetThemedBack(short brush);
    virtual void SetThemedInactiveBack(short brush);
    virtual void SetThemedFont(unsigned short font);
    virtual void SetThemedTextColour(short colour);

    long GetFlags() const { return flags; }
    const RGBColor& GetBackColour() const { return backColour; }
    short GetFont() const { return font; }
    short GetFontSize() const { return size; }
    unsigned char GetFontFace() const { return face; }

private:
    void SetTextSetting(long flag);

    long flags = 0;
    short font = 0;
    short size = 0;
    short textMode = 1;
    unsigned char face = 0;
    RGBColor foreColour { 0, 0, 0 };
    RGBColor backColour { 0xFFFF, 0xFFFF, 0xFFFF };
    short themedPen = -1;
    short themedBack = -2;
    short themedInactiveBack = -2;
    unsigned short themedFont = 0;
    short themedTextColour = -1;
};
