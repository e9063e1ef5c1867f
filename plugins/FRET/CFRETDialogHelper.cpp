/*
 * Binds the FRET settings to the selected image layers of one document. MakeInputList walks the
 * layer manager and keeps what it finds in a flat list, which the set, threshold, name, preview
 * and run methods then read, so it has to come before them. Sets are numbered from 1 and cut from
 * that list three at a time; GetSetLayers turns the positions into donor, FRET and acceptor. The
 * settings and the pixel work belong to the base class, while the code here loops over the sets,
 * shows progress and combines the results. The list holds plain pointers and owns no layer.
 */
#include "CFRETDialogHelper.h"

#include "controls/CProgress.h"
#include "foundation/CStringTable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <string>

namespace {

enum : short { kProgressTitle = 10, kRunMessage = 11, kRangeMessage = 12 };
constexpr short kProgressFlags = 1;
constexpr short kProgressDelay = 180;
constexpr short kProgressLaterDelay = 100;
constexpr unsigned long kSelectedImageLayers = kCritSelectedOnly | 1UL;

// Type codes below 5 and from 6 to 8 are refused. Only the first layer is put to this test,
// because IsValidSelection makes the others match its code exactly.
bool IsFRETImageType(unsigned long type)
{
    return type == 5 || type >= 9;
}

// A progress window over the sets that shows only when the work lasts.
std::unique_ptr<CProgress> OpenProgress(UInt32 sets, short message)
{
    auto progress = std::make_unique<CProgress>(long(sets), kFRETTexts, kProgressTitle, kProgressFlags, kProgressDelay);
    progress->SetIndMessage(kFRETTexts, message);
    progress->SetDelay(kProgressLaterDelay);
    return progress;
}

} // namespace

CFRETDialogHelper::CFRETDialogHelper(CLayerManager& manager)
    : layerManager(manager)
{
}

// GetLayerBelow starts beneath the layer it is given, so the top layer is tested here on its own;
// otherwise a selected top layer would be passed over. Null comes back for a document without
// layers and at the end of the walk, which ends the callers' loops.
CLayer* CFRETDialogHelper::NextInput(CLayer* layer) const
{
    if (!layer) {
        CLayer* first = layerManager.GetFirstLayer();
        if (!first || layerManager.LayerMatches(first, kSelectedImageLayers))
            return first;
        layer = first;
    }
    return layerManager.GetLayerBelow(layer, kSelectedImageLayers);
}

bool CFRETDialogHelper::IsValidSelection() const
{
    // A quick refusal; the walk below counts again because it visits only the layers that meet
    // kSelectedImageLayers.
    if (layerManager.CountSelections() < 3)
        return false;
    CLayer* layer = NextInput(nullptr);
    if (!layer || !IsFRETImageType(layer->GetImageTypeCode()))
        return false;
    const unsigned long type = layer->GetImageTypeCode();
    int qualified = 0;
    for (; layer; layer = NextInput(layer)) {
        if (layer->GetImageTypeCode() != type)
            return false;
        ++qualified;
    }
    return qualified >= 3;
}

void CFRETDialogHelper::MakeInputList()
{
    QX_ASSERT(IsValidSelection());
    QX_ASSERT(layerManager.GetFirstLayer());
    itsInputLayers.clear();
    for (CLayer* layer = NextInput(nullptr); layer; layer = NextInput(layer))
        itsInputLayers.push_back(layer);
    // The list must be filled by now: the default limits come from GetMaxThresholdValue, which
    // reads the first input layer and asserts that there is one.
    double minimum = 0, maximum = 0;
    GetDefaultLimits(GetFRETMethod(), minimum, maximum);
    SetMinNetOutput(minimum);
    SetMaxNetOutput(maximum);
}

UInt32 CFRETDialogHelper::GetInputSetCount() const
{
    return UInt32(itsInputLayers.size() / 3);
}

void CFRETDialogHelper::GetSetLayers(UInt32 set, CLayer** donor, CLayer** acceptor, CLayer** fret) const
{
    QX_ASSERT(itsInputLayers.size());
    QX_ASSERT(set != 0);
    QX_ASSERT(set <= GetInputSetCount());
    CLayer* first = itsInputLayers[3 * (set - 1)];
    CLayer* middle = itsInputLayers[3 * (set - 1) + 1];
    CLayer* last = itsInputLayers[3 * (set - 1) + 2];
    const TAcquisitionOrder order = GetAcquisitionOrder();
    QX_ASSERT(order == 1 || order == 2);
    // With order 2 every second set was taken backwards. Set 2 holds list entries 3, 4 and 5:
    // under order 2 its donor is entry 5 and its acceptor entry 3, while under order 1 they are 3
    // and 5. The FRET layer is the middle one either way.
    const bool reversed = order == 2 && set % 2 == 0;
    *donor = reversed ? last : first;
    *fret = middle;
    *acceptor = reversed ? first : last;
}

