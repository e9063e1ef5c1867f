/*
 * Passes data between callers and the system scrap, shows the scrap in a clipboard window, and
 * answers Apple events that read or replace it. Reads and writes by type get the scrap through
 * TakeCurrentScrap, which remembers the reference so that Status can later compare it with the
 * current one. Writes end in UpdateDisplay, which does nothing until Toggle has set shown; then it
 * discards the old clip view and builds a new one from the scrap. Suspend and Resume hide and
 * restore the window around a switch to another application, and Resume first rebuilds the view if
 * the scrap has changed.
 */
#include "views/CClipboard.h"

#include "foundation/CanFailAllocation.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "toolbox/appleevents/AEObjects.h"
#include "toolbox/appleevents/AERegistry.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CAppleEvent.h"
#include "views/CApplication.h"
#include "views/CEditText.h"
#include "views/CPicture.h"
#include "views/CScrollPane.h"
#include "views/CWindow.h"

// The count must match the filled entries, because the loops over this table trust it. Order
// matters in GetRequestedTypes, which answers with the first flavour that coerces; UpdateDisplay
// has its own order, picture first.
const CClipboard::SupportedTypes CClipboard::cSupportedTypes
    = { 3, { FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("styl"), FOUR_CHAR_CODE("PICT") } };

namespace {

enum : short { kTextLineWidth = 1000 };
enum : short { kTextInset = 2 };

void FailOSStatus(OSStatus status)
{
    if (status != noErr)
        Failure(status, 0);
}

// Disposes of an Apple-event descriptor when the scope ends, unless released to an owner.
struct DescHolder {
    // Starting as a null descriptor lets the destructor run harmlessly when nothing was ever
    // stored here.
    AEDesc desc = { typeNull, nullptr };
    DescHolder() = default;
    DescHolder(const DescHolder&) = delete;
    DescHolder& operator=(const DescHolder&) = delete;
    ~DescHolder() { AEDisposeDesc(&desc); }
    AEDesc Release()
    {
        AEDesc released = desc;
        // Without this reset the destructor would dispose of the descriptor that the caller now
        // owns.
        desc = { typeNull, nullptr };
        return released;
    }
};

// Gives pane its enclosure's whole interior.
void FitToEnclosure(CPane* pane)
{
    pane->FitToEnclosure(true, true);
}

} // namespace

CClipboard::CClipboard(Boolean withWindow)
    : CAppleEventObject(false)
    , itsClipView(nullptr)
    , itsScrollPane(nullptr)
    , privateChanged(false)
    , shown(false)
    , scrap(nullptr)
{
    IClipboard(withWindow);
}

CClipboard::~CClipboard()
{
    // The window deletes the clip view and the scroll pane with it.
    itsClipView = nullptr;
    itsScrollPane = nullptr;
    // Another clipboard may have become the global one, so only a pointer to this object is
    // cleared.
    if (gClipboard == this)
        gClipboard = nullptr;
}

void CClipboard::IClipboard(Boolean withWindow)
{
    IDirector(gApplication);
    if (withWindow)
        IClipboardX();
}

void CClipboard::IClipboardX()
{
    itsWindow = new CWindow(kWindowID, false, this);
    // The 1 by 1 size is only a start; FitToEnclosure stretches the pane over the window straight
    // after.
    itsScrollPane = new CScrollPane(itsWindow, this, 1, 1, 0, 0);
    FitToEnclosure(itsScrollPane);
}

// ---- The scrap -----------------------------------------------------------------------------------------------

ScrapRef CClipboard::TakeCurrentScrap()
{
    // Writes straight into the member, so every read or write that comes through here makes Status
    // answer kScrapUnchanged until the scrap is replaced.
    FailOSStatus(GetCurrentScrap(&scrap));
    return scrap;
}

void CClipboard::EmptyScrap()
{
    EmptyGlobalScrap();
}

