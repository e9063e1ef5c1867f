#include "imageops/CColourBalanceDialog.h"

#include "documents/CBenchMainDocument.h"
#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "imageops/DialogImagePreview.h"
#include "imageops/ImagePixels.h"
#include "imageops/MWhiteBalanceTool.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Controls.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

using namespace imageops;

namespace {

constexpr short kDitherCopy = 64;
constexpr SInt32 kPivot = 128;
constexpr double kSquareScale = 255.0;
constexpr long kLargestLevel = 255;
// Selected, unlocked layers of every type but marker colour and live video.
constexpr unsigned long kCritBalanceLayers = 0xA00037FD;
constexpr short kDirectColour16 = 7;
constexpr short kDirectColour32 = 8;
// Brightness, contrast, three offsets, eight spare words.
constexpr Size kSettingsSize = 4 + 8 + 3 * 4 + 8 * 4;

struct ItemCommand {
    short item;
    long command;
};
constexpr ItemCommand kItemCommands[]
    = { { kBalanceResetItem, kCmdBalanceReset }, { kBalanceWhiteItem, kCmdWhiteBalance } };
constexpr short kSliders[]
    = { kBalanceContrastItem, kBalanceBrightnessItem, kBalanceRedItem, kBalanceGreenItem, kBalanceBlueItem };

long SignedSquare(double x)
{
    const long value = std::lround(x * x / kSquareScale);
    return x < 0 ? -value : value;
}

} // namespace

CColourBalanceDialog* CColourBalanceDialog::cShown = nullptr;

CColourBalanceDialog::CColourBalanceDialog(CBenchMainDocument* document, short dialogID)
    : CImageLayersDialog(document, dialogID, kBalanceTopLayerItem, kBalanceSelectedLayersItem)
{
    CLayer* top = TopLayer();
    {
        CLayerLocker locker(top, false);
        if (!top->GetImage())
            Failure(memFullErr, 0);
    }
    balancer.pivot = kPivot;
    Handle handle = nullptr;
    GetDialogItem(itsDialog, kBalanceBrightnessItem, nullptr, &handle, nullptr);
    sliderRange = handle ? GetControlMaximum(ControlRef(handle)) : 0;
    middle = sliderRange / 2;
    if (middle <= 0)
        Failure(paramErr, 0);
    SetupScope(layerManager->CountLayers(kCritBalanceLayers));
    cShown = this;
    InstallUserItem(itsDialog, kBalancePreviewItem, DrawPreview);
    for (short item : { kBalanceRedHistogramItem, kBalanceGreenHistogramItem, kBalanceBlueHistogramItem })
        InstallUserItem(itsDialog, item, DrawHistogram);
    SettingsToDialog();
    UpdatePreview();
}

CColourBalanceDialog::~CColourBalanceDialog()
{
    if (cShown == this)
        cShown = nullptr;
}

long CColourBalanceDialog::SliderToValue(long slider) const
{
    return SignedSquare(double(slider - middle) * kSquareScale / double(middle));
}

long CColourBalanceDialog::ValueToSlider(long value) const
{
    const double x = std::copysign(std::sqrt(kSquareScale * double(std::labs(value))), double(value));
    return std::lround(double(middle) + x * double(middle) / kSquareScale);
}

double CColourBalanceDialog::SliderToContrast(long slider) const
{
    if (slider > middle)
        return 2.0 * double(slider - middle) / double(middle) + 1.0;
    if (slider == middle)
        return 1.0;
    return double(slider) / double(middle);
}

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
    balancer.pivot = kPivot;
    balancer.brightness = SInt32(SliderToValue(GetControlValue(kBalanceBrightnessItem)));
    balancer.redOffset = SInt32(SliderToValue(GetControlValue(kBalanceRedItem)));
    balancer.greenOffset = SInt32(SliderToValue(GetControlValue(kBalanceGreenItem)));
    balancer.blueOffset = SInt32(SliderToValue(GetControlValue(kBalanceBlueItem)));
}

void CColourBalanceDialog::DoItemHit(short item)
{
    for (const ItemCommand& entry : kItemCommands) {
        if (entry.item == item) {
            DoCommand(entry.command);
            return;
        }
    }
    CImageLayersDialog::DoItemHit(item);
    if (item == kBalancePreviewModeItem || std::ranges::find(kSliders, item) != std::end(kSliders))
        UpdatePreview();
}

void CColourBalanceDialog::DoCommand(long command)
{
    switch (command) {
    case kOKCommand: {
        DialogToSettings();
        EndDialog(command, true);
        HideWindow(GetDialogWindow(itsDialog));
        Apply([this](CLayer* layer) { ProcessOneLayer(layer); }, kBalanceTaskName, kCritBalanceLayers,
            kBalanceProgressList);
        break;
    }
    case kCmdBalanceReset:
        Reset();
        break;
    case kCmdWhiteBalance:
        DoWhiteBalance();
        break;
    default:
        CImageLayersDialog::DoCommand(command);
    }
}

void CColourBalanceDialog::Reset()
{
    balancer.brightness = 0;
    balancer.contrast = 1.0;
    balancer.pivot = kPivot;
    balancer.redOffset = balancer.greenOffset = balancer.blueOffset = 0;
    SettingsToDialog();
    UpdatePreview();
}

