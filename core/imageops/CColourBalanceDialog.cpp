/*
 * Turns five sliders into the settings of a colour balancer, shows their effect on a 32-bit copy
 * of the top layer, and on OK runs the same balancer over the layers themselves. The sliders hold
 * the settings in force: UpdatePreview starts by reading them into the balancer, so code that sets
 * balancer fields must call SettingsToDialog before the preview is updated, or its values are
 * lost. User changes go through SettingsChanged, which also tells the settings pane, while loading
 * a stored record updates the preview alone.
 */
#include "imageops/CColourBalanceDialog.h"

#include "controls/CButton.h"
#include "controls/CSettingSaverUI.h"
#include "controls/DialogSettingsSets.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CGWorldPreviewPane.h"
#include "documents/CGWorldPreviewViewSwitcher.h"
#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "imageops/ApplyToLayers.h"
#include "imageops/ImagePixels.h"
#include "imageops/MWhiteBalanceTool.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CApplication.h"
#include "views/CWindow.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

using namespace imageops;

namespace {

constexpr SInt32 kPivot = 128;
constexpr double kSquareScale = 255.0;
constexpr long kLargestLevel = 255;
// Selected, unlocked layers of every type but marker colour and live video.
constexpr unsigned long kCritBalanceLayers = 0xA00037FD;
constexpr short kDirectColour16 = 7;
constexpr short kDirectColour32 = 8;
// Brightness, contrast, three offsets, eight spare words.
constexpr Size kSettingsSize = 4 + 8 + 3 * 4 + 8 * 4;

constexpr short kSliders[]
    = { kBalanceContrastItem, kBalanceBrightnessItem, kBalanceRedItem, kBalanceGreenItem, kBalanceBlueItem };
constexpr short kHistogramItems[] = { kBalanceRedHistogramItem, kBalanceGreenHistogramItem, kBalanceBlueHistogramItem };
const RGBColor kChannelColours[] = { { 0xFFFF, 0, 0 }, { 0, 0xC000, 0 }, { 0, 0, 0xFFFF } };

// Squaring loses the sign, so it is put back afterwards: 127.5 gives 63.75, rounded to 64, and
// -127.5 gives -64.
long SignedSquare(double x)
{
    const long value = std::lround(x * x / kSquareScale);
    return x < 0 ? -value : value;
}

LongRect FrameOf(CView* view)
{
    LongRect frame {};
    view->GetFrame(&frame);
    return frame;
}

} // namespace

CColourBalanceDialog::CColourBalanceDialog(CBenchMainDocument* document, short dialogID)
    : CQuorvexDLOGDirector(dialogID, gApplication, nullptr, nullptr)
    , itsDocument(document)
    , layerManager(document ? document->GetLayerManager() : nullptr)
{
    // This fails for a null document, layer manager or top layer, so the code below can use
    // layerManager without a test.
    CLayer* top = CurrentLayerOf(document);
    {
        CLayerLocker locker(top, false);
        CGWorld* image = top->GetImage();
        if (!image)
            Failure(memFullErr, 0);
        Rect bounds;
        image->GetSize(&bounds);
        // The depth must stay 32, because CountHistograms reads the rows as 32-bit pixels.
        processed = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
    }
    balancer.pivot = kPivot;
    sliderRange = ItemControl(kBalanceBrightnessItem)->GetMaxValue();
    // The slider conversions divide by middle, so a slider whose maximum is below 2 is refused
    // here.
    middle = sliderRange / 2;
    if (middle <= 0)
        Failure(paramErr, 0);
    for (short item : kSliders) {
        if (auto* slider = dynamic_cast<CButton*>(ItemControl(item)))
            slider->SetClickCmd(kCmdBalanceSlider);
    }
    // With matching layers the dialog starts on the selected layers; without them it starts on the
    // top layer and the other choice is disabled.
    const bool any = layerManager->CountLayers(kCritBalanceLayers) > 0;
    SetControlValue(any ? kBalanceSelectedLayersItem : kBalanceTopLayerItem, 1);
    SetControlState(kBalanceSelectedLayersItem, any);
    // The order matters: the preview pane takes the processed image made above, and the sliders
    // must show the balancer's defaults before UpdatePreview reads them back.
    MakePanes();
    SettingsToDialog();
    UpdatePreview();
}

