#pragma once

#include "toolbox/quickdraw/Icons.h"
#include "views/CPane.h"

// A 32-by-32 pane that shows one icon: the 'cicn' of its number when colour was asked for and there is one, else
// the one-bit 'ICON' drawn through its mask. A completed click (released inside) sends the click command to the
// supervisor, 0 included.
class CIconPane : public CPane {
public:
    enum : short { kIconSide = 32, kIconBytes = 128 };

    CIconPane();
    // With an enclosure the icon is loaded at once; a missing 'ICON' fails with the Resource Manager's error, -192
    // when it gives none. A missing 'cicn' only means no colour picture.
    CIconPane(CView* enclosure, CBureaucrat* supervisor, short hEncl, short vEncl, SizingOption hSizing,
        SizingOption vSizing, short iconID, Boolean useColour);
    ~CIconPane() override;
    CIconPane(const CIconPane&) = delete;
    CIconPane& operator=(const CIconPane&) = delete;

    void IIconPane(CView* enclosure, CBureaucrat* supervisor, short hEncl, short vEncl, SizingOption hSizing,
        SizingOption vSizing, short iconID, Boolean useColour);
    // Loads the icon of the current icon number.
    void IIconPaneX(Boolean useColour);

    virtual void SetClickCmd(long command) { clickCmd = command; }
    virtual long GetClickCmd() const { return clickCmd; }
    // Draws the icon at (0, 0)-(32, 32) of the current port; hilited, a one-bit icon looks inverted and a colour
    // icon selected.
    virtual void DrawIcon(Boolean hilite);
    // Follows the pressed mouse, hiliting the icon while it is inside; true when it went up inside.
    virtual Boolean Track();

    // Loads the icon of another number, keeping whether it had colour.
    virtual void SetIconID(short iconID);
    short GetIconID() const { return iconID; }
    CIconHandle GetColourIcon() const { return colourIcon; }

    // Then the icon number at byte 22, use colour at 24 and the click command at 26.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(const Rect* area) override;
    // The icon number, the click command, a byte 1 when a colour icon is loaded, a byte 0, then the pane.
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

protected:
    // Loads the 'ICON' (failing when missing) and, with colour, the 'cicn' of a number, into image and icon.
    static void LoadIcon(short iconID, Boolean useColour, UInt8* image, CIconHandle* icon);
    // Whether the mouse is inside the pane's frame; the pane's port is prepared.
    Boolean MouseInside();
    // How tracking draws the icon, pressed or not.
    virtual void DrawTracked(Boolean pressed) { DrawIcon(pressed); }

    short iconID;
    UInt8 iconImage[kIconBytes];
    CIconHandle colourIcon;
    long clickCmd;
};

TCL_DECLARE_CLASS_INFO(CIconPane)
