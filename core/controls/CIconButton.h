#pragma once

#include "controls/CIconPane.h"
#include "views/CGroupButton.h"

// An icon pane that acts as a plain (no value), toggle or radio button, with four pictures: off, off pressed, on
// and on pressed. Pressed, it either hilites its current picture or shows the pressed one; on, it either shows a
// border around the icon or the on pictures. It can belong to a station group.
class CIconButton : public CIconPane, public CGroupButton {
public:
    enum : short { kPlainButton = 0, kToggleButton = 1, kRadioButton = 2 };
    enum : short { kOffState = 0, kOffPressedState = 1, kOnState = 2, kOnPressedState = 3, kStateCount = 4 };

    CIconButton();
    CIconButton(CView* enclosure, CBureaucrat* supervisor, short hEncl, short vEncl, SizingOption hSizing,
        SizingOption vSizing, short kind, Boolean hiliteByInverting, Boolean onStateBorder, short iconID,
        short pressedID, short onID, short onPressedID);
    // Disposes of each distinct state picture once.
    ~CIconButton() override;

    // The off state from the pane's icon, then the other three.
    void IIconButtonX(short pressedID, short onID, short onPressedID);

    // Plain buttons keep no value; only the lowest bit counts. A change is broadcast as 'CON0'.
    virtual void SetValue(short value);
    virtual short GetValue() const { return value; }
    virtual void SetButtonKind(short kind) { buttonKind = kind; }
    virtual short GetButtonKind() const { return buttonKind; }
    // Which picture to draw: 0 off, 1 off pressed, 2 on, 3 on pressed.
    virtual short CalcDrawState(Boolean pressed) const;
    // Erases first when the picture is one-bit (drawn by exclusive or).
    virtual void DoDrawIcon(Boolean pressed);
    // Shows or hides the on-state border without redrawing the icon.
    virtual void FixupBorder();
    // Loads the pictures of three states, sharing those whose number an earlier state has.
    virtual void SetStateIcons(short pressedID, short onID, short onPressedID);
    // The colour picture of a state (0 to 3); null when it has none.
    CIconHandle GetStateIcon(short state) const { return stateIcons[state]; }

    void TurnOff() override;
    bool IsRadioButton() override { return buttonKind == kRadioButton; }
    short GetButtonValue() override { return value; }
    void SetButtonValue(short newValue) override { SetValue(newValue); }

    void DrawIcon(Boolean pressed) override;
    Boolean Track() override;
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

protected:
    void DrawTracked(Boolean pressed) override { DoDrawIcon(pressed); }

private:
    // Lets every state that shares it forget the colour picture, which the pane points at too.
    void DisposeStateIcons();

    short buttonKind;
    Boolean hiliteByInverting;
    Boolean onStateBorder;
    short value;
    short stateIDs[kStateCount];
    UInt8 stateImages[kStateCount][kIconBytes];
    CIconHandle stateIcons[kStateCount];
    Point savedPenSize;
};

TCL_DECLARE_CLASS_INFO(CIconButton)
