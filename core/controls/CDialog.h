#pragma once

#include "views/CWindow.h"

class CButton;
class CPanorama;
class CPane;

// What FindGophers fills in: the views that can be the gopher, in the order Tab visits them.
struct tGopherInfo {
    CBureaucrat* current = nullptr; // the gopher now (input)
    Boolean found = false; // the walk met the current gopher
    CView* first = nullptr;
    CView* last = nullptr;
    // After the walk: the one after (before) the current gopher, wrapping around.
    CView* next = nullptr;
    CView* previous = nullptr;
};

// The window of a dialog: it knows its default button, moves the keyboard focus between its fields with Tab
// (Shift-Tab backwards), presses the default button on Return or Enter and the button of command 101 on Escape
// or Command-period, validates its text fields before it closes, and, when its items lie in a panorama with
// both scroll bars, scrolls the field that takes the focus into view.
class CDialog : public CWindow {
public:
    CDialog();
    // From the 'WIND' resource windowID.
    CDialog(short windowID, CDirector* supervisor);
    CDialog(const Rect* bounds, Boolean visible, short procID, Boolean hasGoAway, CDirector* supervisor);

    void IDialog(short windowID, CDesktop* desktop, CDirector* supervisor);
    void INewDialog(
        const Rect* bounds, Boolean visible, short procID, Boolean hasGoAway, CDesktop* desktop, CDirector* supervisor);

    virtual void DoTab(Boolean forward);
    virtual void FindGophers(tGopherInfo* info);
    // The first button, depth first, whose click command is command; null for none.
    virtual CButton* FindButton(long command);
    virtual void SetCmdEnable(long command, Boolean enable);
    // Command 0 leaves the default button as it is.
    virtual void SetDefaultCmd(long command);
    virtual void SetDefaultButton(CButton* button);
    virtual void ScrollToPane(CPane* pane);
    // Every text field valid: true. Otherwise the first invalid one gets the focus with its text selected.
    virtual Boolean Validate();
    // Makes the panorama that holds the dialog's items, in a scroll pane when any of the three is asked.
    virtual void MakePanorama(Boolean hasHorizontal, Boolean hasVertical, Boolean hasSizeBox);

    CButton* GetDefaultButton() const { return itsDefaultButton; }
    CPanorama* GetPanorama() const { return itsPanorama; }

    void DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event) override;
    // Stays open when a field is invalid.
    void Close() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void SetupThemeState() override;
    void MakeMacWindow(short windowID) override;
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

protected:
    CButton* itsDefaultButton;
    CPanorama* itsPanorama;
    Boolean scrolls;
};

TCL_DECLARE_CLASS_INFO(CDialog)

// MatchView tests: a button whose click command is the data word (the command cast to a pointer); a dialog text
// field that is not valid.
Boolean View_MatchCmd(CView* view, void* data);
Boolean DialogText_Validate(CView* view, void* data);

// A text pane (CAbstractText) that takes the focus in a dialog shows all its text selected; other views are left
// alone.
void SelectAllText(CView* view);