CColourBalanceDialog::~CColourBalanceDialog()
{
    // The preview shows the processed image, which goes first.
    if (preview)
        preview->SetGWorld(nullptr);
}

void CColourBalanceDialog::MakePanes()
{
    CView* previewFrame = ItemView(kBalancePreviewItem, paramErr);
    CView* modeFrame = ItemView(kBalancePreviewModeItem, paramErr);
    const LongRect p = FrameOf(previewFrame), m = FrameOf(modeFrame);
    // Two pixels smaller than its frame and placed at 1, 1, the pane leaves a one-pixel margin on
    // each side.
    preview = new CGWorldPreviewPane(previewFrame, itsWindow, processed.get(), CGWorldPreviewPane::kFit,
        CGWorldPreviewPane::kColourHandCursor, CGWorldPreviewPane::kColourHandCursor, short(p.right - p.left - 2),
        short(p.bottom - p.top - 2), 1, 1, sizFIXEDSTICKY, sizFIXEDSTICKY);
    switcher = new CGWorldPreviewViewSwitcher(
        modeFrame, itsWindow, short(m.right - m.left), short(m.bottom - m.top), 0, 0, preview);
    switcher->SetPreviewPane(preview);
    for (size_t channel = 0; channel < histogramPanes.size(); ++channel) {
        CView* frame = ItemView(kHistogramItems[channel], paramErr);
        const LongRect h = FrameOf(frame);
        histogramPanes[channel] = new CChannelHistogramPane(frame, itsWindow, short(h.right - h.left),
            short(h.bottom - h.top), 0, 0, kChannelColours[channel]);
    }
    settingsPane = MakeSettingsSetsPane(
        ItemView(kBalanceSettingsItem, paramErr), itsWindow, kBalanceSettingsSignature);
}

// The slider's distance from the middle is scaled to 255 and then squared, which gives fine steps
// near the middle and coarse ones at the ends. With middle 100, position 150 gives 127.5 and so
// 64, position 200 gives 255 and position 0 gives -255.
long CColourBalanceDialog::SliderToValue(long slider) const
{
    return SignedSquare(double(slider - middle) * kSquareScale / double(middle));
}

// The inverse of SliderToValue, by square root. With middle 100, value 64 gives about 127.7, which
// is 50.1 positions from the middle, so 150.
long CColourBalanceDialog::ValueToSlider(long value) const
{
    const double x = std::copysign(std::sqrt(kSquareScale * double(std::labs(value))), double(value));
    return std::lround(double(middle) + x * double(middle) / kSquareScale);
}

// The two halves have different slopes that meet at exactly 1.0. With middle 100, position 50
// gives 0.5, position 150 gives 2.0 and position 200 gives 3.0. The exact 1.0 matters, since the
// balancer skips its contrast step for that value.
double CColourBalanceDialog::SliderToContrast(long slider) const
{
    if (slider > middle)
        return 2.0 * double(slider - middle) / double(middle) + 1.0;
    if (slider == middle)
        return 1.0;
    return double(slider) / double(middle);
}

// With middle 100, contrast 2.0 goes to position 150 and 0.5 to position 50.
long CColourBalanceDialog::ContrastToSlider(double contrast) const
{
    if (contrast > 1.0)
        return long(double(middle) + (contrast - 1.0) * double(middle) * 0.5);
    if (contrast == 1.0)
        return middle;
    return long(contrast * double(middle));
}

void CColourBalanceDialog::SettingsToDialog()
{
    SetControlValue(kBalanceContrastItem, short(ContrastToSlider(balancer.contrast)));
    SetControlValue(kBalanceBrightnessItem, short(ValueToSlider(balancer.brightness)));
    SetControlValue(kBalanceRedItem, short(ValueToSlider(balancer.redOffset)));
    SetControlValue(kBalanceGreenItem, short(ValueToSlider(balancer.greenOffset)));
    SetControlValue(kBalanceBlueItem, short(ValueToSlider(balancer.blueOffset)));
}