UInt32 CFRETDialogHelper::GetMaxThresholdValue() const
{
    QX_ASSERT(itsInputLayers.size());
    CLayer* first = itsInputLayers.front();
    CLayerLocker lock(first, false);
    if (first->IsDeepGreyscaleLayer()) {
        auto* deep = dynamic_cast<CDeepGrayGWorld*>(first->GetImage());
        QX_ASSERT(deep);
        // The largest value the depth can hold: 12 bits give 4095, and 8 bits in the branch below
        // give 255. Only the first input layer is measured, and it stands for the whole list.
        return (UInt32(1) << deep->GetBitsDepth()) - 1;
    }
    return UInt32((1UL << first->GetLayerDepth()) - 1);
}

void CFRETDialogHelper::GetDefaultLimits(TFRETMethod, double& minimum, double& maximum) const
{
    const double top = double(GetMaxThresholdValue());
    minimum = -top;
    maximum = top;
    QX_ASSERT(minimum < maximum);
}

std::unique_ptr<CStringTable> CFRETDialogHelper::GetOutputNames() const
{
    auto names = std::make_unique<CStringTable>();
    auto nameOf = [](CLayer* layer) {
        CBetterString name;
        layer->GetLayerName(name);
        return name;
    };
    // The names follow the list order, not the roles, so a set whose donor and acceptor are
    // swapped still reads first, middle, last.
    for (UInt32 set = 1; set <= GetInputSetCount(); ++set) {
        auto name = std::make_unique<CBetterString>("%1 - %2 - %3");
        for (UInt32 n = 0; n < 3; ++n)
            name->Replace(("%" + std::to_string(n + 1)).c_str(), nameOf(itsInputLayers[3 * (set - 1) + n]));
        names->Add(name.release());
    }
    return names;
}

std::unique_ptr<CDeepGrayGWorld> CFRETDialogHelper::MakePreviewImage(UInt32 set)
{
    QX_ASSERT(itsInputLayers.size());
    const std::unique_ptr<CBaseFRETTool> tool = MakeTool();
    const CFRETInfo info = MakeInfo();
    CLayer *donor = nullptr, *acceptor = nullptr, *fret = nullptr;
    GetSetLayers(set, &donor, &acceptor, &fret);
    // The locks last until the tool has read all three images. The result takes its size from the
    // donor.
    CLayerLocker lockDonor(donor, false), lockAcceptor(acceptor, false), lockFret(fret, false);
    Rect bounds;
    donor->GetImage()->GetSize(&bounds);
    auto image = std::make_unique<CDeepGrayGWorld>(&bounds, short(16), nullptr, 0);
    tool->ApplyTool(info, *donor->GetImage(), *acceptor->GetImage(), *fret->GetImage(), *image);
    return image;
}

void CFRETDialogHelper::DoSelectedLayersFRET(CTabHandle colours, UInt32 firstNumber)
{
    QX_ASSERT(itsInputLayers.size());
    const UInt32 sets = GetInputSetCount();
    const std::unique_ptr<CProgress> progress = OpenProgress(sets, kRunMessage);
    // The inputs come from the list made earlier, so the FRET layers added during the loop cannot
    // become inputs themselves.
    for (UInt32 set = 1; set <= sets; ++set) {
        CLayer *donor = nullptr, *acceptor = nullptr, *fret = nullptr;
        GetSetLayers(set, &donor, &acceptor, &fret);
        CLayer* output = DoFRET(*donor, *acceptor, *fret, colours, layerManager);
        FailIfNull(output);
        CLayerLocker lock(output, false);
        CBetterString name;
        output->GetLayerName(name);
        name += " ";
        // Sets count from 1, hence the minus one: with firstNumber 4, sets 1, 2 and 3 are numbered
        // 4, 5 and 6.
        name += std::to_string(firstNumber + set - 1).c_str();
        output->SetLayerName(name);
        progress->Update(long(set));
    }
}

void CFRETDialogHelper::DoSelectedLayersFRET(UInt32 firstNumber)
{
    CTabHandle colours = GetLUT(GetCLUTIndex());
    if (!colours)
        Failure(memFullErr, 0);
    // One table serves all the sets, so it is disposed only when the run ends, whether it finishes
    // or fails.
    ScopeGuard release([&] { DisposeCTable(colours); });
    DoSelectedLayersFRET(colours, firstNumber);
}

void CFRETDialogHelper::CalculateMinMaxNetFRET(double& minimum, double& maximum)
{
    QX_ASSERT(itsInputLayers.size());
    // The limits start inverted so that the first set can replace both. With no complete set they
    // are returned that way, the minimum above the maximum.
    minimum = 65535;
    maximum = -65535;
    const UInt32 sets = GetInputSetCount();
    const std::unique_ptr<CProgress> progress = OpenProgress(sets, kRangeMessage);
    for (UInt32 set = 1; set <= sets; ++set) {
        CLayer *donor = nullptr, *acceptor = nullptr, *fret = nullptr;
        GetSetLayers(set, &donor, &acceptor, &fret);
        double low = 0, high = 0;
        CFRETHelper::CalculateMinMaxNetFRET(*donor, *acceptor, *fret, low, high);
        minimum = std::min(minimum, low);
        maximum = std::max(maximum, high);
        progress->Update(long(set));
    }
}
