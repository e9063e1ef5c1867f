#pragma once

class CView;

// The part of a button that belongs to a group: when it turns on, every other button of its enclosure with the
// same non-zero group id turns off. A button inside a radio group pane leaves that to the pane.
class CGroupButton {
public:
    explicit CGroupButton(short groupID);
    virtual ~CGroupButton() = default;

    virtual void SetGroupID(short id);
    virtual short GetGroupID() const;
    // Non-zero when the button is on.
    virtual short GetButtonValue() = 0;
    virtual void SetButtonValue(short value) = 0;

protected:
    // button is this group button as a view: turns the others of its group off.
    void TurnOthersOff(CView* button);

    short groupID;
};
