/*
 * Keeps the clipboard window in step with the scrap and measures pictures for the paste commands.
 * Dawdle notices outside changes at idle time and refreshes the display, while MakeClipView styles
 * the text shown. GetClipInfo reads the scrap itself and needs no window.
 */
#include "app/CDoranthClipboard.h"

#include "foundation/CException.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CEditText.h"
#include "views/CWindow.h"

CDoranthClipboard::CDoranthClipboard(Boolean withWindow)
    : CClipboard(false)
{
    // The base class is always told false, so the window is set up only here.
    if (withWindow)
        IClipboardX();
}

void CDoranthClipboard::Dawdle(SInt32* maxSleep)
{
    if (Status() == kScrapChanged)
        UpdateDisplay();
    CClipboard::Dawdle(maxSleep);
}

void CDoranthClipboard::Toggle()
{
    CClipboard::Toggle();
}

CPane* CDoranthClipboard::MakeClipView(long type, Handle data)
{
    CPane* view = CClipboard::MakeClipView(type, data);
    // Pictures, or no view at all, fail the cast and pass through unstyled.
    if (auto* text = dynamic_cast<CEditText*>(view)) {
        text->SetFontNumber(kTextFont);
        text->SetFontSize(kTextSize);
    }
    ScrapConverted();
    return view;
}

OSErr CDoranthClipboard::GetClipInfo(OSType type, short* width, short* height)
{
    if (DataSize(type) == 0)
        return kNoClipDataErr;
    if (type != FOUR_CHAR_CODE("PICT"))
        return noErr;
    Handle data = nullptr;
    try {
        GetData(type, &data);
    } catch (const CException&) {
        data = nullptr;
    }
    if (!data)
        return memFullErr;
    Rect bounds = {};
    QDGetPictureBounds(reinterpret_cast<PicHandle>(data), &bounds);
    // The handle is released here once its bounds are read, so nothing of the picture outlives the
    // call.
    DisposeHandle(data);
    *width = short(bounds.right - bounds.left);
    *height = short(bounds.bottom - bounds.top);
    return noErr;
}

void CDoranthClipboard::DoShowClipboard()
{
    if (!shown) {
        Toggle();
        return;
    }
    if (itsWindow)
        itsWindow->Select();
    UpdateDisplay();
}

void CDoranthClipboard::SendShowClipboard()
{
}