void CClipboard::EmptyGlobalScrap()
{
    FailOSStatus(ClearCurrentScrap());
}

// Differs from PutGlobalScrap in that it also sets privateChanged.
void CClipboard::PutData(OSType type, Handle data)
{
    PutGlobalScrap(type, data);
    PrivateChanged();
}

// Adds one flavour without clearing the scrap, so a caller replacing the contents must empty it
// first. The scrap takes a copy, and the handle stays the caller's.
void CClipboard::PutGlobalScrap(OSType type, Handle data)
{
    if (!data)
        quorvex_assertion_failed("theData", __FILE__, __LINE__);
    ScrapRef current = TakeCurrentScrap();
    HandleState state = HGetState(data);
    // PutScrapFlavor gets a bare pointer into the handle, so the block must not move during the
    // call. The status is checked only after the handle's state is restored, or a failure would
    // leave it locked.
    HLock(data);
    OSStatus status = PutScrapFlavor(current, type, kScrapFlavorMaskNone, GetHandleSize(data), *data);
    HSetState(data, state);
    FailOSStatus(status);
    UpdateDisplay();
}

long CClipboard::DataSize(OSType type)
{
    Size size = 0;
    OSStatus status = GetScrapFlavorSize(TakeCurrentScrap(), type, &size);
    // A missing flavour is an ordinary answer of 0; any other error is raised.
    if (status == scrapFlavorNotFoundErr)
        return 0;
    FailOSStatus(status);
    return long(size);
}

Boolean CClipboard::GetData(OSType type, Handle* data)
{
    *data = nullptr;
    long size = DataSize(type);
    // An empty flavour is treated like a missing one: false, with *data still null. For 12 bytes
    // of text, a 12-byte handle is made, filled and returned with true.
    if (size < 1)
        return false;
    Handle copy = NewHandle(size);
    FailIfNull(copy);
    try {
        Boolean filled = GetGlobalScrap(type, copy);
        *data = copy;
        return filled;
    } catch (...) {
        // The caller never sees the handle when the read fails, so it has to be disposed of here.
        DisposeHandle(copy);
        throw;
    }
}

// Resizes the caller's handle to fit the flavour, whatever its size was before. Unlike DataSize,
// it raises a failure when the flavour is missing, so callers check for it first.
Boolean CClipboard::GetGlobalScrap(OSType type, Handle data)
{
    if (!data)
        quorvex_assertion_failed("theData", __FILE__, __LINE__);
    ScrapRef current = TakeCurrentScrap();
    Size size = 0;
    FailOSStatus(GetScrapFlavorSize(current, type, &size));
    SetHandleSize(data, size);
    // SetHandleSize returns nothing; MemError is the only sign that the handle could not grow, and
    // copying into it then would overrun the block.
    FailOSStatus(MemError());
    // A copy that fails leaves the handle unfilled: that is a failure too, never a filled answer.
    HandleState state = HGetState(data);
    HLock(data);
    OSStatus status = GetScrapFlavorData(current, type, &size, *data);
    HSetState(data, state);
    FailOSStatus(status);
    return size > 0;
}

void CClipboard::PrivateChanged()
{
    privateChanged = true;
    UpdateDisplay();
}

short CClipboard::Status()
{
    // A local is used so that asking does not update the remembered scrap; otherwise the first
    // call would hide the change from the next one.
    ScrapRef current = nullptr;
    FailOSStatus(GetCurrentScrap(&current));
    return current == scrap ? kScrapUnchanged : kScrapChanged;
}

void CClipboard::ScrapConverted()
{
}

// Toggle and Resume call this, then ScrapConverted, when Status finds a new scrap. Both are empty
// hooks here, as the display reads the scrap directly.
void CClipboard::ConvertGlobal()
{
}

void CClipboard::ConvertPrivate()
{
}

const CClipboard::SupportedTypes* CClipboard::GetSupportedTypes()
{
    return &cSupportedTypes;
}

