// The image document's window: making it, fitting it to the screen, the zoom and page keys, activation and
// closing.

#include "documents/C3DWindowFrame.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CImageWindow.h"
#include "documents/CLayerPanorama.h"
#include "documents/CScaleBarOverlay.h"
#include "foundation/CException.h"
#include "foundation/CFile.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "image/CCalibration.h"
#include "image/CImageSelection.h"
#include "image/CLayerManager.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "views/BusyCursors.h"
#include "views/CApplication.h"
#include "views/CDecorator.h"

#include <algorithm>
#include <utility>

namespace {

// The new-image preference: the image's width and height as 16-bit words at these offsets.
enum : short { kNewImagePrefDescriptor = 130 };
enum : long { kNewImageWidthOffset = 2, kNewImageHeightOffset = 4, kNewImageStandardSizeOffset = 16 };
// The standard size that stands for the live video frame's.
enum : short { kVideoFrameStandardSize = 8 };
constexpr short kDefaultWidth = 512;
constexpr short kDefaultHeight = 384;
// Characters of the page keys.
constexpr char kPageUp = 11;
constexpr char kPageDown = 12;

// r mapped from the source rectangle to the destination one, scaling each axis as the two differ.
Rect MapRectBetween(const Rect& r, const Rect& from, const Rect& to)
{
    auto map = [](short c, short fromStart, short fromEnd, short toStart, short toEnd) {
        const long fromSize = fromEnd - fromStart;
        // An empty or inverted source axis has no scale: the coordinate stays as it is, which also
        // avoids a division by zero.
        if (fromSize <= 0)
            return c;
        // The product is formed in long before it is narrowed. For example, 50 on an axis of 0 to
        // 600 mapped to 0 to 1200 gives 0 + 50 * 1200 / 600 = 100.
        return short(toStart + (long(c) - fromStart) * (toEnd - toStart) / fromSize);
    };
    return Rect { map(r.top, from.top, from.bottom, to.top, to.bottom),
        map(r.left, from.left, from.right, to.left, to.right), map(r.bottom, from.top, from.bottom, to.top, to.bottom),
        map(r.right, from.left, from.right, to.left, to.right) };
}

CBenchMainDocument::VideoFrameSizeSource gVideoFrameSize = nullptr;

} // namespace

CBenchMainDocument::VideoFrameSizeSource CBenchMainDocument::SetVideoFrameSizeSource(VideoFrameSizeSource source)
{
    // The former source is handed back so that the caller can install it again later.
    return std::exchange(gVideoFrameSize, source);
}

// Starts from the default size and lets the preference, then the live video frame, replace it. A
// source that is absent, too short or not positive in both dimensions leaves the earlier size in
// place.
Rect CBenchMainDocument::NewImageFrame()
{
    Rect frame { 0, 0, kDefaultHeight, kDefaultWidth };
    Handle prefs = GetDescribedPref(kNewImagePrefDescriptor, kUserPrefLevel);
    if (!prefs)
        return frame;
    ScopeGuard release([prefs] { DisposeHandle(prefs); });
    // Both size words must be there: the height starts at offset 4, so at least 6 bytes are
    // needed.
    if (GetHandleSize(prefs) < kNewImageHeightOffset + 2)
        return frame;
    const auto* bytes = reinterpret_cast<const UInt8*>(*prefs);
    const short width = toolbox::LoadSignedHost16(bytes + kNewImageWidthOffset);
    const short height = toolbox::LoadSignedHost16(bytes + kNewImageHeightOffset);
    if (width > 0 && height > 0)
        frame = Rect { 0, 0, height, width };
    SInt16 videoWidth = 0, videoHeight = 0;
    // The tests run from left to right: 18 bytes must exist before the word at offset 16 is read,
    // and the video source is asked only when the preference names its size.
    if (GetHandleSize(prefs) >= kNewImageStandardSizeOffset + 2
        && toolbox::LoadSignedHost16(bytes + kNewImageStandardSizeOffset) == kVideoFrameStandardSize && gVideoFrameSize
        && gVideoFrameSize(&videoWidth, &videoHeight) && videoWidth > 0 && videoHeight > 0)
        frame = Rect { 0, 0, videoHeight, videoWidth };
    return frame;
}

