/*
 * Turns the entries of a dialog's item list into panes, adding to what CDLOGDialog makes of them.
 * Text items take fonts and colours from an 'ictb' table, radio button titles carry a group, a
 * command and a starting state, control items get a class to match their 'CNTL' definition, and
 * user items become lines or bordered boxes. Overloaded items can name a class to be built from a
 * template. The constructor stores what these steps need, then loads the dialog within the
 * plug-in's resource scope.
 */
#include "controls/CQuorvexDLOGDialog.h"

#include "controls/CButton.h"
#include "controls/CCheckBox.h"
#include "controls/CRadioControl.h"
#include "foundation/CBetterString.h"
#include "foundation/CClassRegistry.h"
#include "foundation/CException.h"
#include "foundation/CPlugInResourceScope.h"
#include "foundation/ItemCommand.h"
#include "foundation/TCL_CClassInfo.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/quickdraw/Fonts.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/DialogItemStyles.h"
#include "toolbox/ui/Dialogs.h"
#include "views/C3DPaneBorder.h"
#include "views/CAbstractText.h"
#include "views/CBartender.h"
#include "views/CDesktop.h"
#include "views/CDrawingEnvironment.h"
#include "views/CEmbossedLine.h"
#include "views/CScrollPane.h"
#include "views/CViewEnvironment.h"
#include "views/OverloadedItemText.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

// A group number from a title is added to kRadioGroupBase, so "//2" gives group 30002. The sum has
// to fit in a short, which leaves room for numbers up to 2767.
enum : short { kOverloadFailureAlert = 128, kRadioGroupBase = 30000 };
// The 'CNTL' template's control definition id.
enum : Size { kCNTLProcID = 16 };
// kUseWindowFont is added to a standard id: 9 is a check box that draws its title in the window's
// font.
enum : short { kPushButtonProc = 0, kCheckBoxProc = 1, kRadioButtonProc = 2, kUseWindowFont = 8 };

// Sets just the attributes whose flag is on. The others stay unset in the environment, and
// HackTextEnviron relies on that when it tests the environment's flags.
void ApplyItemStyle(CViewEnvironment& environment, const toolbox::DialogItemStyle& style, CGrafPtr port)
{
    using Style = toolbox::DialogItemStyle;
    if (style.flags & Style::kFont) {
        short font = style.font;
        if (style.flags & Style::kFontByName) {
            Str255 name;
            CopyCStringToPascal(style.fontName.c_str(), name);
            // Font numbers can differ between systems, so a font given by name is looked up here
            // and replaces the stored number. GetFNum gives 0 for a name it does not find.
            GetFNum(name, &font);
        }
        environment.SetFont(font);
    }
    if (style.flags & Style::kFace)
        environment.SetFontFace(style.face);
    if (style.flags & Style::kSize)
        environment.SetFontSize(short(style.size + (style.flags & Style::kAddSize ? GetPortTextSize(port) : 0)));
    if (style.flags & Style::kForeColor)
        environment.SetForeColour(style.foreColor);
    if (style.flags & Style::kBackColor)
        environment.SetBackColour(style.backColor);
    if (style.flags & Style::kMode)
        environment.SetFontMode(style.mode);
}

// The definition id of 'CNTL' id; -1 when the template is missing or too short to hold one.
short ControlProcID(short id)
{
    Handle resource = GetResource('CNTL', id);
    // The id takes two bytes from offset 16, so a usable template has at least 18.
    if (!resource || GetHandleSize(resource) < kCNTLProcID + 2)
        return -1;
    return toolbox::LoadSignedBE16(*resource + kCNTLProcID);
}

void ShowOverloadFailure(const std::string& text)
{
    std::string message
        = "%Error creating overloaded item from <" + text + "->.  Have references to the class been forced?";
    Str255 param;
    // A Pascal string's length is one byte, so a longer message is cut at 255 characters.
    param[0] = UInt8(std::min<size_t>(message.size(), 255));
    std::memcpy(param + 1, message.data(), param[0]);
    ParamText(param, nullptr, nullptr, nullptr);
    Alert(kOverloadFailureAlert, nullptr);
}

} // namespace

CQuorvexDLOGDialog::CQuorvexDLOGDialog(short dialogID, CDirector* supervisor, CPlugIn* plugIn, CClassRegistry* registry)
    : itsPlugIn(plugIn)
    , dialogID(dialogID)
    , itsClassRegistry(registry)
{
    CPlugInResourceScope resources(plugIn);
    // Virtual calls made during this step reach this class's versions and none of a class derived
    // from it. The members above must already be set, because MakeTextEnviron reads dialogID and
    // CreateFromClassName reads the registry.
    IDLOGDialog(dialogID, gDesktop, supervisor);
}

