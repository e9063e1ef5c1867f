/*
 * Turns numbers typed, stepped or dragged in a dialog into settings for a live preview and for a
 * renderer that adds finished frames to the document as layers. The dialog items are the working
 * store of the settings: the loaders write into them, and the saved record, the preview and the
 * renderer are filled by reading them back. Changes come in as commands through DoCommand or as
 * notices through ProviderChanged, and UpdatePreviewHandler then hands the preview the whole set
 * again. Rendering goes from DoProjection or DoProjectOne through RenderSeries to RenderFrame,
 * with the preview stopped first. The calibration of the document decides how a typed spacing
 * becomes pixels.
 */
#include "CStackProjectorDlg.h"

#include "C3DPreviewMaker.h"
#include "CSimple3DProjector.h"
#include "CStackProjector.h"
#include "ProjectionSetup.h"

#include "controls/CProgress.h"
#include "controls/CRangeSliderPane.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CGWorldPreviewPane.h"
#include "foundation/CException.h"
#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "image/CCalibration.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/BusyCursors.h"
#include "views/CPaneBorder.h"
#include "views/CWindow.h"
#include "views/Scale2Rects.h"

#include "shared/entry/PlugInUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr ResType kSettingsType = '3DPP';
constexpr long kFullCircle = 360;
constexpr long kStereoAngle = 2;
constexpr short kProgressFlags = 1, kProgressDelay = 180;
// In a series frame n, counted from 0, covers 10n to 10n + 10 of the progress range, so frame 2
// runs from 20 to 30. A single frame has 0 to 100 to itself.
constexpr long kFrameProgress = 10, kSingleProgress = 100;
constexpr short kUncalibratedUnits = 2; // "pixels" in the units list
constexpr double kSmallestSpacing = 0.01; // the spacing field's minimum
// Minimum and maximum alternate, so colour c has its bounds at 2c and 2c + 1. UpdateSliders relies
// on this order, and so does the windows array of the saved settings.
constexpr short kWindowItems[6]
    = { kRedMinItem, kRedMaxItem, kGreenMinItem, kGreenMaxItem, kBlueMinItem, kBlueMaxItem };
constexpr short kSliderItems[3] = { kRedSliderItem, kGreenSliderItem, kBlueSliderItem };
constexpr short kStartItems[3] = { kStartXItem, kStartYItem, kStartZItem };
constexpr short kIncrementItems[3] = { kIncrementXItem, kIncrementYItem, kIncrementZItem };

} // namespace

// What one use of the renderer makes: the first frame's angles and the step from frame to frame, the number of
// frames, stereo, and whether it is the single frame of the preview.
struct CStackProjectorDlg::Series {
    long start[3] = { 0, 0, 0 };
    long increment[3] = { 0, 0, 0 };
    long frames = 1;
    bool stereo = false;
    bool single = false;
    // Worked out as the series starts.
    bool grey = false;
    // The scaling shared by all frames of the series, so that they come out at one size.
    double fit = 1.0;
    // Borrowed: it points to a local of RenderSeries and is valid only while that call runs.
    CProgress* progress = nullptr;
};

CStackProjectorDlg::CStackProjectorDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* source)
    : CQuorvexDLOGDirector(dialogID, owner, gStackProjector ? gStackProjector->GetPlugIn() : nullptr,
        gStackProjector ? gStackProjector->GetClassRegistry() : nullptr)
    , document(source)
    , layerManager(source ? source->GetLayerManager() : nullptr)
{
    // A null source also ends here, because it gives a null layer manager; the later code uses
    // both pointers unchecked.
    if (!layerManager)
        Failure(memFullErr, 0);
    // Updates erase first. They are not drawn off-screen: the buttons, check boxes and pop-up draw straight into the
    // window, and the copy of the off-screen image would paint over them.
    if (itsWindow)
        itsWindow->eraseOnUpdate = true;
    for (short item = kFirstFrameBoxItem; item <= kLastFrameBoxItem; ++item) {
        auto* pane = dynamic_cast<CPane*>(FindViewByID(item));
        if (!pane)
            continue;
        pane->SetBorder(new CPaneBorder(CPaneBorder::kFramed));
        // The boxes frame groups of items laid over them: they go behind, so that clicks reach the items.
        if (CView* enclosure = pane->GetEnclosure())
            if (CPtrArray<CView>* views = enclosure->GetSubviewList())
                views->MoveItemToIndex(views->Offset(pane) + 1, 1);
    }
    // The settings go into the items before the preview is made, since MakePreviewHandler
    // configures it from the items. Until then previewMaker is null, and the preview updates
    // return at once.
    LoadSettingsFromPrefs();
    MakePreviewHandler();
    UpdateUnitsText();
    UpdateSliders();
    UpdatePreviewText();
}

