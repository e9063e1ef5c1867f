#pragma once

#include "toolbox/quickdraw/Icons.h"
#include "views/CPane.h"

#include <vector>

// A pane drawn from three colour icons (normal, first half pressed, second half pressed). While the mouse is
// held on a half it repeats that half's command and broadcasts 'ArrB' (first half) or 'ArrC' (second half) at the
// key-repeat rate, optionally faster and faster; the release broadcasts 'ArrD'. The halves are the top (first)
// and bottom of a vertical button, the right (first) and left of a horizontal one.
class CNeoArrowButton : public CPane {
public:
    enum Part : short { kNoPart = 0, kFirstHalf = 1, kSecondHalf = 2 };

    CNeoArrowButton();
    // The pane takes the normal icon's size; a missing icon fails with the Resource Manager's error (-192 when
    // it reports none).
    CNeoArrowButton(CView* enclosure, CBureaucrat* supervisor, short hEncl, short vEncl, short normalIcon,
        short firstIcon, short secondIcon);
    ~CNeoArrowButton() override;

    virtual void CommonInit();
    virtual void SetClickCmd(long first, long second);
    virtual void SetOrientation(bool vertical);
    // Ticks before the first repeat.
    virtual void SetRepeatDelay(long ticks);
    // Ticks between repeats.
    virtual void SetRepeatPeriod(long ticks);
    // Ticks taken off the period once per repeat delay while the mouse is held.
    virtual void SetRepeatAccelerator(long ticks);
    // Whether the tracking loop lets the other cooperative threads run on every pass.
    virtual void SetYielding(bool yielding);
    // hot in QuickDraw coordinates.
    virtual void TrackMouse(const Rect* hot, short part);
    virtual void SendCommand();
    // Back to the system's key-repeat threshold and rate.
    virtual void ResetRepeats();

    short GetPressedPart() const { return pressedPart; }
    bool IsVertical() const { return vertical; }
    long GetRepeatPeriod() const { return repeatPeriod; }

    // Then the three icon ids (offsets 22, 24, 26), the commands (28, 32) and the vertical flag (36).
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(const Rect* area) override;

protected:
    void LoadIcons(short normalIcon, short firstIcon, short secondIcon);
    // The pressed part the mouse makes now.
    short PartUnderMouse(const Rect* hot, short part);

    std::vector<CIconHandle> icons;
    short pressedPart;
    long firstCmd;
    long secondCmd;
    Boolean vertical;
    long repeatDelay;
    long repeatPeriod;
    long repeatAccelerator;
    Boolean yielding;
};

TCL_DECLARE_CLASS_INFO(CNeoArrowButton)
