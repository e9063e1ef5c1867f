#pragma once

#include "controls/CIconButton.h"

// An icon button of any size that draws its state's colour icon centred in its frame, dimmed while inactive or
// disabled. A toggle sends its auxiliary command when a click turns it on and its click command when one turns it
// off; a push button held down with the mouse inside repeats 'trkk'; every press is announced to the dependents
// with 'trk+' at its start and 'trk-' at its end.
class CNewIconButton : public CIconButton {
public:
    enum TrackPhase : long { kTrackStart = 1, kTrackHeld = 2, kTrackEnd = 3 };

    CNewIconButton(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short kind, short pressHilite, short border, short iconID,
        short pressedID, short onID, short onPressedID);

    void DoClick(Point hitPt, short modifiers, long when) override;
    void DrawIcon(Boolean hilite) override;
    Boolean Track() override;
    void SetValue(short value) override;
    // Broadcasts the phase's change code, then prepares the port again: a dependent may have drawn elsewhere.
    virtual void DoTrackAction(TrackPhase phase);

    void SetAuxClickCmd(long command) { auxClickCmd = command; }
    long GetAuxClickCmd() const { return auxClickCmd; }
    TrackPhase GetTrackPhase() const { return trackPhase; }

private:
    // Whether the mouse is inside r (the frame in the prepared port).
    Boolean MouseIn(const Rect& r);

    long auxClickCmd;
    TrackPhase trackPhase;
};