void CBenchMainDocument::MakeWindow(ConstStr255Param name)
{
    if (itsWindow || HasLayers())
        Failure(paramErr, 0);
    // A panorama that is already there supplies the image frame. It is read now because that
    // panorama may be deleted below.
    Rect image = NewImageFrame();
    if (itsPanorama)
        itsPanorama->GetImageSrcFrame(&image);
    auto* window = new CImageWindow(kImageWindowID, false, this);
    itsWindow = window;
    // Not a position but a pair of limits: top and left hold the smallest height and width (319,
    // 400), bottom and right the largest (2048 each).
    const Rect limits { kMinWindowHeight, kMinWindowWidth, kMaxWindowSide, kMaxWindowSide };
    window->SetSizeRect(&limits);
    if (name)
        window->SetTitle(name);
    // A document without a window had a panorama of its own, which the window's now replaces.
    if (ownsPanorama) {
        // The main pane is cleared first so that it does not point to the deleted panorama.
        itsMainPane = nullptr;
        delete itsPanorama;
        itsPanorama = nullptr;
        ownsPanorama = false;
    }
    itsFrame = new C3DWindowFrame(window, this);
    itsPanorama = itsFrame->GetLayerPanorama();
    // The image is what the document prints.
    itsMainPane = itsPanorama;
    itsPanorama->SetImageSrcFrame(&image);
    itsCalibration = std::make_unique<CCalibration>(itsPanorama);
    itsPanorama->SetCalibration(itsCalibration.get());
    // Panorama and frame both depend on the calibration, so each hears of its changes.
    itsPanorama->DependUpon(itsCalibration.get());
    itsFrame->DependUpon(itsCalibration.get());
    itsScaleBar = new CScaleBarOverlay(itsPanorama);
    itsGopher = itsPanorama->GetSelection();
    if (gApplication)
        gApplication->RegisterWindow(window);
}

// Estimates the room the panorama would have in the largest window by scaling its present place in
// the content area. With a content width of 600 and the panorama from 50 to 600, a largest width
// of 1200 gives 100 to 1200, so the image may be 1100 wide. The zoom is set before the window is
// resized, since the window's new size follows from it.
void CBenchMainDocument::AutoFitToWindow()
{
    QX_ASSERT(GetLayerManager());
    QX_ASSERT(itsWindow);
    if (!itsWindow || !itsFrame)
        return;
    Rect content;
    FailIfOSErr(GetWindowBounds(itsWindow->GetMacWindow(), kWindowContentRgn, &content));
    Rect largest = itsWindow->GetLargestContentBounds();

    LongRect frame;
    itsPanorama->GetFrame(&frame);
    Rect panorama;
    itsPanorama->FrameToWindR(&frame, &panorama);
    const Rect present { 0, 0, short(content.bottom - content.top), short(content.right - content.left) };
    // Moved to the origin because the panorama's rectangle and present are both measured from the
    // window's own top left corner.
    OffsetRect(&largest, short(-largest.left), short(-largest.top));
    const Rect area = MapRectBetween(panorama, present, largest);

    short width, height;
    GetSize(&width, &height);
    const short zoom
        = CLayerPanorama::FitZoom(width, height, short(area.right - area.left), short(area.bottom - area.top));
    itsPanorama->SetZoom(zoom, false);
    itsWindow->Zoom(inZoomOut);
}

void CBenchMainDocument::Activate()
{
    CBetterDocument::Activate();
    // The former document's window is deactivated while sCurrentDoc still names that document:
    // Deactivate clears the pointer and sends 'Doc-' only for the current one.
    if (sCurrentDoc && sCurrentDoc != this) {
        if (CWindow* window = sCurrentDoc->GetWindow())
            window->Deactivate();
    }
    sCurrentDoc = this;
    if (gApplication)
        gApplication->InformPalettesOfChanges(this, kDocumentActivated, nullptr);
}

