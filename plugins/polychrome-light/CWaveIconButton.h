#pragma once

// A wavelength store button: its icon drawn on the colour of the store's wavelength, black outside the visible
// range, in white where black would not stand out. It belongs to the radio group of its pane.

#include "shared/widgets/CNewIconButton.h"

class CWaveIconButton : public CNewIconButton {
public:
    CWaveIconButton(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short kind, short pressHilite, short border, short iconID,
        short pressedID, short onID, short onPressedID);

    // The colour of the present wavelength.
    void IWaveIconButton();
    // Takes the wavelength's colour and shows it at once when the button is visible.
    virtual void SetButtonWavelengthColour(double wavelength);

    void DrawIcon(Boolean hilite) override;

    // Whether the icon stands out better in white than in black on colour.
    static bool NeedsLightInk(const RGBColor& colour);

    double GetWavelength() const { return itsWavelength; }
    RGBColor GetColour() const { return itsColour; }

private:
    // The frame without the opaque pixels of the icon drawn now; null without an icon.
    RgnHandle MakePaintRegion();

    double itsWavelength = 500.0;
    RGBColor itsColour { 0, 0, 0 };
};
