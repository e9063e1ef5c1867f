/*
 * Builds a dialog window and its panes from a 'DLOG' template and the 'DITL' list it names.
 * IDLOGDialogX makes the window, then its panorama, then the items, since item panes are placed
 * inside views that must already exist. AddDITLItems parses the whole list, finds an enclosing
 * view for each item and hands it by kind to one of the AddDITL makers, which returns a pane or
 * null. Text items that begin with an at sign go on through AddNamedItem to AddOverloadedItem,
 * which chooses the pane from the text. The font and border fields are shared by the makers and
 * are read when a pane is made.
 */
#include "controls/CDLOGDialog.h"

#include "controls/CButton.h"
#include "controls/CCheckBox.h"
#include "controls/CDialogText.h"
#include "controls/CIconPane.h"
#include "controls/CIntegerText.h"
#include "controls/CRadioControl.h"
#include "controls/CRadioGroupPane.h"
#include "controls/CStaticText.h"
#include "foundation/CBetterString.h"
#include "foundation/CanFailAllocation.h"
#include "foundation/Failure.h"
#include "foundation/ItemCommand.h"
#include "foundation/ScopeGuard.h"
#include "foundation/TCL_CClassInfo.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/BigEndianReader.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/CBartender.h"
#include "views/CDesktop.h"
#include "views/CPaneBorder.h"
#include "views/CPanorama.h"
#include "views/CPicture.h"
#include "views/OverloadedItemText.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

enum : short { kDocumentProc = 0, kZoomDocProc = 8, kDefaultBorderPenSize = 1 };
// How much of a pane template the item's size and place are written into, and where they go.
enum : size_t { kTemplateSavedBytes = 22, kTemplateWidth = 6, kTemplateHeight = 8, kTemplateH = 10, kTemplateV = 12 };
// The "not a registered class" message of failures -50.
enum : long { kUnknownClassMessage = 3 };
enum : char { kOverloadSign = '@' };

// Holds copies of the fields, title included, so nothing points into the resource once its handle
// state has been put back.
struct DialogTemplate {
    Rect bounds {};
    short procID = 0;
    Boolean hasGoAway = false;
    short ditlID = 0;
    Str255 title {};
};

// The 'DLOG' fields, checked against the resource's length.
bool ReadDialogTemplate(Handle resource, DialogTemplate& dlog)
{
    toolbox::BigEndianReader in(*resource, size_t(GetHandleSize(resource)));
    dlog.bounds = in.ReadRect();
    dlog.procID = SInt16(in.Word());
    in.Skip(2); // visible flag and filler: the dialog is always made invisible
    dlog.hasGoAway = in.Byte() != 0;
    in.Skip(1 + 4); // filler and reference constant
    dlog.ditlID = SInt16(in.Word());
    UInt8 length = in.Byte();
    const UInt8* title = in.Take(length);
    // This one check covers all the reads above, so it has to come before the title bytes are
    // copied. A length byte of at most 255 fits the Str255 behind its own length byte.
    if (!in.Ok())
        return false;
    dlog.title[0] = length;
    std::memcpy(dlog.title + 1, title, length);
    return true;
}

// Text beyond 255 bytes is cut: 300 characters give a length byte of 255 and the first 255
// characters.
void PascalFrom(const std::string& text, Str255 pascal)
{
    pascal[0] = UInt8(std::min<size_t>(text.size(), 255));
    std::memcpy(pascal + 1, text.data(), pascal[0]);
}

// An item's title with any "#" command cut off, and that command (0 without one).
long ParseTitle(const tDITLItem& item, Str255 title)
{
    PascalFrom(item.text, title);
    // Without a bartender (a tool or a test putting up a dialog) the buttons keep their commands all the same.
    if (!gBartender)
        return CutItemCommand(title);
    // Starts at 0 so that a title for which the bartender sets no command yields 0.
    long command = 0;
    gBartender->ParseItemString(title, &command);
    return command;
}

// A text item whose text begins with an at sign names the class of its pane.
bool NamesClass(const tDITLItem& item)
{
    return !item.text.empty() && item.text[0] == kOverloadSign;
}

// Views whose frame holds both corners of r, deepest first wins: the walk goes into the first such subview at
// each level.
CView* DeepestEnclosing(CView* view, const Rect* r)
{
    // Frames are rectangles, so holding both corners means holding all of r. Subviews count from 1
    // and a null ends the loop. Where siblings overlap, the first match is followed and the later
    // ones are not tried.
    Point topLeft { r->top, r->left };
    Point bottomRight { r->bottom, r->right };
    for (long n = 1; CView* subview = view->GetNthSubview(n); ++n) {
        if (subview->Contains(topLeft) && subview->Contains(bottomRight))
            return DeepestEnclosing(subview, r);
    }
    return view;
}

