/*
 * Shows the current grabber's control panes in a scrolling array, above a strip with its name and
 * a progress bar. MakeControlPanes throws the panes away and builds them again, at once when the
 * hub reports another grabber. After a format change, or when the panes were built out of sight,
 * Idle calls it later. Idle also keeps the bar going while a preview runs, and FrameComplete fills
 * it. The two lookups share FindPane, which walks the panes in order.
 */
#include "CVideoSliderPalette.h"

#include "CCaptureHub.h"
#include "controls/CColourTextPane.h"
#include "controls/CProgressBarPane.h"
#include "controls/CViewArrayPane.h"
#include "foundation/CBetterString.h"
#include "plugin-host/CFrameGrabber.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/CVideoControlPane.h"
#include "views/CPaneBorder.h"
#include "views/CScrollPane.h"

#include <cctype>
#include <string>

namespace {

enum : short { kTitleText = 5, kNoGrabberText = 7 };
enum : short { kStripHeight = 12, kCellHeight = 66, kDonePattern = 147, kToDoPattern = 146, kStripePattern = 148 };
enum : unsigned long { kResizable = 1 };

std::string Lower(const CBetterString& text)
{
    std::string lower(text.View());
    // tolower is undefined for negative values, which a plain char above 127 may be, hence the
    // cast.
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

} // namespace

CVideoSliderPalette::CVideoSliderPalette(CPaletteDock* dock, CModule* module)
    : CPIPalette(dock, module)
{
    SetSignature(kCaptureHubSignature);
    SetWantsServices(false, false);
    SetFlags(kResizable);
    SetIcon(gRB);
    CBetterString title;
    {
        CPlugLoader own(module);
        title.LoadIndString(short(gRB + 1), kTitleText);
    }
    Str255 text;
    title.GetPStr(text);
    SetPaletteTitle(text);

    CPane* main = GetMainPane();
    short w, h;
    main->GetLengths(&w, &h);
    // The strip and the scroller share the height: with h at 200 the scroller covers 0 to 186 and
    // the strip 187 to 199. A change to kStripHeight means changing the 13 and 14 here too.
    auto* strip = new CPane(main, main, w, kStripHeight, 0, short(h - 13), sizELASTIC, sizFIXEDBOTTOM);
    strip->SetBorder(new CPaneBorder(CPaneBorder::kTop));
    status = new CColourTextPane(strip, this, short(w / 2), kStripHeight, 0, 0, sizFIXEDLEFT, sizFIXEDTOP, false);
    status->SetIndent(2, 0);
    progress = new CProgressBarPane(
        strip, this, short(w / 2 - 8), 8, short(w / 2 + 4), 2, 100, kDonePattern, kToDoPattern, kStripePattern);
    progress->Hide();
    auto* scroller = new CScrollPane(main, main, w, short(h - 14), 0, 0, sizELASTIC, sizELASTIC, false, true, false);
    scroller->SetBorder(new CPaneBorder(CPaneBorder::kFramed));
    controls = new CViewArrayPane(scroller, this, w, short(h - 14), 0, 0, sizELASTIC, sizELASTIC);
    scroller->InstallPanorama(controls);
    controls->FitToEnclosure(true, true);
    controls->SetDefaults(w, kCellHeight);
    DependUpon(module);
    MakeControlPanes();
}

void CVideoSliderPalette::ShowStatus(const CBetterString& text)
{
    // Long names lose their middle.
    status->SetText(text, TruncParam(2), false);
    status->Refresh();
}

void CVideoSliderPalette::MakeControlPanes()
{
    // Asked before Hide, which would make the answer false every time. Idle uses it to build the
    // panes once more when they come into view.
    madeOutOfSight = !controls->ReallyVisible();
    controls->Hide();
    for (long n = controls->CountSubviews(); n >= 1; --n)
        delete controls->GetNthSubview(n);
    CFrameGrabber* grabber = gCaptureHub ? gCaptureHub->GetCurrentGrabber() : nullptr;
    if (!grabber) {
        CPlugLoader own(GetModule());
        CBetterString text;
        text.LoadIndString(short(gRB + 1), kNoGrabberText);
        ShowStatus(text);
    } else {
        CPlugLoader driver(grabber->GetPlugIn());
        ShowStatus(grabber->GetName());
        grabber->MakeControls(controls);
        // The array may also hold views that are not control panes, so each is tested before its
        // range is brought up to date.
        for (long n = 1; n <= controls->CountSubviews(); ++n) {
            if (auto* pane = dynamic_cast<CVideoControlPane*>(controls->GetNthSubview(n)))
                pane->UpdateRange();
        }
    }
    controls->PositionSubviews();
    controls->Show();
}

void CVideoSliderPalette::Idle()
{
    // The second condition ends by itself: MakeControlPanes records that the panes are now
    // visible. The rebuild flag is cleared before the call, so a format change announced meanwhile
    // is kept for the next Idle.
    if (rebuild || (madeOutOfSight && controls->ReallyVisible())) {
        rebuild = false;
        MakeControlPanes();
    }
    CFrameGrabber* grabber = gCaptureHub ? gCaptureHub->GetCurrentGrabber() : nullptr;
    if (grabber && grabber->IsPreviewRunning()) {
        progress->Show();
        progress->SetValue(grabber->GetProgress());
    } else {
        progress->Hide();
    }
}

void CVideoSliderPalette::FrameComplete()
{
    CFrameGrabber* grabber = gCaptureHub ? gCaptureHub->GetCurrentGrabber() : nullptr;
    // Idle may have last read a lower value, so the bar is filled when the frame ends. A bar at -1
    // is left alone.
    if (grabber && grabber->IsPreviewRunning() && progress->GetValue() != -1)
        progress->SetValue(100);
}

void CVideoSliderPalette::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (provider != GetModule()) {
        CPIPalette::ProviderChanged(provider, reason, info);
        return;
    }
    // A change of grabber cannot wait, as the panes belong to the former one. A format change may
    // come from one of these panes, which the rebuild would delete, so it is left to Idle.
    if (reason == kNoGrabber || reason == kGrabberSelected)
        MakeControlPanes();
    else if (reason == kGrabberFormatChanged)
        rebuild = true;
}

// Gives the first control pane that matches, passing over other views, or null.
template <typename Match> CVideoControlPane* CVideoSliderPalette::FindPane(Match match)
{
    for (long n = 1; n <= controls->CountSubviews(); ++n) {
        auto* pane = dynamic_cast<CVideoControlPane*>(controls->GetNthSubview(n));
        if (pane && match(*pane))
            return pane;
    }
    return nullptr;
}

CVideoControlPane* CVideoSliderPalette::GetControlPaneByName(const CBetterString& name)
{
    const std::string wanted = Lower(name);
    return FindPane([&](CVideoControlPane& pane) {
        CBetterString paneName;
        pane.GetName(paneName);
        // Only the beginning has to agree, whatever the case: "bri" finds "Brightness". Where
        // several names begin alike the first pane wins, and an empty name matches the first
        // control pane.
        return Lower(paneName).compare(0, wanted.size(), wanted) == 0;
    });
}

CVideoControlPane* CVideoSliderPalette::GetControlPaneByID(long id)
{
    // The ID is the control's type, so of two panes of one type only the first can be reached this
    // way.
    return FindPane([&](CVideoControlPane& pane) { return pane.GetControlType() == id; });
}