// ---- The window ----------------------------------------------------------------------------------------------

void CClipboard::Toggle()
{
    if (Status() == kScrapChanged) {
        ConvertGlobal();
        ScrapConverted();
    }
    if (itsWindow)
        itsWindow->Select();
    // Must be set before UpdateDisplay, which returns at once while shown is false.
    shown = true;
    UpdateDisplay();
}

void CClipboard::DisposeClipView()
{
    if (itsClipView) {
        // Refresh has to come before the delete, while the view can still mark its area for
        // redrawing.
        itsClipView->Refresh();
        delete itsClipView;
        itsClipView = nullptr;
    }
    if (itsScrollPane)
        itsScrollPane->InstallPanorama(nullptr);
}

// Shows the first flavour that has bytes: a scrap with both a picture and text shows the picture,
// and one with neither leaves the pane empty. The reads go through GetData, so the scrap shown is
// also the one remembered.
void CClipboard::UpdateDisplay()
{
    if (!shown)
        return;
    DisposeClipView();
    Handle data = nullptr;
    for (OSType type : { OSType(FOUR_CHAR_CODE("PICT")), OSType(FOUR_CHAR_CODE("TEXT")) }) {
        if (GetData(type, &data)) {
            // The handle now belongs to MakeClipView, which also disposes of it on failure, so it
            // must not be touched here again.
            itsClipView = MakeClipView(long(type), data);
            break;
        }
        if (data)
            DisposeHandle(data);
        data = nullptr;
    }
    if (!itsClipView)
        return;
    if (itsScrollPane)
        itsScrollPane->InstallPanorama(dynamic_cast<CPanorama*>(itsClipView));
    itsClipView->Refresh();
}

CPane* CClipboard::MakeClipView(long type, Handle data)
{
    CPane* view = nullptr;
    try {
        if (type == FOUR_CHAR_CODE("PICT")) {
            auto* picture = new CPicture(itsScrollPane, this, 1, 1, 0, 0);
            // Recorded at once so that the handler below can delete the view if a later step
            // fails.
            view = picture;
            FitToEnclosure(picture);
            picture->SetMacPicture(reinterpret_cast<PicHandle>(data));
            // The picture has taken the handle over; clearing the variable keeps the code below
            // from disposing of it. The text branch leaves it set, so there the handle is disposed
            // of before returning.
            data = nullptr;
        } else if (type == FOUR_CHAR_CODE("TEXT")) {
            auto* text
                = new CEditText(itsScrollPane, this, 1, 1, 0, 0, sizELASTIC, sizELASTIC, kTextLineWidth, false, false);
            view = text;
            text->Specify(false, false, false);
            FitToEnclosure(text);
            // The fields run top, left, bottom, right, so the signs move each edge 2 inward from
            // the enclosure's interior.
            Rect inset = { kTextInset, kTextInset, -kTextInset, -kTextInset };
            text->ChangeSize(&inset, false);
            text->SetTextHandle(data);
        }
    } catch (...) {
        delete view;
        if (data)
            DisposeHandle(data);
        throw;
    }
    if (data)
        DisposeHandle(data);
    return view;
}

// Always agrees to close, since the window is only hidden and can be brought back by Toggle.
Boolean CClipboard::Close(Boolean)
{
    if (shown && itsWindow) {
        // In the background, Suspend has already hidden the window, so it is shown again before
        // CloseWind hides it.
        if (gInBackground)
            itsWindow->Show();
        CloseWind(itsWindow);
    }
    return true;
}

void CClipboard::CloseWind(CWindow*)
{
    if (itsWindow)
        itsWindow->Hide();
    // With shown cleared, scrap changes no longer rebuild the view and Resume leaves the window
    // hidden.
    shown = false;
    Deactivate();
}

