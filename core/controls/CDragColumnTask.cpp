/*
 * Follows a column edge being dragged by inverting a vertical line at the mouse. KeepTracking
 * removes the line at prevPt before it draws one at currPt, and EndTracking removes the last one
 * before it sets the width.
 */
#include "controls/CDragColumnTask.h"

#include "controls/CBetterArrayPane.h"
#include "toolbox/base/Clock.h"

#include <cstdlib>

namespace {
constexpr long kDragThreshold = 4;
constexpr short kPatXor = 10;
constexpr short kSystemPatternList = 0;
constexpr short kGreyPattern = 4;
} // namespace

CDragColumnTask::CDragColumnTask(CBetterArrayPane* table, short col, short taskIndex)
    : CMouseTask(taskIndex)
    , itsTable(table)
    , moved(false)
    , colStart(table->GetColStart(col))
    , column(col)
{
}

void CDragColumnTask::KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt)
{
    bool movesNow = false;
    if (!moved) {
        // Both distances must stay under 4 for the drag to wait: 3 across and 3 down does nothing,
        // 4 across starts it.
        if (std::labs(long(currPt->v) - startPt->v) < kDragThreshold
            && std::labs(long(currPt->h) - startPt->h) < kDragThreshold)
            return;
        moved = true;
        movesNow = true;
    }
    // The first move has no earlier line to remove, and inverting at prevPt would draw a stray
    // one.
    if (!movesNow) {
        if (EqualLongPt(currPt, prevPt))
            return;
        DrawLine(prevPt);
    }
    DrawLine(currPt);
    UInt32 finalTicks;
    Delay(2, &finalTicks);
}

void CDragColumnTask::EndTracking(LongPt* currPt, LongPt* prevPt, LongPt*)
{
    if (!moved)
        return;
    DrawLine(prevPt);
    itsTable->SetColWidth(column, short(currPt->h - colStart));
}

void CDragColumnTask::DrawLine(const LongPt* framePt)
{
    LongRect aperture;
    itsTable->GetAperture(&aperture);
    Rect qdAperture;
    itsTable->FrameToQDR(&aperture, &qdAperture);
    Point qd;
    itsTable->FrameToQD(framePt, &qd);
    itsTable->Prepare(true);
    PenNormal();
    PenMode(kPatXor);
    Pattern grey;
    GetQDGlobalsGray(&grey);
    GetIndPattern(&grey, kSystemPatternList, kGreyPattern);
    PenPat(&grey);
    MoveTo(qd.h, qdAperture.top);
    // The pen hangs below its point, so bottom - 1 is the last row inside.
    LineTo(qd.h, short(qdAperture.bottom - 1));
    PenNormal();
}
