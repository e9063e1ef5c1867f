/*
 * Runs the interpolation command from its dialog: once accepted, the dialog is hidden, its count
 * is read and a static loop goes through the selected layers. The loop checks each pair and hands
 * the good ones to a fresh CImageInterpolator, whose callback drives the progress window and
 * carries the user's stop back. A pair that fails a check is written to the session log and
 * counted, and a count above zero brings up one alert after the loop.
 */
#include "CLinearInterpolationDlg.h"

#include "CImageInterpolator.h"
#include "CLayerInterpolate.h"

#include "app/CSessionLog.h"
#include "controls/CProgress.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CImageWindow.h"
#include "foundation/Failure.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/ImageKinds.h"
#include "image/LayerCriteria.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Windows.h"
#include "views/BusyCursors.h"
#include "views/CDesktop.h"

#include <cmath>

namespace {

constexpr short kSessionLogKind = 512;
constexpr short kProgressFlags = 1;
constexpr short kProgressDelay = 180;

CBetterString Text(short entry)
{
    CPlugLoader own(gLayerInterpolate);
    return CBetterString(short(gRB + kInterpolateTexts), entry);
}

// b is null for a text that names one layer; %2 is then left alone.
void LogPair(short entry, CLayer* a, CLayer* b)
{
    CBetterString message = Text(entry);
    CBetterString name;
    a->GetLayerName(name);
    message.Replace(CBetterString("%1"), name);
    if (b) {
        b->GetLayerName(name);
        message.Replace(CBetterString("%2"), name);
    }
    if (gSessionLog)
        gSessionLog->AddMessage(message, kSessionLogKind);
}

} // namespace

CLinearInterpolationDlg::CLinearInterpolationDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* front)
    : CQuorvexDLOGDirector(dialogID, owner, gLayerInterpolate ? gLayerInterpolate->GetPlugIn() : nullptr,
          gLayerInterpolate ? gLayerInterpolate->GetClassRegistry() : nullptr)
    , frontDocument(front)
{
}

CLinearInterpolationDlg::~CLinearInterpolationDlg() = default;

CBenchMainDocument* CLinearInterpolationDlg::FrontDocument()
{
    CWindow* window = gDesktop ? gDesktop->GetTopDocumentWindow() : nullptr;
    return window && dynamic_cast<CImageWindow*>(window) ? dynamic_cast<CBenchMainDocument*>(window->GetSupervisor())
                                                          : nullptr;
}

void CLinearInterpolationDlg::DoCommand(long command)
{
    if (command != 100) {
        CQuorvexDLOGDirector::DoCommand(command);
        return;
    }
    // When EndDialog refuses, the window stays visible and no layer is made.
    if (!EndDialog(100, true))
        return;
    if (CWindow* window = GetWindow())
        window->Hide();
    LoopThruSelectedLayers();
}

void CLinearInterpolationDlg::LoopThruSelectedLayers()
{
    SetWatchCursor();
    auto* text = dynamic_cast<CValidatedText*>(FindViewByID(kLayerCountItem));
    if (!frontDocument || !text)
        return;
    // The fraction goes before the range check, so 2.7 counts as 2, while 0.9 becomes 0 and is
    // refused. The negated test also turns away a NaN before the conversion to long.
    const double given = std::trunc(text->GetFPValue());
    if (!(given >= kMinimumLayers && given <= kMaximumLayers))
        return;
    if (InterpolateSelectedLayers(frontDocument->GetLayerManager(), long(given)) > 0) {
        CPlugLoader own(gLayerInterpolate);
        Alert(short(gRB + kInterpolateTexts), nullptr);
    }
}

long CLinearInterpolationDlg::InterpolateSelectedLayers(CLayerManager* manager, long count)
{
    if (!manager || count < kMinimumLayers)
        return 0;
    CLayer* a = FindFirstLayerByCrit(manager, kCritSelected);
    CLayer* b = a ? FindLayerBelowByCrit(manager, a, kCritSelected) : nullptr;
    if (!a)
        return 0;
    bool colour = false;
    {
        CLayerLocker lock(a, false);
        colour = IsColourGW(a->GetImage());
    }
    const long selected = CountLayersByCrit(manager, kCritSelected);
    // A colour pair reports each layer once per channel: 3 selected colour layers at count 2 give
    // 2 * (9 - 3) = 12 steps. A single selected layer gives 0, and the loop is not entered.
    const long total = count * (colour ? 3 * selected - 3 : selected - 1);
    CProgress progress(total, Text(kProgressTitleText), kProgressFlags, kProgressDelay);
    progress.SetMessage(Text(kProgressMessageText));
    long skipped = 0, done = 0;
    short series = 1;
    // Both ends move on by one selected layer, so the b of one pair is the a of the next. New
    // layers go in between a and b, so the walk relies on their not being selected.
    for (; a && b; a = FindLayerBelowByCrit(manager, a, kCritSelected), b = FindLayerBelowByCrit(manager, b, kCritSelected)) {
        CLayerLocker lockA(a, false);
        CLayerLocker lockB(b, false);
        if (a->GetImageTypeCode() != b->GetImageTypeCode()) {
            ++skipped;
            LogPair(kTypesDifferText, a, b);
            continue;
        }
        // The types are equal by now, so a is tested for both.
        if (!CLayerInterpolate::IsInterpolatable(a)) {
            ++skipped;
            LogPair(kKindText, a, nullptr);
            continue;
        }
        CImageInterpolator interpolator(manager, short(count));
        progress.Update(done);
        const bool finished = interpolator.InterpolatePair(a, b, series, [&] { return bool(progress.Update(++done)); });
        if (!finished)
            break;
        // Reached by finished pairs only, so a skipped pair leaves no gap in the series numbers of
        // the layer names.
        ++series;
    }
    return skipped;
}