CStackProjectorDlg::~CStackProjectorDlg()
{
    // Saving comes first, while the items it reads still exist: the base class takes them down
    // only after this body.
    try {
        SaveSettingsToPrefs();
    } catch (const CException&) {
        // The settings are kept when they can be; a dialog that goes never fails for it.
    }
    if (previewMaker)
        previewMaker->RemoveDependent(this);
    delete previewMaker;
}

// ---- Items ---------------------------------------------------------------------------------------------------------

double CStackProjectorDlg::Number(short item)
{
    // A missing item, or a text that gives no finite number, counts as 0, so callers never have to
    // deal with NaN or infinity.
    auto* field = dynamic_cast<CValidatedText*>(FindViewByID(item));
    const double value = field ? field->GetFPValue() : NAN;
    return std::isfinite(value) ? value : 0.0;
}

void CStackProjectorDlg::SetNumber(short item, double value)
{
    if (auto* field = dynamic_cast<CValidatedText*>(FindViewByID(item)))
        field->SetFPValue(value);
}

long CStackProjectorDlg::Whole(short item)
{
    // Drops the fraction and limits the value to 32 bits before the conversion, because converting
    // a double that does not fit is undefined in C++. 12.9 gives 12, -0.5 gives 0 and 3000000000
    // gives 2147483647.
    return long(std::clamp(std::trunc(Number(item)), -2147483648.0, 2147483647.0));
}

void CStackProjectorDlg::SetWhole(short item, long value)
{
    SetNumber(item, double(value));
}

// The counterpart of ShowSettings: a setting added to one has to be added to the other, or it is
// lost between uses.
CProjectionSettings CStackProjectorDlg::ItemSettings()
{
    CProjectionSettings settings;
    for (int i = 0; i < 3; ++i) {
        settings.start[i] = SInt32(Whole(kStartItems[i]));
        settings.increment[i] = SInt32(Whole(kIncrementItems[i]));
    }
    settings.frames = SInt32(Whole(kFramesItem));
    settings.spacing = Number(kSpacingItem);
    settings.quality = GetControlValue(kQualityItem);
    settings.fillGaps = GetControlValue(kFillGapsItem) != 0;
    settings.stereo = GetControlValue(kStereoItem) != 0;
    settings.depthCue = GetControlValue(kDepthCueItem) != 0;
    for (int i = 0; i < 6; ++i)
        settings.windows[i] = SInt32(Whole(kWindowItems[i]));
    return settings;
}

// Writes the items only. The range sliders are not touched, which is why both loaders call
// UpdateSliders afterwards.
void CStackProjectorDlg::ShowSettings(const CProjectionSettings& settings)
{
    for (int i = 0; i < 3; ++i) {
        SetWhole(kStartItems[i], settings.start[i]);
        SetWhole(kIncrementItems[i], settings.increment[i]);
    }
    SetWhole(kFramesItem, settings.frames);
    SetNumber(kSpacingItem, settings.spacing);
    SetControlValue(kQualityItem, short(settings.quality));
    SetControlValue(kFillGapsItem, settings.fillGaps);
    SetControlValue(kStereoItem, settings.stereo);
    SetControlValue(kDepthCueItem, settings.depthCue);
    for (int i = 0; i < 6; ++i)
        SetWhole(kWindowItems[i], settings.windows[i]);
}

// ---- Settings ------------------------------------------------------------------------------------------------------

void CStackProjectorDlg::SaveSettingsTo(CStream& stream)
{
    const std::vector<UInt8> record = ItemSettings().EncodeRecord();
    stream.PutRaw(record.data(), long(record.size()));
}

void CStackProjectorDlg::LoadSettingsFrom(CStream& stream)
{
    std::vector<UInt8> record(CProjectionSettings::kRecordSize);
    // Checked before reading, so a stream that is too short fails with the items unchanged. A
    // record that DecodeRecord refuses also leaves them unchanged, but by then the stream has
    // moved past it.
    if (stream.Size() - stream.Position() < long(record.size()))
        Failure(eofErr, 0);
    stream.GetRaw(record.data(), long(record.size()));
    CProjectionSettings settings;
    if (settings.DecodeRecord(record.data(), long(record.size())))
        ShowSettings(settings);
    UpdateSliders();
}