// Saves a pane template's first bytes and its handle state, and puts both back when it goes.
class TemplatePatch {
public:
    // The caller must have checked that the resource has at least kTemplateSavedBytes bytes, as
    // that many are copied at once. The handle is kept from being purged but is not locked, so the
    // methods go through *resource afresh instead of keeping a pointer.
    explicit TemplatePatch(Handle resource)
        : resource(resource)
        , state(HGetState(resource))
    {
        HNoPurge(resource);
        std::memcpy(saved.data(), *resource, saved.size());
    }
    // Runs on a normal return and on an exception alike. The bytes go back before the handle
    // state, while the block still cannot be purged.
    ~TemplatePatch()
    {
        std::memcpy(*resource, saved.data(), saved.size());
        HSetState(resource, state);
    }
    // A copy would write the saved bytes and the state back a second time, at a moment of its own.
    TemplatePatch(const TemplatePatch&) = delete;
    TemplatePatch& operator=(const TemplatePatch&) = delete;

    // Only the first kTemplateSavedBytes bytes are restored, so offset + 2 must not exceed 22. The
    // highest offset in use, 12, touches bytes 12 and 13.
    void Word(size_t offset, short value) { toolbox::StoreBE16(*resource + offset, UInt16(value)); }

private:
    Handle resource;
    HandleState state;
    std::array<char, kTemplateSavedBytes> saved {};
};

} // namespace

TCL_DEFINE_CLASS_INFO(CDLOGDialog)

CDLOGDialog::CDLOGDialog()
{
    CDLOGDialogX();
}

// The defaults must be set first, because building the items reads the fonts and the border pen
// size. Virtual calls made from a constructor stop at this class, so a subclass that overrides the
// item makers has to use the default constructor and then IDLOGDialog.
CDLOGDialog::CDLOGDialog(short dialogID, CDirector* supervisor)
{
    CDLOGDialogX();
    IDLOGDialogX(dialogID, supervisor);
}

// A zero editTextSize makes SetFieldFont leave a field's size alone.
void CDLOGDialog::CDLOGDialogX()
{
    staticTextFont = 0;
    staticTextSize = 0;
    editTextFont = 0;
    editTextSize = 0;
    borderPenSize = kDefaultBorderPenSize;
}

// Second step after the default constructor. The object is complete by now, so a subclass's
// overrides of the item makers are reached.
void CDLOGDialog::IDLOGDialog(short dialogID, CDesktop*, CDirector* supervisor)
{
    IDLOGDialogX(dialogID, supervisor);
}

void CDLOGDialog::IDLOGDialogX(short dialogID, CDirector* supervisor)
{
    Handle resource = GetResourceCanFail('DLOG', dialogID);
    if (!resource) {
        // ResError can report no error even though no resource came back; memFullErr then stands
        // in, so that the failure still carries an error code.
        OSErr error = ResError();
        Failure(error ? error : OSErr(memFullErr), 0);
    }
    DialogTemplate dlog;
    {
        // The guard puts the old handle state back at the end of this block, also when the
        // template is malformed. After that only the copy in dlog is used.
        HandleState state = HGetState(resource);
        HNoPurge(resource);
        ScopeGuard restore([resource, state] { HSetState(resource, state); });
        if (!ReadDialogTemplate(resource, dlog))
            Failure(badExtResource, 0);
    }
    procID = dlog.procID;
    INewDialog(&dlog.bounds, false, dlog.procID, dlog.hasGoAway, gDesktop, supervisor);
    // Only the two document window kinds, 0 and 8, get scroll bars and a size box; with any other
    // procID the panorama lies directly in the window.
    Boolean documentWindow = dlog.procID == kDocumentProc || dlog.procID == kZoomDocProc;
    MakePanorama(documentWindow, documentWindow, documentWindow);
    SetTitle(dlog.title);
    // Comes last because FindEnclosingView falls back on the panorama made above.
    AddDITLItems(dlog.ditlID, 0);
}

