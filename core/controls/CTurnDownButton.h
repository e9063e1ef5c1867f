#pragma once

#include "views/CPane.h"

// The disclosure triangle of a turn-down pane: a click toggles it and broadcasts 'TDBs'; with the Option key
// it also broadcasts 'TDal' with the new state, for every pane of the list to follow.
class CTurnDownButton : public CPane {
public:
    enum : short { kClosedIcon = 157, kPressedIcon = 158, kOpenIcon = 159 };

    CTurnDownButton(CView* enclosure, CBureaucrat* supervisor, short hEncl, short vEncl);

    virtual void DrawTriangle(bool pressed);
    virtual unsigned char GetState() const;
    // A new state is stored, broadcast ('TDBs') and drawn; the same state does nothing.
    virtual void SetState(unsigned char open);

    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(const Rect* area) override;

private:
    unsigned char state;
};
