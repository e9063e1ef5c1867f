#pragma once

class CGroupButtonEnclosure;
class CStream;
class CView;

// The part of a button that can belong to a station group. The button registers with the nearest group enclosure
// above it (a window); when it turns on, the enclosure tells every member, and each member of the same non-zero
// station turns itself off when one of the two is a radio button. Station 0 is in no group.
class CGroupButton {
public:
    // Joins no group yet: the button class joins later through IGroupButton.
    explicit CGroupButton(short station = 0);
    // Joins the group enclosure above enclosure at once (none when it is null).
    CGroupButton(CView* enclosure, short station);
    // Leaves the group enclosure.
    virtual ~CGroupButton();

    // Another member (or this one) is turning on.
    virtual void TurningOn(CGroupButton* which);
    virtual short GetButtonValue();
    virtual void SetButtonValue(short value);
    // The station number, big-endian 16-bit.
    virtual void PutTo(CStream& stream);
    virtual void GetFrom(CStream& stream);
    // Called by a button that has just turned on (or is about to): tells the enclosure when the station is not 0.
    virtual void TellTurningOn();
    virtual void TurnOff() = 0;
    virtual bool IsRadioButton();

    // Joins the group enclosure found from enclosure upward; with null, asserts that the button already has one.
    // There being none is an assertion failure and the button stays unregistered.
    void IGroupButton(CView* enclosure);

    void SetGroupID(short station);
    short GetGroupID() const { return station; }
    CGroupButtonEnclosure* GetGroupEnclosure() const { return itsGroupEnclosure; }

private:
    friend class CGroupButtonEnclosure;

    short station;
    CGroupButtonEnclosure* itsGroupEnclosure;
};