void CColourBalanceDialog::DialogToSettings()
{
    balancer.contrast = SliderToContrast(GetControlValue(kBalanceContrastItem));
    // A new balancer has pivot -1, and no control sets it, so it is given here with the other
    // settings.
    balancer.pivot = kPivot;
    balancer.brightness = SInt32(SliderToValue(GetControlValue(kBalanceBrightnessItem)));
    balancer.redOffset = SInt32(SliderToValue(GetControlValue(kBalanceRedItem)));
    balancer.greenOffset = SInt32(SliderToValue(GetControlValue(kBalanceGreenItem)));
    balancer.blueOffset = SInt32(SliderToValue(GetControlValue(kBalanceBlueItem)));
}

void CColourBalanceDialog::DoCommand(long command)
{
    switch (command) {
    case kOKCommand: {
        // The settings are taken from the sliders before the dialog ends, and ProcessOneLayer then
        // uses them unchanged for each layer.
        DialogToSettings();
        EndDialog(command, true);
        itsWindow->Hide();
        // Capturing this is enough because both calls below finish the work before they return;
        // the director must outlive EndDialog for the same reason.
        auto change = [this](CLayer* layer) { ProcessOneLayer(layer); };
        if (GetControlValue(kBalanceSelectedLayersItem))
            ApplyToSelectedLayers(*itsDocument, kCritBalanceLayers, kBalanceProgressList, change);
        else
            ApplyToTopLayer(*itsDocument, kBalanceTaskName, change);
        break;
    }
    case kCmdBalanceReset:
        Reset();
        break;
    case kCmdWhiteBalance:
        DoWhiteBalance();
        break;
    case kCmdBalanceSlider:
        SettingsChanged();
        break;
    default:
        CQuorvexDLOGDirector::DoCommand(command);
    }
}

void CColourBalanceDialog::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto load = [this](Handle data) { LoadSettingsFromHandle(data); };
    auto save = [this](Handle data) { SaveSettingsToHandle(data); };
    // A true answer means that the settings pane's request has been dealt with, by load or save
    // where needed; other notices go to the base class.
    if (AnswerSettingsSets(settingsPane, provider, reason, info, load, save))
        return;
    CQuorvexDLOGDirector::ProviderChanged(provider, reason, info);
}

void CColourBalanceDialog::SettingsChanged()
{
    UpdatePreview();
    if (settingsPane)
        settingsPane->SavePossibleNotify();
}

void CColourBalanceDialog::Reset()
{
    balancer.brightness = 0;
    balancer.contrast = 1.0;
    balancer.pivot = kPivot;
    balancer.redOffset = balancer.greenOffset = balancer.blueOffset = 0;
    // The sliders are set first, because SettingsChanged reads the settings back from them.
    SettingsToDialog();
    SettingsChanged();
}

void CColourBalanceDialog::DoWhiteBalance()
{
    CLayer* top = CurrentLayerOf(itsDocument);
    MWhiteBalanceTool tool;
    {
        CLayerLocker locker(top, false);
        CGWorld* image = top->GetImage();
        if (!image)
            Failure(memFullErr, 0);
        // The balance is measured on the layer's own image and not on the processed copy, so
        // offsets already set do not influence it.
        tool.CalculateBalance(*image);
    }
    // Brings brightness and contrast up to date from the sliders, as SettingsToDialog writes all
    // five settings back and only the offsets are replaced here.
    DialogToSettings();
    balancer.redOffset = SInt32(MWhiteBalanceTool::OffsetOf(tool.red));
    balancer.greenOffset = SInt32(MWhiteBalanceTool::OffsetOf(tool.green));
    balancer.blueOffset = SInt32(MWhiteBalanceTool::OffsetOf(tool.blue));
    // The offsets pass through slider positions and are read back, so they can shift slightly:
    // with middle 100, 200 goes to position 189 and returns as 202.
    SettingsToDialog();
    SettingsChanged();
}

