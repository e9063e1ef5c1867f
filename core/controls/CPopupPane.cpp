/*
 * Links a click in a pane to a pop-up menu and carries the choice back out. A click is turned into
 * a global point and handed to the menu; the chosen item comes back through the menu's broadcast,
 * which ProviderChanged turns into a NewMenuSelection call and then a broadcast of the pane's own.
 * Whether the pane is set up from arguments, a template or a stream, the menu goes in through
 * SetMenu, which replaces the one held before.
 */
#include "controls/CPopupPane.h"

#include "controls/CPopupMenu.h"
#include "foundation/CStream.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Windows.h"
#include "views/ToolboxUtilities.h"

namespace {

enum : size_t { kTemplateMenuID = 22, kTemplateAutoSelect = 24, kTemplateFlags = 26 };
enum : UInt8 { kMultiSelectBit = 1, kRadioStyleBit = 2 };

} // namespace

CPopupPane::CPopupPane()
    : itsMenu(nullptr)
{
}

CPopupPane::CPopupPane(short menuID, Boolean autoSelect, Boolean multiSelect, Boolean radioStyle, CView* enclosure,
    CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl, SizingOption hSizing,
    SizingOption vSizing)
    : CPopupPane()
{
    // While a constructor runs, virtual calls resolve to this class, so a derived MakePopupMenu is
    // not reached from here. A derived class with its own version can use the default constructor
    // and call IPopupPane afterwards.
    IPopupPane(menuID, autoSelect, multiSelect, enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing,
        radioStyle);
}

CPopupPane::~CPopupPane()
{
    delete itsMenu;
}

void CPopupPane::IPopupPane(short menuID, Boolean autoSelect, Boolean multiSelect, CView* enclosure,
    CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl, short vEncl, SizingOption aHSizing,
    SizingOption aVSizing, Boolean radioStyle)
{
    IPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing);
    SetWantsClicks(true);
    MakePopupMenu(menuID, autoSelect, multiSelect, radioStyle);
}

void CPopupPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPane::IViewTemp(enclosure, supervisor, viewTemplate);
    short menuID = toolbox::LoadSignedBE16(viewTemplate + kTemplateMenuID);
    Boolean autoSelect = toolbox::LoadSignedBE16(viewTemplate + kTemplateAutoSelect) != 0;
    // The flags are single bits: 3 gives multiple select and radio style together, 2 gives radio
    // style alone.
    auto flags = UInt8(viewTemplate[kTemplateFlags]);
    MakePopupMenu(menuID, autoSelect, (flags & kMultiSelectBit) != 0, (flags & kRadioStyleBit) != 0);
}

void CPopupPane::MakePopupMenu(short menuID, Boolean autoSelect, Boolean multiSelect, Boolean radioStyle)
{
    SetMenu(new CPopupMenu(menuID, this, autoSelect, multiSelect, radioStyle));
}

void CPopupPane::SetMenu(CPopupMenu* menu)
{
    // The pane takes ownership, so menu must be a different object from the one held, which is
    // deleted first. Null is allowed and makes DoClick do nothing.
    delete itsMenu;
    itsMenu = menu;
}

void CPopupPane::NewMenuSelection(short)
{
}

void CPopupPane::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (provider != itsMenu || reason != kPopupMenuItemChosen) {
        CPane::ProviderChanged(provider, reason, info);
        return;
    }
    NewMenuSelection(*static_cast<const SInt16*>(info));
    // The pointer is passed on as it came, so dependants read the same 16-bit item that
    // NewMenuSelection got by value.
    BroadcastChange(kPopupMenuItemChosen, info);
}

Point CPopupPane::CalcPopupPoint(Point hitPt, short, long)
{
    // LocalToGlobal converts by the current port and its origin, so the pane has to be prepared
    // first.
    Prepare(true);
    LocalToGlobal(&hitPt);
    return hitPt;
}

long CPopupPane::CalcPopupCmd()
{
    return 0;
}

void CPopupPane::DoClick(Point hitPt, short modifiers, long when)
{
    // PopupSelect's result is dropped because the choice arrives through ProviderChanged.
    if (itsMenu)
        itsMenu->PopupSelect(CalcPopupPoint(hitPt, modifiers, when), CalcPopupCmd());
}

void CPopupPane::Draw(const Rect* area)
{
    if (IsActive())
        return;
    // Painting gray in patBic mode clears the pixels under the pattern's black bits and leaves the
    // rest, which thins out what is already drawn. A derived class therefore draws its contents
    // before calling this.
    PenPat(QDGetGray());
    PenMode(patBic);
    PaintRect(area);
    PenNormal();
}

void CPopupPane::Activate()
{
    CPane::Activate();
    Refresh();
}

void CPopupPane::Deactivate()
{
    CPane::Deactivate();
    // The base class runs first because Draw decides on dimming by IsActive.
    DrawNow();
}

void CPopupPane::DrawNow()
{
    if (!ReallyVisible())
        return;
    Prepare(true);
    Rect area;
    FrameToWindR(&aperture, &area);
    // Takes the area out of the update region, since it is drawn right below and need not be drawn
    // again by the next update.
    ValidWindowRect(GetMacWindow(), &area);
    DrawAllByDevice(&area);
}

void CPopupPane::PutTo(CStream& stream)
{
    CPane::PutTo(stream);
    PutObject(stream, itsMenu);
}

void CPopupPane::GetFrom(CStream& stream)
{
    CPane::GetFrom(stream);
    // Read into a local pointer, so that itsMenu still holds the earlier menu for SetMenu to
    // delete.
    CPopupMenu* menu = nullptr;
    GetObject(stream, menu);
    SetMenu(menu);
}