// Can be called again to append another list. With itemBase 100 the third item gets view id 103,
// while the item number passed to AddDITLItem is still 3.
void CDLOGDialog::AddDITLItems(short ditlID, long itemBase)
{
    Handle resource = GetResourceCanFail('DITL', ditlID);
    FailIfNoResource(resource);
    std::vector<tDITLItem> items;
    {
        // The list is parsed through a plain pointer, so the block must not move meanwhile. The
        // items keep their own strings, which lets the handle state be restored before any pane is
        // made.
        HandleState state = HGetState(resource);
        HLockHi(resource);
        ScopeGuard restore([resource, state] { HSetState(resource, state); });
        // The first word is the number of items less one, so -1 stands for an empty list. The
        // length is tested first, so the count is not read from a resource shorter than two bytes;
        // such a list goes to Parse.
        size_t length = size_t(GetHandleSize(resource));
        // Any negative count means no items.
        bool noItems = length >= 2 && toolbox::LoadSignedBE16(*resource) < 0;
        if (!noItems && !toolbox::DialogItemList::Parse(*resource, length, items))
            Failure(badExtResource, 0);
    }
    // List order matters: an enclosing view is sought only among panes that exist already, so a
    // group pane has to come before the items that lie inside it.
    for (size_t index = 0; index < items.size(); ++index) {
        tDITLItem& item = items[index];
        short itemNo = short(index + 1);
        CView* enclosure = FindEnclosingView(&item.bounds);
        short width = short(item.bounds.right - item.bounds.left);
        short height = short(item.bounds.bottom - item.bounds.top);
        // Window coordinates, vertical first. They stay as they are when the enclosure is not a
        // pane, such as the window itself; otherwise WindToFrame turns them into the enclosure's
        // frame coordinates.
        LongPt location { item.bounds.top, item.bounds.left };
        if (auto* pane = dynamic_cast<CPane*>(enclosure))
            pane->WindToFrame(Point { item.bounds.top, item.bounds.left }, &location);
        // A type of 0x88 gives kind 8, a static text; the top bit is looked at separately below.
        UInt8 kind = item.type & kItemKindMask;
        CPane* made = AddDITLItem(
            kind, width, height, short(location.h), short(location.v), enclosure, &item, itemBase + itemNo, itemNo);
        // An item without a pane still uses up its number, so the ids of later items do not shift.
        if (!made)
            continue;
        made->SetID(itemBase + itemNo);
        // Clicks are only ever switched on here. A disabled item keeps what its maker left, which
        // is why the button, check box and radio button makers switch clicks off.
        if (!(item.type & kItemDisabled))
            made->SetWantsClicks(true);
    }
}

// A null result means no pane for this item and is not an error. Of the makers only the one for
// radio buttons is given the item id; the item number is there for overrides.
CPane* CDLOGDialog::AddDITLItem(UInt8 kind, short width, short height, short hEncl, short vEncl, CView* enclosure,
    tDITLItem* item, long itemID, short)
{
    switch (kind) {
    case kUserItem:
        return AddDITLUserItem(width, height, hEncl, vEncl, enclosure, item);
    case kButtonItem:
        return AddDITLPushBtn(width, height, hEncl, vEncl, enclosure, item);
    case kCheckBoxItem:
        return AddDITLCheckBox(width, height, hEncl, vEncl, enclosure, item);
    case kRadioButtonItem:
        return AddDITLRadioBtn(width, height, hEncl, vEncl, enclosure, item, itemID);
    case kResControlItem:
        return AddDITLResControl(width, height, hEncl, vEncl, enclosure, item);
    case kStaticTextItem:
        return AddDITLStatText(width, height, hEncl, vEncl, enclosure, item);
    case kEditTextItem:
        return AddDITLEditText(width, height, hEncl, vEncl, enclosure, item);
    case kIconItem:
        return AddDITLIcon(width, height, hEncl, vEncl, enclosure, item);
    case kPictureItem:
        return AddDITLPicture(width, height, hEncl, vEncl, enclosure, item);
    default:
        return nullptr;
    }
}

CView* CDLOGDialog::FindEnclosingView(const Rect* r)
{
    // Before a panorama exists, the window itself takes the items.
    CView* panorama = itsPanorama ? static_cast<CView*>(itsPanorama) : this;
    if (CountSubviews() == 0)
        return panorama;
    CView* deepest = DeepestEnclosing(this, r);
    // Getting this window back means that no subview holds the whole rectangle. The item then goes
    // into the panorama, even if it reaches beyond the panorama's frame.
    return deepest == this ? panorama : deepest;
}