void CStackProjectorDlg::SaveSettingsToPrefs()
{
    const std::vector<UInt8> record = ItemSettings().EncodeRecord();
    // The record is encoded before the handle is made, so nothing is allocated between NewHandle
    // and the copy through *data that could move the block.
    Handle data = NewHandle(Size(record.size()));
    FailIfNull(data);
    std::memcpy(*data, record.data(), record.size());
    // The preferences take the handle, unless their file cannot be opened.
    if (UpdateOrAddPrefResource(kSettingsType, gRB, data, kUserPrefLevel) != 0)
        DisposeHandle(data);
}

void CStackProjectorDlg::LoadSettingsFromPrefs()
{
    try {
        Handle data = GetPrefResource(kSettingsType, gRB, kUserPrefLevel);
        if (!data)
            return;
        // The handle belongs to this method, and the guard frees it on every way out, also when
        // showing the settings throws.
        ScopeGuard dispose([data] { DisposeHandle(data); });
        CProjectionSettings settings;
        // A record of another size leaves the dialog's own values.
        if (settings.DecodeRecord(reinterpret_cast<const UInt8*>(*data), GetHandleSize(data)))
            ShowSettings(settings);
        UpdateSliders();
    } catch (const CException&) {
        // No usable record: the dialog keeps what it had.
    }
}

// ---- The renderer and the preview ----------------------------------------------------------------------------------

C3DProjector* CStackProjectorDlg::MakeProjector()
{
    // The constructor reaches this through MakePreviewHandler, and during construction C++ calls
    // this version even for a subclass. RenderSeries, run on the finished dialog, uses the
    // override if there is one.
    return new CSimple3DProjector;
}

double CStackProjectorDlg::CalcSliceSpacing()
{
    // While a spacing is being typed the field can hold 0 or less, which the field's own limit would not let stand.
    double spacing = std::max(Number(kSpacingItem), kSmallestSpacing);
    // The field holds calibrated units and x is the units per pixel: a spacing of 0.5 with x =
    // 0.25 gives 2 pixels. An x that is not positive leaves the number as typed, so the result is
    // always above 0.
    if (CCalibration* calibration = document->GetCalibration()) {
        double x = 0, y = 0;
        calibration->GetCalibration(&x, &y);
        if (x > 0)
            spacing /= x;
    }
    return spacing;
}

// Gives the final renderer the same spacing, depth cue, fill gaps and windows that
// UpdatePreviewHandler gives the preview; keep the two in step or the result will differ from what
// was shown. Quality is left out because it concerns the preview alone.
void CStackProjectorDlg::UpdateProjector(C3DProjector* projector)
{
    const double spacing = CalcSliceSpacing();
    projector->SetSliceSpacing(spacing);
    projector->SetDepthCue(GetControlValue(kDepthCueItem) != 0);
    projector->SetSubsample(1, 1, projection::DepthStep(GetControlValue(kFillGapsItem) != 0, spacing));
    projector->SetVisibleRange(Whole(kRedMinItem), Whole(kRedMaxItem), Whole(kGreenMinItem), Whole(kGreenMaxItem),
        Whole(kBlueMinItem), Whole(kBlueMaxItem));
}

void CStackProjectorDlg::UpdateUnitsText()
{
    CCalibration* calibration = document->GetCalibration();
    if (!calibration)
        return;
    // An uncalibrated document counts in pixels, whatever unit it keeps for later.
    const short units = calibration->IsCalibrated() ? calibration->GetUnits() : kUncalibratedUnits;
    Str255 name;
    // A unit named by the user is stored with the calibration; the others are entries of the unit
    // names list.
    if (units == kOtherUnit) {
        calibration->GetOtherUnitName(name);
    } else {
        GetIndString(name, kUnitNamesListID, units);
        // GetIndString reports nothing when the list or the entry is missing; it just returns an
        // empty string.
        if (name[0] == 0)
            projection::FailMissingResource();
    }
    SetTextItemText(kUnitsItem, name);
    // The step of the spacing arrows. A document without a calibration has returned above and
    // keeps the initial 1.0.
    spacingStep = calibration->IsCalibrated() ? 0.1 : 1.0;
}