void CBenchMainDocument::Deactivate()
{
    // A document that is not current tells the palettes nothing, so a second call sends no second
    // 'Doc-'. The pointer is cleared before the message, so a palette that looks for the current
    // document then finds none.
    if (sCurrentDoc == this) {
        sCurrentDoc = nullptr;
        if (gApplication)
            gApplication->InformPalettesOfChanges(this, kDocumentDeactivated, nullptr);
    }
    CBetterDocument::Deactivate();
}

// Everything that can refuse comes first: a cancelled save question or a subdirector that stays
// open returns false with the file still open and the document still current. Only then is the
// file closed and the document deactivated, before the base class finishes the closing.
Boolean CBenchMainDocument::Close(Boolean quitting)
{
    if (IsClosing())
        return false;
    // An image without layers holds nothing to save.
    if (HasLayers() && !ConfirmClose(quitting))
        return false;
    if (!CloseSubDirectors(quitting))
        return false;
    if (itsFile)
        itsFile->Close();
    Deactivate();
    return CDirector::Close(quitting);
}

// ---- Keys ------------------------------------------------------------------------------------------------------

short CBenchMainDocument::ZoomItemOfKey(char theChar)
{
    // Each pair shares a key on a US keyboard, so zooming works with or without Shift.
    switch (theChar) {
    case '+':
    case '=':
        return 2;
    case '-':
    case '_':
        return 3;
    case ')':
    case '0':
        return 1;
    default:
        return 0;
    }
}

void CBenchMainDocument::SendToPanorama(long reason, long value)
{
    // The number travels in the pointer argument itself; it is not an address and must not be
    // dereferenced.
    itsPanorama->ProviderChanged(this, reason, reinterpret_cast<void*>(intptr_t(value)));
}

void CBenchMainDocument::DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event)
{
    try {
        // Going through UInt8 keeps characters above 127 positive; a signed char would spread its
        // sign over the high bits.
        BroadcastChange(kKeyTyped, reinterpret_cast<void*>(intptr_t(UInt8(theChar))));
        const long modifiers = event ? event->modifiers : 0;
        // With Command (0x0100) and 'a' (0x61) the value is 0x01000061. A null event counts as no
        // modifiers.
        BroadcastChange(kKeyWithModifiers, reinterpret_cast<void*>(intptr_t((modifiers << 16) | UInt8(theChar))));
        const short zoomItem = ZoomItemOfKey(theChar);
        // Packed like a menu choice, with the menu's ID in the high word and the item in the low
        // one. Without a panorama, zoom and page keys go on to the base class.
        if (itsPanorama && zoomItem != 0)
            SendToPanorama(CLayerPanorama::kToolMenuChoice, (long(CLayerPanorama::kZoomMenuID) << 16) | zoomItem);
        else if (itsPanorama && theChar == kPageUp)
            SendToPanorama(CLayerPanorama::kToolChosen, CLayerPanorama::kLayerAboveButton);
        else if (itsPanorama && theChar == kPageDown)
            SendToPanorama(CLayerPanorama::kToolChosen, CLayerPanorama::kLayerBelowButton);
        else
            CBetterDocument::DoKeyDown(theChar, keyCode, event);
    } catch (const CException& failure) {
        if (failure.error != userCanceledErr)
            throw;
    }
}

void CBenchMainDocument::DoAutoKey(char theChar, UInt8 keyCode, EventRecord* event)
{
    // Repeats take the whole DoKeyDown path, so the key broadcasts are sent again each time. Other
    // held keys are dropped here: holding '+' zooms in one step only.
    if (theChar == kPageUp || theChar == kPageDown)
        DoKeyDown(theChar, keyCode, event);
}