CPane* CDLOGDialog::AddDITLPushBtn(
    short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item)
{
    Str255 title;
    long command = ParseTitle(*item, title);
    // The unique_ptr deletes the button if a later step throws; release gives it up only once it
    // is fully set up. The other makers that hold their pane this way rely on the same thing.
    auto button = std::make_unique<CButton>();
    button->INewButton(width, height, hEncl, vEncl, title, true, 0, enclosure, this);
    button->SetClickCmd(command);
    button->SetWantsClicks(false); // until the item list says it is enabled
    return button.release();
}

CPane* CDLOGDialog::AddDITLCheckBox(
    short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item)
{
    Str255 title;
    long command = ParseTitle(*item, title);
    auto box = std::make_unique<CCheckBox>();
    box->INewCheckBox(width, height, hEncl, vEncl, title, true, enclosure, this);
    box->SetClickCmd(command);
    // Off until AddDITLItems finds the item enabled, as with the push button.
    box->SetWantsClicks(false);
    return box.release();
}

CPane* CDLOGDialog::AddDITLRadioBtn(
    short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item, long)
{
    Str255 title;
    long command = ParseTitle(*item, title);
    return MakeRadioButton(width, height, hEncl, vEncl, enclosure, title, command);
}

CRadioControl* CDLOGDialog::MakeRadioButton(
    short width, short height, short hEncl, short vEncl, CView* enclosure, ConstStr255Param title, long command)
{
    auto radio = std::make_unique<CRadioControl>();
    // The enclosure is passed twice: where the push button and check box makers give this dialog,
    // a radio button gets the view that holds it.
    radio->INewRadioControl(width, height, hEncl, vEncl, title, true, enclosure, enclosure);
    radio->SetClickCmd(command);
    radio->SetWantsClicks(false);
    // Only the direct enclosure counts; a button inside another pane within the group pane keeps
    // its group id.
    if (dynamic_cast<CRadioGroupPane*>(enclosure))
        radio->SetGroupID(0);
    return radio.release();
}

// Makes no pane for this kind, so AddDITLItems goes on to the next item.
CPane* CDLOGDialog::AddDITLResControl(short, short, short, short, CView*, tDITLItem*)
{
    return nullptr;
}

CPane* CDLOGDialog::AddNamedItem(short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item)
{
    Str255 text;
    // Drops the at sign. Callers must have checked NamesClass first, since substr(1) throws on an
    // empty string.
    PascalFrom(item->text.substr(1), text);
    return AddOverloadedItem(text, width, height, hEncl, vEncl, enclosure, item);
}

CPane* CDLOGDialog::AddDITLStatText(
    short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item)
{
    // The at sign settles the matter: if the rest names no known form, the result is null and not
    // a static text showing the raw characters.
    if (NamesClass(*item))
        return AddNamedItem(width, height, hEncl, vEncl, enclosure, item);
    auto text = std::make_unique<CStaticText>(
        enclosure, this, width, height, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY, -1);
    text->SetFontNumber(staticTextFont);
    text->SetFontSize(staticTextSize);
    if (!item->text.empty())
        text->SetTextPtr(item->text.data(), long(item->text.size()));
    return text.release();
}

CPane* CDLOGDialog::AddDITLEditText(
    short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item)
{
    if (NamesClass(*item))
        return AddNamedItem(width, height, hEncl, vEncl, enclosure, item);
    auto text = std::make_unique<CDialogText>(enclosure, this, width, height, hEncl, vEncl, sizFIXEDSTICKY,
        sizFIXEDSTICKY, -1, false, false, CDialogText::kUnlimitedLength, true);
    // Font and size are both set here even when they are 0, unlike in SetFieldFont.
    text->SetFontNumber(editTextFont);
    text->SetFontSize(editTextSize);
    if (!item->text.empty())
        text->SetTextPtr(item->text.data(), long(item->text.size()));
    return text.release();
}

// The item's width and height are not used; the icon pane is given only its place and the resource
// id.
CPane* CDLOGDialog::AddDITLIcon(short, short, short hEncl, short vEncl, CView* enclosure, tDITLItem* item)
{
    return new CIconPane(enclosure, this, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY, item->resourceID, true);
}

CPane* CDLOGDialog::AddDITLPicture(
    short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item)
{
    auto picture
        = std::make_unique<CPicture>(enclosure, this, width, height, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY);
    picture->UsePICT(item->resourceID);
    return picture.release();
}

// The item carries nothing to show, so the pane is an empty one with a border at the item's place.
CPane* CDLOGDialog::AddDITLUserItem(short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem*)
{
    auto pane = std::make_unique<CPane>(enclosure, this, width, height, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY);
    SetItemBorder(pane.get());
    return pane.release();
}

