/*
 * Runs a median pass on a cooperative thread and keeps a stopped pass from being announced as
 * finished. SetMedianFilter and SetParams come before Start, because ThreadEntry reads those
 * pointers only once the thread runs. The stopping caller and the pass share stopRequest, which
 * decides whether kMedianPassEnded is broadcast.
 */
#include "CMedianFilterThread.h"

#include "CMedianFilter.h"

#include "foundation/CException.h"
#include "foundation/FailureReporting.h"

CMedianFilterThread::CMedianFilterThread()
    : CThread(0, 0)
{
}

CMedianFilterThread::~CMedianFilterThread()
{
    if (filter)
        Stop();
}

void CMedianFilterThread::SetMedianFilter(CMedianFilter* setto)
{
    QX_ASSERT(setto);
    filter = setto;
}

void CMedianFilterThread::SetParams(CGWorld* src, CGWorld* dst, CRegion* roi)
{
    QX_ASSERT(src);
    source = src;
    destination = dst;
    region = roi;
}

void CMedianFilterThread::ThreadEntry()
{
    CMedianFilter* theFilter = filter;
    QX_ASSERT(theFilter);
    try {
        theFilter->ApplyFilter(source, destination, region);
    } catch (const CException&) {
        // A failed preview pass shows nothing new; the thread must still end cleanly.
        stopRequest = true;
    }
    if (!stopRequest)
        BroadcastChange(kMedianPassEnded, nullptr);
    else
        stopRequest = false;
    // Marks the thread as ended, so that DisposeThreadLeft returns early instead of disposing of
    // it.
    itsThread = kNoThreadID;
}

void CMedianFilterThread::Start()
{
    if (filter)
        filter->Abort();
    stopRequest = false;
    CThread::Start();
}

OSErr CMedianFilterThread::Stop()
{
    if (!filter)
        return noErr;
    // Set before Abort, which yields until the pass has stopped: ThreadEntry reads the flag during
    // that wait and would otherwise broadcast kMedianPassEnded.
    stopRequest = true;
    filter->Abort();
    // A thread made ready but not yet run would run its pass later, over images the owner is changing.
    DisposeThreadLeft(false);
    stopRequest = false;
    return noErr;
}

void CMedianFilterThread::Terminate(Boolean recycle)
{
    stopRequest = true;
    if (filter)
        filter->Abort();
    DisposeThreadLeft(recycle);
    stopRequest = false;
}

void CMedianFilterThread::DisposeThreadLeft(Boolean recycle)
{
    if (itsThread == kNoThreadID)
        return;
    CThread::Stop();
    DisposeThread(itsThread, nullptr, recycle);
    itsThread = kNoThreadID;
}
