/*
 * Fills in and shows a start-up dialog at a time when no event loop is there to draw it. The
 * constructor sets the fonts, version text and background; after that Show, SetMessage and Redraw
 * each bring the screen up to date themselves.
 */
#include "app/CSplashWindow.h"

#include "app/CDoranthApp.h"
#include "foundation/CClassRegistry.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Windows.h"
#include "views/CAbstractText.h"
#include "views/CViewEnvironment.h"
#include "views/CWindow.h"

#include <cstring>

namespace {

enum : short { kVersionItem = 2, kMessageItem = 3, kTextFont = 3, kTextSize = 10 };
enum : short { kVersionResource = 1, kShortVersionOffset = 6 };
constexpr RGBColor kBackground = { 0xAAAA, 0xAAAA, 0xAAAA };

// The short version text of the application's 'vers' 1 resource; empty without one.
void GetApplicationVersion(Str255 version)
{
    // Made empty first, so that each early way out leaves a valid Pascal string.
    version[0] = 0;
    Handle resource = GetResource('vers', kVersionResource);
    if (!resource)
        return;
    Size size = GetHandleSize(resource);
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*resource);
    // The text is a Pascal string at offset 6. A length byte of 5 needs 6 + 1 + 5 = 12 bytes, and
    // a shorter resource is passed over rather than read beyond its end.
    if (size > kShortVersionOffset && kShortVersionOffset + 1 + bytes[kShortVersionOffset] <= size)
        std::memcpy(version, bytes + kShortVersionOffset, size_t(bytes[kShortVersionOffset]) + 1);
    ReleaseResource(resource);
}

} // namespace

CSplashWindow::CSplashWindow(short dialogID, CDirectorOwner* owner)
    : CQuorvexDLOGDirector(dialogID, owner, nullptr, gAppClassRegistry)
{
    for (short item : { kVersionItem, kMessageItem }) {
        CAbstractText* text = ItemText(item);
        text->SetFontNumber(kTextFont);
        text->SetFontSize(kTextSize);
    }
    Str255 version;
    GetApplicationVersion(version);
    SetTextItemText(kVersionItem, version);
    auto* environment = new CViewEnvironment;
    environment->SetBackColour(kBackground);
    itsWindow->AttachEnvironment(environment);
}

void CSplashWindow::SetMessage(unsigned char* message)
{
    SetTextItemText(kMessageItem, message);
    RedrawSubview(kMessageItem);
}

void CSplashWindow::Show()
{
    itsWindow->SetModal(true);
    itsWindow->ShowOrHide(true);
    itsWindow->Select();
    itsWindow->Update();
    // Drawing goes to the window's buffer, and without an event loop it has to be flushed to reach
    // the screen.
    QDFlushPortBuffer(GetWindowPort(itsWindow->GetMacWindow()), nullptr);
}

void CSplashWindow::Redraw()
{
    RgnHandle pending = NewRgn();
    if (!pending)
        return;
    itsWindow->GetWindowUpdateRegion(pending);
    // An empty update region means nothing is waiting, so repeated calls cost little.
    if (!EmptyRgn(pending))
        itsWindow->Update();
    DisposeRgn(pending);
}