void CStackProjectorDlg::UpdateSliders()
{
    for (int colour = 0; colour < 3; ++colour) {
        auto* slider = dynamic_cast<CRangeSliderPane*>(FindViewByID(kSliderItems[colour]));
        if (!slider)
            continue;
        // Multiplying before dividing keeps the precision of the whole-number arithmetic: 128 *
        // 176 / 255 gives 88. The slider has fewer positions than the field has values, so a thumb
        // at 88 reads back as 127 in SliderMoved.
        const long minimum = Whole(kWindowItems[2 * colour]) * kSliderRange / 255;
        const long maximum = Whole(kWindowItems[2 * colour + 1]) * kSliderRange / 255;
        slider->SetMinMaxValue(short(minimum), short(maximum));
        RedrawSubview(kSliderItems[colour]);
    }
}

void CStackProjectorDlg::UpdatePreviewText()
{
    if (!previewMaker)
        return;
    long angles[3];
    // Position and frame are read from the preview, not from the items, because it moves on by
    // itself between changes of the settings.
    previewMaker->GetPosition(&angles[0], &angles[1], &angles[2]);
    const std::pair<short, long> shown[] = { { kShownXItem, angles[0] }, { kShownYItem, angles[1] },
        { kShownZItem, angles[2] }, { kShownFrameItem, previewMaker->GetFrame() } };
    for (const auto& [item, value] : shown) {
        CBetterString text;
        text += value;
        SetTextItemText(item, text);
    }
}

// Passes on the full set of settings each time, so callers need not know which one changed. It
// does nothing before the preview exists.
void CStackProjectorDlg::UpdatePreviewHandler()
{
    if (!previewMaker)
        return;
    C3DPreviewMaker& preview = *previewMaker;
    preview.SetStart(Whole(kStartXItem), Whole(kStartYItem), Whole(kStartZItem));
    preview.SetIncrement(Whole(kIncrementXItem), Whole(kIncrementYItem), Whole(kIncrementZItem));
    preview.SetFrameCount(Whole(kFramesItem));
    const double spacing = CalcSliceSpacing();
    preview.SetSliceSpacing(spacing);
    preview.SetQuality(GetControlValue(kQualityItem));
    preview.SetInterpolation(GetControlValue(kFillGapsItem) != 0);
    preview.SetStereo(GetControlValue(kStereoItem) != 0);
    preview.SetDepthCue(GetControlValue(kDepthCueItem) != 0);
    preview.SetVisibleRange(Whole(kRedMinItem), Whole(kRedMaxItem), Whole(kGreenMinItem), Whole(kGreenMaxItem),
        Whole(kBlueMinItem), Whole(kBlueMaxItem));
    // The fit depends on the spacing, so it is worked out again with every update. RenderSeries
    // uses the same function, but without previewScale, which only accounts for the layer being
    // reduced to the pane.
    const double fit = projection::FitFactor(layerBounds, layerCount, spacing);
    preview.SetScaling(fit, fit, fit * previewScale);
}

void CStackProjectorDlg::MakePreviewHandler()
{
    auto* pane = dynamic_cast<CGWorldPreviewPane*>(FindViewByID(kPreviewPaneItem));
    if (!pane)
        Failure(paramErr, 0);
    short width = 0, height = 0;
    pane->GetLengths(&width, &height);
    Rect paneRect = { 0, 0, height, width };
    CLayer* top = layerManager->GetFirstLayer();
    if (!top)
        Failure(memFullErr, 0);
    Rect bounds;
    top->GetLayerBounds(&bounds);
    // With the corner moved to 0, 0, right and bottom are the width and the height.
    OffsetRect(&bounds, short(-bounds.left), short(-bounds.top));
    const short w = bounds.right, h = bounds.bottom;
    Rect frame = bounds;
    previewScale = 1.0;
    // A layer smaller than the pane both ways keeps its own size and a scale of 1.0; it is never
    // enlarged. Otherwise the preview takes the whole pane, and the scale is the reduced width
    // over the real one: a layer 400 wide reduced to 200 gives 0.5. The lower limit of 1 avoids
    // dividing by zero.
    if (w >= width || h >= height) {
        Rect scaled = bounds;
        BetterScale2Rects(&scaled, &paneRect);
        previewScale = double(scaled.right - scaled.left) / double(std::max<short>(w, 1));
        frame = paneRect;
    }
    std::unique_ptr<CPtrArray<CLayer>> layers = projection::SelectedLayers(layerManager);
    if (layers->IsEmpty())
        Failure(memFullErr, 0);
    // Kept for the fit in UpdatePreviewHandler. The count has to be taken here, because the list
    // is moved into the preview maker below.
    layerBounds = bounds;
    layerCount = layers->GetNumItems();
    std::unique_ptr<C3DProjector> projector(MakeProjector());
    previewMaker = new C3DPreviewMaker(pane, std::move(layers), frame, projector.get());
    // Until the preview maker exists, the unique_ptr frees the renderer if something throws. After
    // the release this dialog no longer deletes it.
    projector.release();
    previewMaker->AddDependent(this);
    // The settings go in before Start, so that the first frame is already drawn with them.
    UpdatePreviewHandler();
    previewMaker->Start();
}

