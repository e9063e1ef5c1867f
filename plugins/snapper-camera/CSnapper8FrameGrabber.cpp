/*
 * Adapts the inherited Snapper-24 behaviour to a grey board by calling the base code and then
 * trimming its result, or by replacing it. Construction opens the board first, then picks the
 * input, standard and sync, and works out the rectangles last. The list of controls is the current
 * camera's, when there is one, plus three that the grabber adds itself. Direct and buffered grabs
 * share one set-up routine and differ only in the mode they pass to it.
 */
#include "CSnapper8FrameGrabber.h"

#include "CSNP24Camera.h"
#include "SnapperGlue.h"
#include "SnapperLibrary.h"

#include "controls/CBetterPopupPane.h"
#include "plugin-host/CVideoControlPane.h"
#include "toolbox/ui/Menus.h"
#include "views/CView.h"

namespace {

enum : std::uint8_t { kSnapper8Alternative = 152 };
enum : unsigned long { kDisabledInputs = 0x1CD };
enum : long { kBandControl = 10, kLevel1 = 11, kLevel2 = 12 };
enum : std::uint32_t { kMonoInputFormat = 4, kGreyImageFormat = 2 };

} // namespace

CSnapper8FrameGrabber::CSnapper8FrameGrabber()
    : CSnapper24FrameGrabber(false)
{
    InitEitherBoard(kSnapper8Board, kSnapper8Alternative);
    InitSnapper24();
    SetInput(2);
    SetInputStandard(1);
    SetSync(1);
    CalcRects();
}

void CSnapper8FrameGrabber::GetInputList(CStringTable* inputs, unsigned long* enabled)
{
    CSnapper24FrameGrabber::GetInputList(inputs, enabled);
    // The exclusive-or flips bits, so it counts on the base having set these six: 0x1FF becomes
    // 0x032, which leaves bits 1, 4 and 5.
    if (enabled)
        *enabled ^= kDisabledInputs;
}

void CSnapper8FrameGrabber::SetupDialogPane(CPane* pane)
{
    CSnapper24FrameGrabber::SetupDialogPane(pane);
    if (!syncPopup)
        return;
    if (MenuRef menu = syncPopup->GetMacMenu())
        for (short item = 2; item <= 4; ++item)
            DisableMenuItem(menu, item);
}

short CSnapper8FrameGrabber::GetBestDepth()
{
    // 136 is 0x80, the grey flag, plus 8 bits.
    return 136;
}

short CSnapper8FrameGrabber::GetFastestDepth()
{
    return 136;
}

std::set<long> CSnapper8FrameGrabber::GetListOfControls(bool forUserData)
{
    std::set<long> controls;
    if (currentCamera)
        controls = currentCamera->GetListOfControls(forUserData);
    controls.insert({ kBandControl, kLevel1, kLevel2 });
    return controls;
}

void CSnapper8FrameGrabber::MakeControls(CPane* enclosure)
{
    if (currentCamera)
        currentCamera->MakeControls(enclosure);
    MakeStandardControl(enclosure, kBandControl);
    // Each row holds a maximum and a step, and the maximum is 63 steps: 63 * 0.0199 = 1.2537 for
    // control 11 and 63 * 0.0258 = 1.6254 for control 12.
    const double ranges[2][2] = { { 1.2537, 0.0199 }, { 1.6254, 0.0258 } };
    for (long id = kLevel1; id <= kLevel2; ++id)
        if (CVideoControlPane* pane = MakeStandardControl(enclosure, id)) {
            pane->SetMin(0);
            pane->SetMax(ranges[id - kLevel1][0]);
            pane->SetStep(ranges[id - kLevel1][1]);
            pane->SetUnits(CBetterString(" V"));
        }
}

CBetterString CSnapper8FrameGrabber::GetCustomControlName(long id)
{
    return currentCamera ? currentCamera->GetCustomControlName(id) : CBetterString("");
}

void CSnapper8FrameGrabber::SetupGreyGrab(ASLROI* roi, short mode)
{
    // A running sequence is restarted only on the way from direct to buffered, and before the new
    // set-up is sent.
    if (grabMode == kGrabDirect && mode == kGrabBuffered && InSequenceMode()) {
        StopSnapping();
        StartSnapping();
    }
    SendGrabSetUp(kMonoInputFormat, kGreyImageFormat, roi, mode);
}

void CSnapper8FrameGrabber::SetupBufferedGrab(CGWorld*, ASLROI* roi)
{
    SetupGreyGrab(roi, kGrabBuffered);
}

void CSnapper8FrameGrabber::SetupDirectGrab(CGWorld*, ASLROI* roi)
{
    SetupGreyGrab(roi, kGrabDirect);
}
