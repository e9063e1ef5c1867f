#pragma once

#include "controls/CValidatedText.h"
#include "foundation/CBetterString.h"
#include "views/MEventHook.h"

// An edit field that an owner places over one of its items to edit the item's text in place. Hidden until
// needed; shown with a 3-D border while it is the gopher; Return, Enter, a click outside it or Escape (which puts
// the starting text back) end the edit, and the field then broadcasts 'PETc' with a pointer to the edited text
// (NUL-terminated, valid during the broadcast). A dependant that calls DontResign meanwhile keeps it editing.
class CPopupEditText : public CValidatedText, public MEventHook {
public:
    CPopupEditText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short lineWidth, bool textFlag);
    ~CPopupEditText() override;

    // Puts the text in the field, all of it selected.
    virtual void SetInitString(const CBetterString& text);
    // Moves and sizes the field onto r (enclosure coordinates).
    virtual void Position(LongRect* r, bool redraw);
    virtual void DontResign();
    // Sees every event before it is dispatched; lets each one go on.
    bool HandleEvent(EventRecord* event) override;

    void DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event) override;
    Boolean BecomeGopher(Boolean become) override;
    void MakeBorder() override;

protected:
    // Broadcasts the edited text; true when a dependant asked to keep editing.
    bool AnnounceText();

    CBetterString initString;
    Boolean dontResign;
};