// The pen size is read at this moment, so a later change of borderPenSize does not alter borders
// already made. The release hands the border over to the pane.
void CDLOGDialog::SetItemBorder(CPane* pane)
{
    auto border = std::make_unique<CPaneBorder>(CPaneBorder::kFramed);
    border->SetPenSize(borderPenSize, borderPenSize);
    pane->SetBorder(border.release());
}

// The first character selects the form, and the radio group name is tried last. For example, an
// item text of "@#1#99" arrives here as "#1#99" and makes an integer field limited to 1 through
// 99. A text that fits no form gives null.
CPane* CDLOGDialog::AddOverloadedItem(
    unsigned char* text, short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem*)
{
    std::string form(reinterpret_cast<const char*>(text + 1), text[0]);
    if (form.empty())
        return nullptr;
    if (form[0] == '$') {
        TemplatePaneText parsed;
        if (!ParseTemplatePaneText(form, parsed))
            return nullptr;
        return AddTemplatePane(
            CBetterString(parsed.className.c_str()), parsed.type, parsed.id, width, height, hEncl, vEncl, enclosure);
    }
    if (form[0] == '#') {
        long minimum = 0, maximum = 0;
        ParseIntegerRangeText(form, minimum, maximum);
        auto field = std::make_unique<CIntegerText>();
        field->IIntegerText(enclosure, this, width, height, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY, -1);
        SetFieldFont(field.get());
        field->SpecifyRange(minimum, maximum);
        return field.release();
    }
    if (form[0] == '!') {
        bool required = false;
        long maxLength = 0;
        ParseTextLimitText(form, required, maxLength);
        auto field = std::make_unique<CDialogText>();
        field->IDialogText(enclosure, this, width, height, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY, -1);
        SetFieldFont(field.get());
        field->SetConstraints(required, maxLength);
        return field.release();
    }
    if (IsRadioGroupPaneText(form)) {
        auto group = std::make_unique<CRadioGroupPane>(
            enclosure, this, width, height, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY);
        // Once made, the group is a subview like the rest, so FindEnclosingView can return it for
        // the radio buttons that follow in the list.
        SetItemBorder(group.get());
        return group.release();
    }
    return nullptr;
}

void CDLOGDialog::SetFieldFont(CDialogText* field)
{
    field->SetFontNumber(editTextFont);
    // A size of 0 means none was chosen, and the field keeps the size it was made with.
    if (editTextSize > 0)
        field->SetFontSize(editTextSize);
}

CPane* CDLOGDialog::NewPaneByName(const CBetterString& className)
{
    // The view is copied into a string to get a terminated C string; that temporary lives until
    // NewByName has returned.
    return AsPane(TCL_CClassInfo::NewByName(std::string(className.View()).c_str()));
}

CPane* CDLOGDialog::AsPane(void* object)
{
    // Classes made by name are collaborators, as the object streams make them.
    auto* collaborator = static_cast<CCollaborator*>(object);
    // The void pointer carries no type, so it must first become the base class it was made as;
    // only then can the dynamic cast test for a pane. A null object passes through as null, and
    // deleting it does nothing.
    auto* pane = dynamic_cast<CPane*>(collaborator);
    if (!pane)
        delete collaborator;
    return pane;
}

CPane* CDLOGDialog::AddTemplatePane(const CBetterString& className, ResType type, short id, short width, short height,
    short hEncl, short vEncl, CView* enclosure)
{
    Handle resource = GetResourceCanFail(type, id);
    FailIfNoResource(resource);
    // TemplatePatch copies this many bytes without checking, so a shorter template has to fail
    // here.
    if (GetHandleSize(resource) < Size(kTemplateSavedBytes))
        Failure(badExtResource, 0);
    // IViewRes is given only the type and id. The Resource Manager returns the same handle for a
    // resource already in memory, so the patched bytes are what it finds. The patch must therefore
    // outlive that call; its destructor restores the template, and a second item using it starts
    // from the original bytes.
    TemplatePatch patch(resource);
    patch.Word(kTemplateWidth, width);
    patch.Word(kTemplateHeight, height);
    patch.Word(kTemplateH, hEncl);
    patch.Word(kTemplateV, vEncl);
    std::unique_ptr<CPane> pane(NewPaneByName(className));
    // Null also covers a registered class that is not a pane, since AsPane has deleted that
    // object. The failure is the same for both.
    if (!pane)
        Failure(paramErr, kUnknownClassMessage);
    pane->IViewRes(type, id, enclosure, this);
    return pane.release();
}