void CColourBalanceDialog::UpdatePreview()
{
    DialogToSettings();
    CLayer* top = CurrentLayerOf(itsDocument);
    CLayerLocker locker(top, false);
    CGWorld* image = top->GetImage();
    if (!image)
        Failure(memFullErr, 0);
    Rect bounds;
    processed->GetSize(&bounds);
    // Each update starts again from the layer's pixels; adjusting the processed image once more
    // would add the new settings to the old ones.
    processed->CopyIn(image, &bounds, &bounds, srcCopy, nullptr);
    balancer.Adjust(processed.get(), nullptr);
    // Counted after Adjust, so the histograms show the result and not the original.
    CountHistograms();
    if (preview)
        preview->Refresh();
    for (size_t channel = 0; channel < histogramPanes.size(); ++channel) {
        if (histogramPanes[channel])
            histogramPanes[channel]->SetCounts(histograms[channel]);
    }
}

void CColourBalanceDialog::CountHistograms()
{
    // The counts add up over the pixels, so they must start from zero at each update.
    for (auto& histogram : histograms)
        histogram.fill(0);
    CGWLocker lock(processed.get(), false);
    const ImageSize size = SizeOf(*processed);
    for (long y = 0; y < size.height; ++y) {
        const UInt32* pixels = RowOf<UInt32>(*processed, y);
        for (long x = 0; x < size.width; ++x) {
            ++histograms[0][toolbox::Red32(pixels[x])];
            ++histograms[1][toolbox::Green32(pixels[x])];
            ++histograms[2][toolbox::Blue32(pixels[x])];
        }
    }
}

void CColourBalanceDialog::ProcessOneLayer(CLayer* layer)
{
    CLayerLocker locker(layer, true);
    const unsigned long type = layer->GetImageTypeCode();
    // The criteria for selected layers do not rule out other colour depths, so the type is tested
    // per layer. Within ApplyToSelectedLayers a failure here ends the run, and layers already done
    // stay changed.
    if (type != kDirectColour16 && type != kDirectColour32)
        Failure(kErrNotDirectColour, 0);
    balancer.Adjust(layer->GetImage(), nullptr);
}

// Writes 56 bytes: brightness at 0, contrast at 4, the red, green and blue offsets at 12, 16 and
// 20, and zeros from 24 on.
void CColourBalanceDialog::SaveSettingsToHandle(Handle data)
{
    FailIfNull(data);
    DialogToSettings();
    SetHandleSize(data, kSettingsSize);
    FailIfOSErr(MemError());
    // The handle is dereferenced after SetHandleSize, because resizing can move the block.
    unsigned char* at = reinterpret_cast<unsigned char*>(*data);
    std::memset(at, 0, size_t(kSettingsSize));
    toolbox::StoreBE32(at, UInt32(balancer.brightness));
    toolbox::StoreBE64(at + 4, std::bit_cast<UInt64>(balancer.contrast));
    toolbox::StoreBE32(at + 12, UInt32(balancer.redOffset));
    toolbox::StoreBE32(at + 16, UInt32(balancer.greenOffset));
    toolbox::StoreBE32(at + 20, UInt32(balancer.blueOffset));
}

void CColourBalanceDialog::LoadSettingsFromHandle(Handle data)
{
    // A longer record is accepted and its extra bytes are ignored.
    if (!data || GetHandleSize(data) < kSettingsSize)
        Failure(paramErr, 0);
    const unsigned char* at = reinterpret_cast<const unsigned char*>(*data);
    // Contrast is checked before any field is assigned, so a refused record leaves the balancer as
    // it was.
    const double contrast = std::bit_cast<double>(toolbox::LoadBE64(at + 4));
    if (!std::isfinite(contrast) || contrast < 0)
        Failure(paramErr, 0);
    balancer.brightness = toolbox::LoadSignedBE32(at);
    balancer.contrast = contrast;
    balancer.redOffset = toolbox::LoadSignedBE32(at + 12);
    balancer.greenOffset = toolbox::LoadSignedBE32(at + 16);
    balancer.blueOffset = toolbox::LoadSignedBE32(at + 20);
    balancer.pivot = kPivot;
    SettingsToDialog();
    // SettingsChanged is not used here, so loading a set does not tell the settings pane that the
    // user changed something.
    UpdatePreview();
}