CPane* CQuorvexDLOGDialog::AddDITLItem(UInt8 kind, short width, short height, short hEncl, short vEncl,
    CView* enclosure, tDITLItem* item, long itemID, short itemNo)
{
    // The two text kinds are picked out here because their styles are looked up by item number,
    // which the base class's functions for them do not take.
    if (kind == kStaticTextItem)
        return AddDITLStatText(width, height, hEncl, vEncl, enclosure, item, itemNo);
    if (kind == kEditTextItem)
        return AddDITLEditText(width, height, hEncl, vEncl, enclosure, item, itemNo);
    return CDLOGDialog::AddDITLItem(kind, width, height, hEncl, vEncl, enclosure, item, itemID, itemNo);
}

// Makes a text pane while the port has the item's font and size. MakeTextEnviron applies the style
// to the port, make then creates the pane, and the pane takes over the environment. drawingState
// is declared first and so is destroyed last, after the styled work is done.
template <class Make> CPane* CQuorvexDLOGDialog::MakeStyledText(short itemNo, Make make)
{
    CDrawingEnvironment drawingState;
    std::unique_ptr<CViewEnvironment> environment(MakeTextEnviron(itemNo));
    CPane* pane = make();
    // Without a pane the environment is still held by the unique_ptr and is freed on return.
    if (!pane)
        return nullptr;
    pane->AttachEnvironment(environment.release());
    // Has to follow the attaching, because it reads the style back through the pane's
    // GetEnvironment.
    HackTextEnviron(pane);
    return pane;
}

CPane* CQuorvexDLOGDialog::AddDITLEditText(
    short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item, short itemNo)
{
    return MakeStyledText(
        itemNo, [&] { return CDLOGDialog::AddDITLEditText(width, height, hEncl, vEncl, enclosure, item); });
}

CPane* CQuorvexDLOGDialog::AddDITLStatText(
    short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item, short itemNo)
{
    return MakeStyledText(
        itemNo, [&] { return CDLOGDialog::AddDITLStatText(width, height, hEncl, vEncl, enclosure, item); });
}

CViewEnvironment* CQuorvexDLOGDialog::MakeTextEnviron(short itemNo)
{
    auto environment = std::make_unique<CViewEnvironment>();
    // The style table has the same id as the dialog. When the table or the item's entry is
    // missing, the environment stays without settings.
    if (Handle table = GetResource('ictb', dialogID)) {
        std::optional<toolbox::DialogItemStyle> style;
        toolbox::DialogItemStyles::ReadItem(*table, size_t(GetHandleSize(table)), size_t(itemNo), style);
        ReleaseResource(table);
        if (style)
            ApplyItemStyle(*environment, *style, GetMacPort());
    }
    // Preparing makes the dialog's port current, so it has to come before Apply, which would
    // otherwise set up whatever port was current.
    Prepare(true);
    environment->Apply(true);
    return environment.release();
}

// Copies the font, size and face from the environment into a text pane's own settings; other panes
// are left alone. Colours and mode are not copied and stay with the environment.
void CQuorvexDLOGDialog::HackTextEnviron(CPane* pane)
{
    auto* text = dynamic_cast<CAbstractText*>(pane);
    if (!text)
        return;
    // Font and size go back to 0 first, so one that the style does not give ends up as 0 and not
    // as the pane was created. The face is not reset and changes only when the style names it.
    text->SetFontNumber(0);
    text->SetFontSize(0);
    CViewEnvironment* environment = text->GetEnvironment();
    if (!environment)
        return;
    if (environment->GetFlags() & CViewEnvironment::kFont)
        text->SetFontNumber(environment->GetFont());
    if (environment->GetFlags() & CViewEnvironment::kSize)
        text->SetFontSize(environment->GetFontSize());
    if (environment->GetFlags() & CViewEnvironment::kFace)
        text->SetFontStyle(environment->GetFontFace());
}

CPane* CQuorvexDLOGDialog::CreateFromClassName(const CBetterString& className)
{
    // The dialog's own registry is asked first, so a class found there wins over one of the same
    // name in the general class information.
    void* object = itsClassRegistry ? itsClassRegistry->NewByName(className) : nullptr;
    if (!object)
        object = TCL_CClassInfo::NewByName(std::string(className.View()).c_str());
    return AsPane(object);
}

CPane* CQuorvexDLOGDialog::NewPaneByName(const CBetterString& className)
{
    return CreateFromClassName(className);
}

short CQuorvexDLOGDialog::ParseRButtonTitle(unsigned char* title)
{
    // Only a "//" with something after it names a group.
    for (int at = 1; at + 2 <= title[0]; ++at) {
        if (title[at] != '/' || title[at + 1] != '/')
            continue;
        Str255 digits;
        digits[0] = UInt8(title[0] - (at + 1));
        std::memcpy(digits + 1, title + at + 2, digits[0]);
        long number = 0;
        StringToNum(digits, &number);
        title[0] = UInt8(at - 1);
        return short(number);
    }
    return 0;
}