// ---- Commands ------------------------------------------------------------------------------------------------------

void CStackProjectorDlg::StepAngle(short item, bool plus, bool start)
{
    // The remainder keeps the sign of the dividend in C++. Plus takes 359 to 0. Minus leaves a
    // start angle at 0, but takes an increment from 0 to -1 and from -359 back to 0, so that a
    // series can turn backwards.
    const long value = Whole(item);
    long next = 0;
    if (plus)
        next = (value + 1) % kFullCircle;
    else
        next = start && value == 0 ? 0 : (value - 1) % kFullCircle;
    SetWhole(item, next);
    RedrawSubview(item);
}

void CStackProjectorDlg::RunCommand(long own)
{
    // The arrows are numbered in pairs, plus then minus, for X, Y and Z. For command 13 the offset
    // is 3: 3 / 2 = 1 picks Y, and the odd remainder means minus.
    if (own >= kStartXUp && own <= kStartZDown) {
        StepAngle(kStartItems[(own - kStartXUp) / 2], (own - kStartXUp) % 2 == 0, true);
    } else if (own >= kIncrementXUp && own <= kIncrementZDown) {
        StepAngle(kIncrementItems[(own - kIncrementXUp) / 2], (own - kIncrementXUp) % 2 == 0, false);
    } else if (own == kFramesUp || own == kFramesDown) {
        // The arrows never take the number of frames below 1.
        SetWhole(kFramesItem, std::max(1L, Whole(kFramesItem) + (own == kFramesUp ? 1 : -1)));
        RedrawSubview(kFramesItem);
    } else if (own == kSpacingUp || own == kSpacingDown) {
        SetNumber(kSpacingItem, std::max(1.0, Number(kSpacingItem) + (own == kSpacingUp ? spacingStep : -spacingStep)));
        RedrawSubview(kSpacingItem);
    } else if (own == kProjectOneCommand) {
        DoProjectOne();
    }
    // The check boxes need nothing more than the preview's update that follows every command.
}

void CStackProjectorDlg::DoCommand(long command)
{
    // The plug-in's commands are numbered from its resource base, so they are compared after
    // subtracting it; kOKCommand is compared as it comes.
    const long own = command - gRB;
    if (command == kOKCommand) {
        // If the dialog refuses to end, nothing is rendered. Otherwise the window is hidden before
        // the rendering starts.
        if (EndDialog(kOKCommand, true)) {
            itsWindow->Hide();
            DoProjection();
        }
    } else if (own >= kStartXUp && own <= kDepthCueCommand) {
        RunCommand(own);
    } else {
        CQuorvexDLOGDirector::DoCommand(command);
    }
    UpdatePreviewHandler();
    // Gives other threads, the preview's among them, a turn after the change.
    CThread::Yield(0);
}

void CStackProjectorDlg::SliderMoved(short slider, long ends)
{
    // One long carries both thumbs, the minimum in the low 16 bits and the maximum in the high 16.
    // With ends = 0x00B00058 the thumbs are 88 and 176, which become the window bounds 127 and
    // 255.
    const long thumbs[2] = { ends & 0xFFFF, (ends >> 16) & 0xFFFF };
    // Relies on the item numbers: each slider sits between its minimum and maximum fields, as 40
    // does between 39 and 41. Renumbering the items breaks this.
    const short first = short(slider - 1);
    for (int i = 0; i < 2; ++i) {
        const short item = short(first + 2 * i);
        const long value = thumbs[i] * 255 / kSliderRange;
        // An end that did not move is neither written nor redrawn.
        if (Whole(item) == value)
            continue;
        SetWhole(item, value);
        RedrawSubview(item);
    }
    UpdatePreviewHandler();
    CThread::Yield(0);
}

