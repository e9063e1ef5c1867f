#pragma once

#include "controls/CDialog.h"
#include "toolbox/ui/DialogItemList.h"

#include <string_view>

class CBetterString;
class CDialogText;
class CRadioControl;

// One item of a 'DITL' item list as read from the resource: its rectangle (window coordinates), its type (bit 7
// set: disabled; bits 0-6 the kind), its text, or the resource id of a control, icon or picture item.
using tDITLItem = toolbox::DialogItemSpec;

// A dialog window built from a 'DLOG' template and its 'DITL' item list: every item becomes a pane in the dialog's
// panorama, at the item's place, with the item's number as its view id. A static or edit text item whose text
// begins with an at sign names a richer pane: "$class$TYPE$id" a pane of a registered class read from a pane
// template, "#min#max" an integer field, "!length" or "!!length" a text field (required with two), and
// "RadioGroupPane" a pane grouping the radio buttons inside it. Malformed at-sign texts and unknown kinds make
// no pane.
class CDLOGDialog : public CDialog {
public:
    enum : UInt8 {
        kUserItem = 0,
        kButtonItem = 4,
        kCheckBoxItem = 5,
        kRadioButtonItem = 6,
        kResControlItem = 7,
        kStaticTextItem = 8,
        kEditTextItem = 16,
        kIconItem = 32,
        kPictureItem = 64,
        kItemKindMask = 0x7F,
        kItemDisabled = 0x80
    };

    CDLOGDialog();
    // Builds the window (invisible) and its items; fails as IDLOGDialogX does.
    CDLOGDialog(short dialogID, CDirector* supervisor);

    // The desktop argument is not used: the window goes on gDesktop.
    void IDLOGDialog(short dialogID, CDesktop* desktop, CDirector* supervisor);

    // Appends the items of 'DITL' ditlID, item n getting the view id itemBase + n. A missing list fails with the
    // Resource Manager's error (-192 when it reports none), a malformed one with badExtResource.
    virtual void AddDITLItems(short ditlID, long itemBase);
    // The deepest view whose frame holds both corners of r (window coordinates); the panorama when none does.
    virtual CView* FindEnclosingView(const Rect* r);
    virtual CPane* AddDITLPushBtn(
        short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item);
    virtual CPane* AddDITLRadioBtn(
        short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item, long itemID);
    virtual CPane* AddDITLCheckBox(
        short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item);
    virtual CPane* AddDITLResControl(
        short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item);
    virtual CPane* AddDITLStatText(
        short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item);
    virtual CPane* AddDITLEditText(
        short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item);
    virtual CPane* AddDITLIcon(short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item);
    virtual CPane* AddDITLPicture(
        short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item);
    virtual CPane* AddDITLUserItem(
        short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item);
    // text: what follows the at sign, as a length-prefixed string.
    virtual CPane* AddOverloadedItem(
        unsigned char* text, short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item);

    short GetBorderPenSize() const { return borderPenSize; }

protected:
    void CDLOGDialogX();
    // Loads the 'DLOG' (missing: the Resource Manager's error, or -108 when it reports none; malformed:
    // badExtResource), makes the window, its panorama (with scroll bars for document windows), its title and
    // its items.
    void IDLOGDialogX(short dialogID, CDirector* supervisor);
    // The pane of one item by its kind (bits 0-6 of its type); none for a kind that makes none.
    virtual CPane* AddDITLItem(UInt8 kind, short width, short height, short hEncl, short vEncl, CView* enclosure,
        tDITLItem* item, long itemID, short itemNo);
    // A new pane of the named class; null when no class of that name is registered. An object that is not a pane
    // is deleted.
    virtual CPane* NewPaneByName(const CBetterString& className);
    // The "$class$TYPE$id" form: the pane of that class initialised from the template (type, id) with the
    // item's size and place written into it; the template is put back as it was. A missing template fails with
    // the Resource Manager's error (-192 when it reports none), an unknown class with -50 (message 3).
    CPane* AddTemplatePane(const CBetterString& className, ResType type, short id, short width, short height,
        short hEncl, short vEncl, CView* enclosure);
    // A text item's pane made by AddOverloadedItem from the text after the at sign.
    CPane* AddNamedItem(short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item);
    // The font of fields made from at-sign items: the edit-text font, and its size when one is set.
    void SetFieldFont(CDialogText* field);
    // A frame of flags 15 drawn with the border pen size.
    void SetItemBorder(CPane* pane);
    // A radio button titled title sending command, in group 1, or in none when its enclosure is a radio group pane.
    CRadioControl* MakeRadioButton(
        short width, short height, short hEncl, short vEncl, CView* enclosure, ConstStr255Param title, long command);
    // An object made by class name as a pane; an object of another class is deleted (null).
    static CPane* AsPane(void* object);

    short staticTextFont;
    short staticTextSize;
    short editTextFont;
    short editTextSize;
    short borderPenSize;
};

TCL_DECLARE_CLASS_INFO(CDLOGDialog)