void CClipboard::Suspend()
{
    CDirectorOwner::Suspend();
    // Status answers only 0 or 2: the application's own data is never converted here.
    if (Status() == 1) {
        ConvertPrivate();
        ScrapConverted();
    }
    if (!shown || !itsWindow)
        return;
    // The window's own suspension hides only floating windows; the clipboard is out of sight whatever its kind.
    itsWindow->Hide();
    if (active) {
        itsWindow->Deactivate();
        // Set again after the window is deactivated, because Resume relies on it to decide whether
        // to activate the window. shown also stays true for the same return trip.
        active = true;
    }
}

void CClipboard::Resume()
{
    CDirectorOwner::Resume();
    if (!shown || !itsWindow)
        return;
    // The contents are brought up to date before Show, so the window does not reappear with the
    // old ones.
    if (Status() == kScrapChanged) {
        ConvertGlobal();
        ScrapConverted();
        UpdateDisplay();
    }
    itsWindow->Show();
    if (active) {
        itsWindow->Activate();
        BecomeGopher(true);
    }
}

// ---- Apple events --------------------------------------------------------------------------------------------

CAppleEventObject* CClipboard::GetContainer()
{
    return gApplication;
}

DescType CClipboard::GetClassID()
{
    return kClipboardClass;
}

DescType CClipboard::GetDefaultType()
{
    return typeAEList;
}

void CClipboard::AccessObject(DescType, DescType, const AEDesc*, AEDesc*)
{
    Failure(errAENotAnElement, 0);
}

void CClipboard::MakeSelfDescriptor(DescType* form, AEDesc* keyData)
{
    *form = formPropertyID;
    DescType property = kClipboardClass;
    FailOSStatus(AECreateDesc(typeType, &property, sizeof property, keyData));
}

void CClipboard::DoSetDataEvent(CAppleEvent* event, AEDesc*)
{
    DescHolder items;
    // Asking for a list lets a single value arrive as a list of one item. The parameters are
    // checked before the scrap is touched, so a malformed event leaves the old contents alone.
    event->GetRequiredParamDesc(keyAEData, typeAEList, &items.desc);
    event->FailMoreRequiredParams();
    long count = 0;
    FailOSStatus(AECountItems(&items.desc, &count));
    FailOSStatus(LoadScrap());
    FailOSStatus(ClearCurrentScrap());
    // Taken after the clearing, because a reference obtained earlier no longer stands for the
    // current scrap.
    ScrapRef target = TakeCurrentScrap();
    // Apple event lists count from 1.
    for (long index = 1; index <= count; ++index) {
        DescHolder item;
        AEKeyword keyword;
        FailOSStatus(AEGetNthDesc(&items.desc, index, typeWildCard, &keyword, &item.desc));
        PutCoercedItem(target, &item.desc);
    }
    FailOSStatus(UnloadScrap());
    UpdateDisplay();
}

// One item can add several flavours, one for each supported type it coerces to. An item that
// coerces to none adds nothing and raises no error.
void CClipboard::PutCoercedItem(ScrapRef target, const AEDesc* item)
{
    const SupportedTypes* supported = GetSupportedTypes();
    for (SInt32 n = 0; n < supported->count; ++n) {
        OSType type = supported->types[n];
        DescHolder coerced;
        if (AECoerceDesc(item, type, &coerced.desc) != noErr)
            continue;
        Size size = AEGetDescDataSize(&coerced.desc);
        Ptr block = NewPtr(size);
        FailIfNull(block);
        OSErr err = AEGetDescData(&coerced.desc, block, size);
        if (err == noErr) {
            // A flavour that cannot be written (memory, or one of that type already there) is left out.
            Boolean previous = SetAllocation(true);
            PutScrapFlavor(target, type, kScrapFlavorMaskNone, size, block);
            SetAllocation(previous);
        }
        DisposePtr(block);
        // Raised only after the block is disposed of, so a failure does not leak it.
        FailOSStatus(err);
    }
}