// A return means the notice has been dealt with, and a break passes it to the base class. Preview
// and pop-up notices always stop here; text and slider notices go on if they come from some other
// kind of sender.
void CStackProjectorDlg::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    switch (reason) {
    case kPreviewFrameChanged:
        if (provider == previewMaker)
            UpdatePreviewText();
        return;
    case kValidatedTextChanged:
    case kResignedGopher:
        if (auto* field = dynamic_cast<CValidatedText*>(provider)) {
            // Only the window fields have a slider to follow them, but a change in any number
            // field concerns the preview.
            if (field->GetID() >= kRedMinItem && field->GetID() <= kBlueMaxItem)
                UpdateSliders();
            UpdatePreviewHandler();
            return;
        }
        break;
    case 'POP0':
        if (auto* pane = dynamic_cast<CView*>(provider); pane && pane->GetID() == kQualityItem)
            UpdatePreviewHandler();
        return;
    case 'RNG0':
    case 'RNGt':
        if (auto* slider = dynamic_cast<CRangeSliderPane*>(provider); slider && info) {
            const long id = slider->GetID();
            if (id == kRedSliderItem || id == kGreenSliderItem || id == kBlueSliderItem) {
                // For these notices info points to the long that holds both thumb positions.
                SliderMoved(short(id), *static_cast<const long*>(info));
                return;
            }
        }
        break;
    default:
        break;
    }
    CQuorvexDLOGDirector::ProviderChanged(provider, reason, info);
}

// ---- Rendering -----------------------------------------------------------------------------------------------------

bool CStackProjectorDlg::CollectLayers(std::unique_ptr<CPtrArray<CLayer>>& layers, bool stereo, bool* grey)
{
    // The output is grey only if every selected layer is grey and stereo is off; one colour layer,
    // or stereo, makes it 32 bits deep.
    layers = projection::SelectedLayers(layerManager);
    *grey = !stereo;
    bool warn = false;
    for (long i = 1; i <= layers->GetNumItems(); ++i) {
        CLayer* layer = layers->NthItem(i);
        if (projection::IsGreyLayer(layer))
            continue;
        *grey = false;
        // A layer that is neither grey nor 32 bits deep calls for the depth warning, which is
        // shown once however many such layers there are.
        warn = warn || layer->GetLayerDepth() != 32;
    }
    // An empty selection gives false just as a declined warning does, and RenderSeries then ends
    // quietly without an error.
    if (layers->IsEmpty())
        return false;
    return !warn || DoAlert(short(gRB + kProjectorTexts), nullptr, nullptr, nullptr, nullptr, gStackProjector) == 1;
}

short CStackProjectorDlg::RenderFrame(const Series& series, C3DProjector& projector, long frame, const long angles[3])
{
    // Frames of a series are numbered from 1 in their layer names; a single frame gets the bare
    // name.
    CBetterString name(short(gRB + kProjectorTexts), kLayerNameText);
    if (!series.single)
        name += frame + 1;
    Str255 layerName;
    name.GetPStr(layerName);
    CLayer* layer
        = layerManager->AddNewLayer(kImageLayer, series.grey ? short(8 | kGreyDepthFlag) : short(32), layerName, true);
    FailIfNull(layer);
    const long from = series.single ? 0 : kFrameProgress * frame;
    const long to = series.single ? kSingleProgress : from + kFrameProgress;
    const double fit = series.fit;
    // Stays in force if the layer cannot be prepared for drawing, so that case goes through the
    // same clean-up as a failed projection.
    short result = paramErr;
    if (layer->PrepareToDrawToImage()) {
        // The guard ends the drawing as this block closes, before the layer can be removed and
        // deleted below.
        ScopeGuard finish([layer] { layer->FinishDrawing(); });
        try {
            result = series.stereo ? projector.ProjectOneStereo(layer->GetImage(), 0, 0, 0, angles[0], angles[1],
                         angles[2], fit, fit, fit, series.progress, from, to, kStereoAngle)
                                   : projector.ProjectOne(layer->GetImage(), 0, 0, 0, angles[0], angles[1], angles[2],
                                       fit, fit, fit, series.progress, from, to);
        } catch (const CException& failure) {
            // Turned into a code so that a thrown failure also reaches the removal of the layer
            // instead of leaving a half-drawn one behind.
            result = short(failure.error);
        }
    }
    if (result != noErr) {
        // Only this frame's layer goes; frames finished earlier stay in the document.
        layerManager->RemoveLayer(layer, false);
        delete layer;
        return result;
    }
    // Changing the selection does not change the sources of later frames, since RenderSeries
    // gathered them in its own list before the first frame.
    layerManager->SelectLayer(layer);
    layerManager->RefreshEnclosure();
    return noErr;
}

