/*
 * Measures a frame, sets its display range and shows the figures under a check box. ProcessImage
 * is static and knows no pane: it broadcasts kDCamContrastStats through the grabber,
 * ProviderChanged receives it, UpdateStats copies the two numbers and asks for a redraw, and
 * DrawTitle turns them into text. A value of -1 in both fields stands for no statistics.
 */
#include "CVideoAutoContrastPane.h"

#include "CDCamFrameGrabber.h"
#include "controls/MUtils.h"
#include "image/CDeepGrayGWorld.h"
#include "imageops/MContrastEnhancementStatsHelper.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/quickdraw/QuickDrawText.h"

#include <cmath>
#include <cstdio>

namespace {

enum : short { kAutoContrastNameItem = 2, kStatsTop = 32, kStatsInset = 8, kFont = 3, kSize = 10 };
enum : short { kCentred = 1, kPortFont = 200, kActive = 1 };

CBetterString ControlName()
{
    CPlugLoader last;
    CBetterString text;
    text.LoadIndString(kExtraControlNameStrings, kAutoContrastNameItem);
    return text;
}

} // namespace

CVideoAutoContrastPane::CVideoAutoContrastPane(CView* enclosure, CBureaucrat* supervisor, short width)
    : CVideoCheckboxPane(enclosure, supervisor, width, ControlName(), kPaneHeight)
{
    SetControlType(kDCamAutoContrastControl);
}

void CVideoAutoContrastPane::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == kDCamContrastStats) {
        UpdateStats(static_cast<MContrastEnhancementStatsHelper*>(info));
        return;
    }
    CVideoCheckboxPane::ProviderChanged(provider, reason, info);
}

void CVideoAutoContrastPane::UpdateStats(MContrastEnhancementStatsHelper* stats)
{
    // The statistics are a local variable of ProcessImage, so the numbers are copied and the
    // pointer is not kept.
    lowest = stats ? SInt32(stats->lowest) : -1;
    highest = stats ? SInt32(stats->highest) : -1;
    Refresh();
}

void CVideoAutoContrastPane::GrabberToControl()
{
    // With the control off, the last frame's figures no longer apply and are dropped before the
    // check box is updated.
    if (GetValue() == 0)
        lowest = highest = -1;
    CVideoCheckboxPane::GrabberToControl();
}

CBetterString CVideoAutoContrastPane::StatsText(long lowest, long highest)
{
    if (highest == -1)
        return CBetterString("Statistics not available");
    // Adding 1 to the lowest value avoids dividing by 0: 0 and 1000 give 60.0 dB, 99 and 1000 give
    // 20.0 dB. A highest value not above lowest + 1 gives 0.0.
    const double decibels = lowest + 1 < highest ? 20.0 * std::log10(double(highest) / double(lowest + 1)) : 0.0;
    CBetterString text("%1 - %2, %3dB");
    text.Replace(CBetterString("%1"), CBetterString(long(lowest)));
    text.Replace(CBetterString("%2"), CBetterString(long(highest)));
    char tenths[32];
    std::snprintf(tenths, sizeof tenths, "%.1f", decibels);
    text.Replace(CBetterString("%3"), CBetterString(tenths));
    return text;
}

void CVideoAutoContrastPane::DrawTitle()
{
    if (!ReallyVisible())
        return;
    short w = 0, h = 0;
    GetLengths(&w, &h);
    // A Rect lists top, left, bottom, right. At the pane's height of 65 the inset leaves rows 40
    // to 57 for the text.
    Rect r = { kStatsTop, 0, h, w };
    InsetRect(&r, kStatsInset, kStatsInset);
    TextFont(kFont);
    TextFace(normal);
    TextMode(srcCopy);
    TextSize(kSize);
    MUtils::DrawThemeText(StatsText(lowest, highest), CRect(r), kCentred, kPortFont, kActive, false, false);
}

void CVideoAutoContrastPane::ProcessImage(CGWorld& image, CFrameGrabber& grabber)
{
    auto* deep = dynamic_cast<CDeepGrayGWorld*>(&image);
    // A null broadcast clears the figures in the pane; the image's display table is not touched.
    if (grabber.GetControlValue(kDCamAutoContrastControl) == 0 || !deep) {
        grabber.BroadcastChange(kDCamContrastStats, nullptr);
        return;
    }
    MContrastEnhancementStatsHelper stats;
    stats.CalcStats(*deep);
    UInt32 low = 0, high = 0;
    // Empty and saturated pixels do not stretch the contrast; without any others the display stays as it is.
    if (stats.BestGuess(&low, &high))
        deep->SetLinearLUT(long(low), long(high));
    grabber.BroadcastChange(kDCamContrastStats, &stats);
}