void CColourBalanceDialog::DoWhiteBalance()
{
    CLayer* top = TopLayer();
    MWhiteBalanceTool tool;
    {
        CLayerLocker locker(top, false);
        CGWorld* image = top->GetImage();
        if (!image)
            Failure(memFullErr, 0);
        tool.CalculateBalance(*image);
    }
    DialogToSettings();
    balancer.redOffset = SInt32(MWhiteBalanceTool::OffsetOf(tool.red));
    balancer.greenOffset = SInt32(MWhiteBalanceTool::OffsetOf(tool.green));
    balancer.blueOffset = SInt32(MWhiteBalanceTool::OffsetOf(tool.blue));
    SettingsToDialog();
    UpdatePreview();
}

void CColourBalanceDialog::UpdatePreview()
{
    DialogToSettings();
    CLayer* top = TopLayer();
    CLayerLocker locker(top, false);
    CGWorld* image = top->GetImage();
    if (!image)
        Failure(memFullErr, 0);
    Rect bounds;
    image->GetSize(&bounds);
    const short mode = GetControlValue(kBalancePreviewModeItem);
    const PreviewPlacement placement = PlacePreview(bounds, ItemBox(itsDialog, kBalancePreviewItem), mode);
    Rect copyBounds { 0, 0, SInt16(placement.to.bottom - placement.to.top),
        SInt16(placement.to.right - placement.to.left) };
    auto copy = std::make_unique<CGWorld>(&copyBounds, 32, nullptr, 0);
    const bool scaled = copyBounds.right != placement.from.right - placement.from.left;
    copy->CopyIn(image, &placement.from, &copyBounds, scaled ? kDitherCopy : short(srcCopy), nullptr);
    balancer.Adjust(copy.get(), nullptr);
    processed = std::move(copy);
    processedTo = placement.to;
    CountHistograms();
    for (short item :
        { kBalancePreviewItem, kBalanceRedHistogramItem, kBalanceGreenHistogramItem, kBalanceBlueHistogramItem })
        RedrawSubview(item);
}

void CColourBalanceDialog::CountHistograms()
{
    for (auto& histogram : histograms)
        histogram.fill(0);
    CGWLocker lock(processed.get(), false);
    const ImageSize size = SizeOf(*processed);
    for (long y = 0; y < size.height; ++y) {
        const UInt32* pixels = RowOf<UInt32>(*processed, y);
        for (long x = 0; x < size.width; ++x) {
            ++histograms[0][(pixels[x] >> 16) & 0xFF];
            ++histograms[1][(pixels[x] >> 8) & 0xFF];
            ++histograms[2][pixels[x] & 0xFF];
        }
    }
}

void CColourBalanceDialog::ProcessOneLayer(CLayer* layer)
{
    CLayerLocker locker(layer, true);
    const unsigned long type = layer->GetImageTypeCode();
    if (type != kDirectColour16 && type != kDirectColour32)
        Failure(kErrNotDirectColour, 0);
    balancer.Adjust(layer->GetImage(), nullptr);
}

void CColourBalanceDialog::SaveSettingsToHandle(Handle data)
{
    FailIfNull(data);
    DialogToSettings();
    SetHandleSize(data, kSettingsSize);
    FailIfOSErr(MemError());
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
    if (!data || GetHandleSize(data) < kSettingsSize)
        Failure(paramErr, 0);
    const unsigned char* at = reinterpret_cast<const unsigned char*>(*data);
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
    UpdatePreview();
}

void CColourBalanceDialog::DrawPreview(DialogRef dialog, DialogItemIndex item)
{
    const bool ours = cShown && cShown->itsDialog == dialog && cShown->processed;
    PreviewPlacement placement {};
    if (ours) {
        cShown->processed->GetSize(&placement.from);
        placement.to = cShown->processedTo;
    }
    DrawPreviewItem(dialog, item, ours ? cShown->processed.get() : nullptr, placement);
}

void CColourBalanceDialog::DrawHistogram(DialogRef dialog, DialogItemIndex item)
{
    Rect box = ItemBox(dialog, item);
    EraseRect(&box);
    FrameRect(&box);
    if (!cShown || cShown->itsDialog != dialog)
        return;
    const int channel = item == kBalanceRedHistogramItem ? 0 : item == kBalanceGreenHistogramItem ? 1 : 2;
    const auto& counts = cShown->histograms[size_t(channel)];
    const long most = std::max(1L, *std::ranges::max_element(counts));
    static const RGBColor kChannelColours[] = { { 0xFFFF, 0, 0 }, { 0, 0xC000, 0 }, { 0, 0, 0xFFFF } };
    RGBForeColor(&kChannelColours[channel]);
    const int width = box.right - box.left - 2, height = box.bottom - box.top - 2;
    for (int x = 0; x < width; ++x) {
        // The tallest of the values the column covers, so that a narrow peak is never lost between columns.
        const auto first = counts.begin() + x * 256 / width;
        const auto last = std::max(first + 1, counts.begin() + (x + 1) * 256 / width);
        const long count = *std::max_element(first, last);
        const int bar = int(count * height / most);
        if (bar > 0) {
            MoveTo(SInt16(box.left + 1 + x), SInt16(box.bottom - 2));
            LineTo(SInt16(box.left + 1 + x), SInt16(box.bottom - 1 - bar));
        }
    }
    ForeColor(blackColor);
}