void CStackProjectorDlg::ShowFrameMessage(CProgress& progress, const Series& series, long frame)
{
    // Frames count from 0, so the number put into the later text is that of the frames already
    // finished: 2 while the third is being made.
    const short item = series.single || frame == 0 ? kFirstFrameText : frame == 1 ? kSecondFrameText : kLaterFrameText;
    CBetterString message(short(gRB + kProjectorTexts), item);
    if (item == kLaterFrameText) {
        CBetterString number;
        number += frame;
        message.Replace(CBetterString("^0"), number);
    }
    progress.SetMessage(message);
}

short CStackProjectorDlg::RenderSeries(Series& series)
{
    std::unique_ptr<CPtrArray<CLayer>> layers;
    if (!CollectLayers(layers, series.stereo, &series.grey))
        return noErr;
    SetWatchCursor();
    // Declared after the layer list it is given, so the renderer is destroyed first and the list
    // outlives it.
    std::unique_ptr<C3DProjector> projector(MakeProjector());
    projector->SetSource(layers.get());
    UpdateProjector(projector.get());
    CProgress progress(series.single ? kSingleProgress : kFrameProgress * series.frames, short(gRB + kProjectorTexts),
        kProgressTitleText, kProgressFlags, kProgressDelay);
    series.progress = &progress;
    Rect first;
    layers->FirstItem()->GetLayerBounds(&first);
    series.fit = projection::FitFactor(first, layers->GetNumItems(), CalcSliceSpacing());
    long angles[3] = { series.start[0], series.start[1], series.start[2] };
    // With a frame count of 0 or less the loop is skipped and no layer is made.
    for (long frame = 0; frame < series.frames; ++frame) {
        ShowFrameMessage(progress, series, frame);
        if (const short result = RenderFrame(series, *projector, frame, angles))
            return result;
        // The angles advance after the frame is drawn, so the first frame has exactly the start
        // angles.
        for (int i = 0; i < 3; ++i)
            angles[i] = projection::NextAngle(angles[i], series.increment[i]);
        // A stop noticed between frames ends the series without an error and keeps the frames made
        // so far.
        if (!progress.Update(series.single ? kSingleProgress : kFrameProgress * (frame + 1)))
            break;
    }
    return noErr;
}

void CStackProjectorDlg::DoProjection()
{
    SetWatchCursor();
    // The preview stays stopped after this, as the dialog has already ended.
    previewMaker->Stop();
    Series series;
    for (int i = 0; i < 3; ++i) {
        series.start[i] = Whole(kStartItems[i]);
        series.increment[i] = Whole(kIncrementItems[i]);
    }
    series.frames = Whole(kFramesItem);
    series.stereo = GetControlValue(kStereoItem) != 0;
    const short result = RenderSeries(series);
    // A stop by the user during a frame comes back as userCanceledErr and is not reported as a
    // failure.
    if (result != noErr && result != userCanceledErr)
        Failure(result, 0);
}

void CStackProjectorDlg::DoProjectOne()
{
    SetWatchCursor();
    previewMaker->Stop();
    // Restarts the preview however this method is left. The guard acts while its scope is being
    // left, possibly because of another exception, so a failure to start must be caught inside it.
    ScopeGuard restart([this] {
        try {
            previewMaker->Start();
        } catch (const CException&) {
            // Without its thread the preview stands still; the dialog goes on.
        }
    });
    Series series;
    // Read after Stop, so the angles are those of the frame left on show. The increments stay 0
    // and the frame count 1, their initial values.
    previewMaker->GetPosition(&series.start[0], &series.start[1], &series.start[2]);
    series.stereo = GetControlValue(kStereoItem) != 0;
    series.single = true;
    // A frame that fails is taken out again and the dialog stays.
    RenderSeries(series);
}
