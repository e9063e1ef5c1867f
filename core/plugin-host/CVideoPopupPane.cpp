/*
 * Ties a pop-up menu to the control's value in both directions; until SetMenu has run there is no
 * pop-up, and a grabber update then selects nothing.
 */
#include "plugin-host/CVideoPopupPane.h"

#include "controls/CBetterPopupPane.h"

namespace {

enum : long { kPopupChosen = 'POP0' };
constexpr short kPopupHeight = 16;

} // namespace

CVideoPopupPane::CVideoPopupPane(CView* enclosure, CBureaucrat* supervisor, short width)
    : CVideoControlPane(enclosure, supervisor, width, kHeight)
{
}

void CVideoPopupPane::SetMenu(short menuID)
{
    delete popup;
    // Cleared first, so that a constructor that throws leaves no dangling pointer.
    popup = nullptr;
    popup = new CBetterPopupPane(
        menuID, this, this, short(width - 8), kPopupHeight, 4, short((kHeight - kPopupHeight) / 2));
    Str255 title;
    popup->GetMenuTitle(title);
    name = CBetterString(title);
}

void CVideoPopupPane::GrabberToControl()
{
    CVideoControlPane::GrabberToControl();
    if (popup)
        popup->SetSelectedItem(short(value), true);
}

void CVideoPopupPane::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (provider == popup && reason == kPopupChosen && info) {
        // info is read as a short holding the item number; with a null info the message goes to
        // the base class.
        value = *static_cast<const short*>(info);
        ControlToGrabber();
        return;
    }
    CVideoControlPane::ProviderChanged(provider, reason, info);
}
