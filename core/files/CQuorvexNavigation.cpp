/*
 * Filters the files an Open dialog lists and previews the one that is selected. A choice in the
 * format popup sets mFilterIndex, which both visibility tests read when the browser is redrawn. A
 * selection event runs TakePreview, which loads a picture into mPreview, and then DoNavPreview,
 * which draws it. The object owns mPreview: the next selection or the destructor frees it.
 */
#include "files/CQuorvexNavigation.h"

#include "files/CFileFilter.h"
#include "files/CFileFilterManager.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/GraphicsUtilities.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/DrawingUtilities.h"
#include "views/Scale2Rects.h"

namespace {

// Keeps the current resource file across opening another.
class CurrentResFileKeeper {
public:
    // FSpOpenResFile makes the file it opens the current one, so the previous file is noted here
    // and put back by the destructor, also when an exception leaves the scope.
    CurrentResFileKeeper()
        : saved(CurResFile())
    {
    }
    ~CurrentResFileKeeper() { UseResFile(saved); }
    CurrentResFileKeeper(const CurrentResFileKeeper&) = delete;
    CurrentResFileKeeper& operator=(const CurrentResFileKeeper&) = delete;

private:
    ResFileRefNum saved;
};

} // namespace

CQuorvexNavigation::CQuorvexNavigation()
    : mSelected {}
    , mPreview(nullptr)
    , mFilterIndex(-1)
{
}

CQuorvexNavigation::~CQuorvexNavigation()
{
    if (mPreview)
        KillPicture(mPreview);
}

bool CQuorvexNavigation::ShouldDisplayObject(FSSpec* objectSpec, unsigned long type, unsigned char isFolder)
{
    // Folders stay visible whatever the format, and outside the Open dialog nothing is filtered.
    if (isFolder || mState != kStateOpenDialog)
        return true;
    QX_ASSERT(objectSpec);
    FSRef ref;
    FailIfOSErr(FSpMakeFSRef(objectSpec, &ref));
    return ShouldDisplayObject(&ref, type, isFolder);
}

bool CQuorvexNavigation::ShouldDisplayObject(FSRef* objectSpec, unsigned long type, unsigned char isFolder)
{
    if (isFolder || mState != kStateOpenDialog)
        return true;
    QX_ASSERT(objectSpec);
    FSRef& ref = *objectSpec;
    FailIfNull(gFileFilterManager);
    if (mFilterIndex == -1) {
        // With no single format chosen, one filter that accepts the file is enough; the first null
        // filter ends the list.
        for (unsigned long n = 0; CFileFilter* filter = gFileFilterManager->GetNthOpenFilter(n); ++n) {
            if (filter->CanOpen(type, ref))
                return true;
        }
        return false;
    }
    CFileFilter* filter = gFileFilterManager->GetNthOpenFilter((unsigned long)(mFilterIndex));
    QX_ASSERT(filter);
    return filter->CanOpen(type, ref);
}

void CQuorvexNavigation::DoNavCustomPopUpSelection(NavMenuItemSpec* item, NavCBRec* record)
{
    CNavigation::DoNavCustomPopUpSelection(item, record);
    // The popup's first entry stands for all formats: an index of 0 becomes -1, and 1 becomes
    // filter 0.
    mFilterIndex = mChosenFormatIndex - 1;
    if (mDialog)
        NavCustomControl(mDialog, kNavCtlBrowserRedraw, nullptr);
}

void CQuorvexNavigation::DoNavEvent(long message, NavCBRec* record)
{
    if (message != kNavCBSelectEntry) {
        CNavigation::DoNavEvent(message, record);
        return;
    }
    try {
        TakePreview(record);
    } catch (const CException&) {
        // A file whose fork cannot be read has no preview.
    }
    // After a failure mPreview is null, so this call returns without drawing.
    DoNavPreview(record);
}

void CQuorvexNavigation::TakePreview(NavCBRec* record)
{
    if (mPreview)
        KillPicture(mPreview);
    // Cleared before the first call that can throw, so that a failure leaves no freed handle to be
    // killed a second time.
    mPreview = nullptr;
    auto* selection = static_cast<AEDescList*>(record->eventData.eventDataParms.param);
    FSRef ref;
    AEKeyword keyword;
    DescType type;
    Size size = 0;
    // Only the first entry of the selection is previewed.
    FailIfOSErr(AEGetNthPtr(selection, 1, typeFSRef, &keyword, &type, &ref, sizeof ref, &size));
    mSelected = MFileSpec(ref).GetUnresolvedFSSpec(false);
    FInfo info;
    FailIfOSErr(FSpGetFInfo(&mSelected, &info));
    CurrentResFileKeeper keeper;
    ResFileRefNum fork = FSpOpenResFile(&mSelected, fsRdPerm);
    if (fork == kResFileNotOpened)
        return;
    // The one-file form of the call searches just the file opened above, not the application's own
    // pictures.
    Handle picture = Get1IndResource('PICT', 1);
    if (picture) {
        HNoPurge(picture);
        // Closing the file releases the resources still attached to it, so the picture has to be
        // detached first; from then on it is an ordinary handle that KillPicture may free.
        DetachResource(picture);
        mPreview = reinterpret_cast<PicHandle>(picture);
    }
    CloseResFile(fork);
}

bool CQuorvexNavigation::DoNavPreview(NavCBRec* record)
{
    if (!mPreview)
        return false;
    Rect area = record->previewRect;
    Rect frame;
    QDGetPictureBounds(mPreview, &frame);
    // A picture that fits both ways keeps its size: 100 by 80 in an area of 200 by 200 is centred,
    // while 400 by 80 goes to Scale2Rects.
    if (frame.right - frame.left <= area.right - area.left && frame.bottom - frame.top <= area.bottom - area.top)
        CentreRects(&frame, &area);
    else
        Scale2Rects(&frame, &area);
    PortStateSaver port;
    if (record->window)
        SetPortWindowPort(record->window);
    EraseRect(&record->previewRect);
    DrawPicture(mPreview, &frame);
    return true;
}
