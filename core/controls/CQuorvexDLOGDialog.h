#pragma once

#include "controls/CDLOGDialog.h"

class CClassRegistry;
class CPlugIn;
class CViewEnvironment;

// The dialog window of the framework's and the plug-ins' dialogs: a resource-built dialog made while its
// plug-in's resources are current, whose items named by class come from the caller's class registry first, whose
// text items take the font, size and style of their 'ictb' entry, whose radio buttons carry their group ("//n")
// and initial state ("*") in their titles, whose resource controls come from 'CNTL' templates and whose user items
// are group frames, or engraved lines when 1 pixel thin.
class CQuorvexDLOGDialog : public CDLOGDialog {
public:
    // plugIn: the plug-in whose resources hold the dialog, null for the application's own; registry: consulted
    // before the framework's classes, may be null.
    CQuorvexDLOGDialog(short dialogID, CDirector* supervisor, CPlugIn* plugIn, CClassRegistry* registry);

    using CDLOGDialog::AddDITLEditText;
    using CDLOGDialog::AddDITLStatText;
    // itemNo: the item's position in its 'DITL', which picks its 'ictb' entry.
    virtual CPane* AddDITLEditText(
        short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item, short itemNo);
    virtual CPane* AddDITLStatText(
        short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item, short itemNo);
    // A new environment holding what the 'ictb' entry of item itemNo sets (nothing without one); the caller owns it.
    virtual CViewEnvironment* MakeTextEnviron(short itemNo);
    // A text pane's own font settings follow its environment: the system font at the default size, then the
    // environment's font, size and face where it sets them.
    virtual void HackTextEnviron(CPane* pane);
    // The registry's class of that name, else the framework's; null when neither makes a pane.
    virtual CPane* CreateFromClassName(const CBetterString& className);
    // Cuts "//" and the number after it from a radio button's title and answers the number (0 without a group).
    virtual short ParseRButtonTitle(unsigned char* title);

    CPane* AddDITLRadioBtn(
        short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item, long itemID) override;
    CPane* AddDITLResControl(
        short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item) override;
    CPane* AddDITLUserItem(
        short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item) override;
    // A failure making a "$" item shows alert 128 naming the item before it goes on.
    CPane* AddOverloadedItem(unsigned char* text, short width, short height, short hEncl, short vEncl, CView* enclosure,
        tDITLItem* item) override;
    // With the plug-in's resources current, so that the cursors its panes name are found.
    void DispatchCursor(Point where, RgnHandle mouseRgn) override;

    CPlugIn* GetPlugIn() const { return itsPlugIn; }
    short GetDialogID() const { return dialogID; }

protected:
    CPane* AddDITLItem(UInt8 kind, short width, short height, short hEncl, short vEncl, CView* enclosure,
        tDITLItem* item, long itemID, short itemNo) override;
    CPane* NewPaneByName(const CBetterString& className) override;

    CPlugIn* itsPlugIn;
    short dialogID;
    CClassRegistry* itsClassRegistry;

private:
    // make's pane with the environment of item itemNo attached; the port's drawing state is kept.
    template <class Make> CPane* MakeStyledText(short itemNo, Make make);
};
