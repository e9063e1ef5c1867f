/*
 * Records regions from drawing calls and draws regions with the five verbs. OpenRgn puts a
 * RegionRecorder in the current port and hides the pen; CloseRgn takes it out, shows the pen and
 * writes the recorded region. The drawing calls all go through CallRgn, which skips a null region.
 */
#include "toolbox/quickdraw/QuickDraw.h"

#include "toolbox/quickdraw/Bottlenecks.h"
#include "toolbox/quickdraw/RegionRecorder.h"

#include <memory>

// Recording regions from drawing, and drawing regions.

void OpenRgn()
{
    GrafPtr port = toolbox::CurrentPort();
    bool wasOpen = toolbox::RegionRecorder::Of(port) != nullptr;
    if (!toolbox::RegionRecorder::Open(port)) {
        toolbox::SetQDError(memFullErr);
        if (wasOpen)
            ShowPen();
        return;
    }
    // CloseRgn shows the pen once, so opening again over an open recorder must not hide it a
    // second time.
    if (!wasOpen)
        HidePen();
}

void CloseRgn(RgnHandle dstRgn)
{
    GrafPtr port = toolbox::CurrentPort();
    std::unique_ptr<toolbox::RegionRecorder> recorder(toolbox::RegionRecorder::Take(port));
    if (!recorder)
        return;
    ShowPen();
    if (dstRgn)
        toolbox::SetQDError(recorder->Finish(dstRgn));
}

namespace {

void CallRgn(GrafVerb verb, RgnHandle rgn)
{
    if (rgn)
        toolbox::Bottleneck(&CQDProcs::rgnProc, StdRgn)(verb, rgn);
}

} // namespace

void FrameRgn(RgnHandle rgn)
{
    CallRgn(kQDGrafVerbFrame, rgn);
}

void PaintRgn(RgnHandle rgn)
{
    CallRgn(kQDGrafVerbPaint, rgn);
}

void EraseRgn(RgnHandle rgn)
{
    CallRgn(kQDGrafVerbErase, rgn);
}

void InvertRgn(RgnHandle rgn)
{
    CallRgn(kQDGrafVerbInvert, rgn);
}

void FillRgn(RgnHandle rgn, const Pattern* pat)
{
    toolbox::WithFillPattern(pat, nullptr, [&] { CallRgn(kQDGrafVerbFill, rgn); });
}

void FillCRgn(RgnHandle rgn, PixPatHandle ppat)
{
    toolbox::WithFillPattern(nullptr, ppat, [&] { CallRgn(kQDGrafVerbFill, rgn); });
}
