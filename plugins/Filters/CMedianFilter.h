#pragma once

// Replaces each pixel of an image by the median of the pixel values in a rectangular window around it (see
// MedianRows.h for the window and the rank), in place or into a destination, optionally only inside a region.
// 8-bit grey, deep grey and 32-bit colour images (red, green and blue ranked apart, the top byte kept) are
// filtered directly; every other depth through a 32-bit copy that comes back dithered. A pass reports its
// progress row by row, yields to other cooperative threads once a row and can be aborted from another thread:
// an aborted pass in place leaves the image as it was.

#include "controls/CStagedProcess.h"
#include "foundation/CCollaborator.h"
#include "toolbox/base/MacTypes.h"

#include <cstddef>

class CDeepGrayGWorld;
class CGWorld;
class CRegion;

class CMedianFilter : public CCollaborator {
public:
    CMedianFilter();
    CMedianFilter(short height, short width);
    ~CMedianFilter() override;

    // Destination null or the source: in place. A region is clipped, in place, to the source's bounds.
    // A null source fails with -108.
    CMedianFilter* ApplyFilter(CGWorld* source, CGWorld* destination, CRegion* region);
    // Asks a running pass to stop and waits, yielding, until it has.
    void Abort();
    // Asks the pass to stop at its next row, without waiting: for the pass's own thread (from its progress).
    void RequestAbort() { abortRequest = true; }
    // The last pass was asked to stop (and so left an image filtered in place as it was).
    bool WasAborted() const { return abortRequest; }

    long windowHeight;
    long windowWidth;
    // A pass in place over at least this many bytes of values changes the image as it ranks its rows, setting aside
    // what it writes over: the caches do not hold it, and another pass over its memory would take longer than the
    // ranking. A smaller one puts its medians in rows of their own and writes them back once every row is ranked,
    // which takes less work a row.
    static constexpr size_t kChangedAsRanked = size_t(8) << 20;
    size_t changedAsRankedFrom = kChangedAsRanked;

    bool IsRunning() const { return running; }
    CStagedProcess& GetProgress() { return progress; }

private:
    void ApplyFilterTo8(CGWorld* source, CGWorld* destination, CRegion* region);
    void ApplyFilterToDeep(CDeepGrayGWorld* source, CDeepGrayGWorld* destination, CRegion* region);
    void ApplyFilterTo32(CGWorld* source, CGWorld* destination, CRegion* region);
    // Before each row: the progress, the abort request, a yield. False when the pass is to end.
    bool BeforeRow(long rowsDone, long rowsToDo);
    void InitProgress();

    // The progress last told in this pass (-1 for none).
    long percentTold = -1;
    volatile bool abortRequest = false;
    volatile bool running = false;
    CStagedProcess progress;
};