CPane* CQuorvexDLOGDialog::AddDITLRadioBtn(
    short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item, long)
{
    Str255 title;
    title[0] = UInt8(std::min<size_t>(item->text.size(), 255));
    std::memcpy(title + 1, item->text.data(), title[0]);
    // A final '*' means the button starts switched on. It is cut off before the group is parsed,
    // since it would otherwise stand among the group's digits: "Red//2*" is read as "Red//2", on.
    Boolean on = title[0] > 0 && title[title[0]] == '*';
    if (on)
        --title[0];
    // The group goes before the command is looked for, so the command parser sees the title
    // without it.
    short group = ParseRButtonTitle(title);
    long command = 0;
    if (gBartender)
        gBartender->ParseItemString(title, &command);
    else
        command = CutItemCommand(title);
    CRadioControl* radio = MakeRadioButton(width, height, hEncl, vEncl, enclosure, title, command);
    if (group != 0)
        radio->SetGroupID(short(kRadioGroupBase + group));
    // The value is set after the group, so the button is already in its own group when it goes on.
    if (on)
        radio->SetValue(1);
    return radio;
}

CPane* CQuorvexDLOGDialog::AddDITLResControl(short, short, short hEncl, short vEncl, CView* enclosure, tDITLItem* item)
{
    short controlID = item->resourceID;
    std::unique_ptr<CButton> control;
    // The class follows the template's definition id, with or without the window font variant. A
    // missing template gives no pane, and a definition not listed here is handled as a plain
    // button. The width and height are unused, since the control is made from its own template.
    switch (ControlProcID(controlID)) {
    case -1:
        return nullptr;
    case kPushButtonProc:
    case kPushButtonProc + kUseWindowFont:
        control = std::make_unique<CButton>(controlID, enclosure, enclosure);
        break;
    case kCheckBoxProc:
    case kCheckBoxProc + kUseWindowFont:
        control = std::make_unique<CCheckBox>(controlID, enclosure, enclosure);
        break;
    case kRadioButtonProc:
    case kRadioButtonProc + kUseWindowFont:
        control = std::make_unique<CRadioControl>(controlID, enclosure, enclosure);
        break;
    default:
        control = std::make_unique<CButton>(controlID, enclosure, enclosure);
    }
    // The unique_ptr still owns the control here, so it is freed if placing it fails.
    control->Place(hEncl, vEncl, true);
    control->SetWantsClicks(false); // until the item list says it is enabled
    return control.release();
}

CPane* CQuorvexDLOGDialog::AddDITLUserItem(
    short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item)
{
    // A user item at most one pixel wide or high, such as 200 by 1, is a dividing line; a larger
    // one gets a group box border and takes clicks.
    if (width <= 1 || height <= 1)
        return new CEmbossedLine(enclosure, itsSupervisor, width, height, hEncl, vEncl);
    CPane* pane = CDLOGDialog::AddDITLUserItem(width, height, hEncl, vEncl, enclosure, item);
    pane->SetBorder(new C3DPaneBorder(C3DPaneBorder::kGroupBox));
    pane->SetWantsClicks(true);
    return pane;
}

CPane* CQuorvexDLOGDialog::AddOverloadedItem(
    unsigned char* text, short width, short height, short hEncl, short vEncl, CView* enclosure, tDITLItem* item)
{
    std::string form(reinterpret_cast<const char*>(text + 1), text[0]);
    if (form.empty())
        return nullptr;
    CPane* pane = nullptr;
    // A '$' marks the template form. Text that does not parse gives no pane and no message, while
    // a failure in building the pane is shown to the user and then passed on. Other text goes to
    // the base class.
    if (form[0] == '$') {
        TemplatePaneText parsed;
        if (!ParseTemplatePaneText(form, parsed))
            return nullptr;
        try {
            pane = AddTemplatePane(CBetterString(parsed.className.c_str()), parsed.type, parsed.id, width, height,
                hEncl, vEncl, enclosure);
        } catch (const CException&) {
            ShowOverloadFailure(form);
            throw;
        }
    } else {
        pane = CDLOGDialog::AddOverloadedItem(text, width, height, hEncl, vEncl, enclosure, item);
    }
    // A null pane fails the cast as well, so it passes through to the return.
    if (auto* scrollPane = dynamic_cast<CScrollPane*>(pane))
        scrollPane->SetBorder(new C3DPaneBorder(C3DPaneBorder::kListBox));
    return pane;
}

void CQuorvexDLOGDialog::DispatchCursor(Point where, RgnHandle mouseRgn)
{
    // Lasts for this one call, so the plug-in's resources are in reach while the cursor is chosen.
    CPlugInResourceScope resources(itsPlugIn);
    CDLOGDialog::DispatchCursor(where, mouseRgn);
}