// Accepts three forms of request: a list of types, a single type, which is wrapped in a one-item
// list, or no type at all, which leaves the descriptor null and asks for everything. Other types
// fail.
void CClipboard::DoGetDataEvent(CAppleEvent* event, AEDesc* result)
{
    event->FailMoreRequiredParams();
    DescHolder requested;
    event->GetOptionalParamDesc(keyAERequestedType, typeWildCard, &requested.desc);
    if (requested.desc.descriptorType == typeType) {
        DescHolder list;
        FailOSStatus(AECreateList(nullptr, 0, false, &list.desc));
        FailOSStatus(AEPutDesc(&list.desc, 0, &requested.desc));
        // The holder's own descriptor goes first, since assigning over it would leak it; Release
        // then keeps the list from being disposed of twice.
        AEDisposeDesc(&requested.desc);
        requested.desc = list.Release();
    }
    FailOSStatus(LoadScrap());
    if (requested.desc.descriptorType == typeAEList)
        GetRequestedTypes(&requested.desc, result);
    else if (requested.desc.descriptorType == typeNull)
        GetAllTypes(result);
    else
        Failure(errAEWrongDataType, 0);
}

// Takes each requested type in turn and answers with the first non-empty flavour that coerces to
// it. A type that cannot be supplied is skipped without a placeholder, so two requests may give
// one item; if nothing at all is found, the event fails.
void CClipboard::GetRequestedTypes(const AEDescList* requested, AEDesc* result)
{
    DescHolder answer;
    FailOSStatus(AECreateList(nullptr, 0, false, &answer.desc));
    long count = 0;
    FailOSStatus(AECountItems(requested, &count));
    const SupportedTypes* supported = GetSupportedTypes();
    for (long index = 1; index <= count; ++index) {
        DescType wanted;
        AEKeyword keyword;
        DescType actualType;
        Size actualSize;
        FailOSStatus(
            AEGetNthPtr(requested, index, typeType, &keyword, &actualType, &wanted, sizeof wanted, &actualSize));
        for (SInt32 n = 0; n < supported->count; ++n) {
            Handle data = nullptr;
            if (!GetData(supported->types[n], &data)) {
                if (data)
                    DisposeHandle(data);
                continue;
            }
            DescHolder held;
            OSErr err = AECreateDesc(supported->types[n], *data, GetHandleSize(data), &held.desc);
            DisposeHandle(data);
            FailOSStatus(err);
            DescHolder coerced;
            if (AECoerceDesc(&held.desc, wanted, &coerced.desc) == noErr) {
                FailOSStatus(AEPutDesc(&answer.desc, 0, &coerced.desc));
                break;
            }
        }
    }
    long found = 0;
    FailOSStatus(AECountItems(&answer.desc, &found));
    if (found == 0)
        Failure(errAECantSupplyType, 0);
    *result = answer.Release();
}

// Unlike GetRequestedTypes, this succeeds with an empty list when the scrap holds no supported
// flavour, and it includes flavours of zero length.
void CClipboard::GetAllTypes(AEDesc* result)
{
    ScrapRef current = TakeCurrentScrap();
    DescHolder answer;
    FailOSStatus(AECreateList(nullptr, 0, false, &answer.desc));
    const SupportedTypes* supported = GetSupportedTypes();
    for (SInt32 n = 0; n < supported->count; ++n) {
        OSType type = supported->types[n];
        Size size = 0;
        // A type the scrap does not hold is left out of the reply.
        if (GetScrapFlavorSize(current, type, &size) != noErr)
            continue;
        // Starts empty because GetGlobalScrap sets the size.
        Handle data = NewHandle(0);
        FailIfNull(data);
        OSErr err = noErr;
        try {
            GetGlobalScrap(type, data);
            err = AEPutPtr(&answer.desc, 0, type, *data, GetHandleSize(data));
        } catch (...) {
            DisposeHandle(data);
            throw;
        }
        DisposeHandle(data);
        FailOSStatus(err);
    }
    *result = answer.Release();
}
