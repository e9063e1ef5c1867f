/*
 * Holds the FRET settings and turns three input layers into a FRET layer. DoFRET picks the
 * calculator for the method, copies the settings into a CFRETInfo, lets the tool fill a new deep
 * grey layer, then adds a calibration that maps pixels back to index values, a record of the
 * settings and, if asked for, an intensity-modulated layer. SaveState and RestoreState carry the
 * settings through the preferences, limiting what is read to the present ranges. The colour-table
 * functions share one palette tool, created on first use and kept until DisposePaletteTool.
 */
#include "CFRETHelper.h"

#include "CFRETTool.h"
#include "FRETCalculators.h"

#include "shared/analysis/CIMRModulatorTool.h"

#include "foundation/CFloatVariable.h"
#include "foundation/CStringVariable.h"
#include "foundation/CTimeStamp.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "image/CAddedLayers.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CDensityCalibration.h"
#include "image/CDensityCalibrationStep.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/CPalEditHandler.h"
#include "imageops/CGWStats.h"
#include "imageops/CImageAverager.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

extern short gRB;

namespace {

enum : short {
    kUnitsText = 4,
    kOutputNameText = 7,
    kModulatedNameText = 8,
    kAverageNameText = 9,
    kColourTableMenu = 17415,
    kGreyTable = 40,
    kFRETLayerDepth = 128 + 16,
    kLongestLayerName = 127
};

// Colour indices run from 1 to the number of palette files plus this, the bound that SetCLUTIndex,
// GetLUT and RestoreState all use.
constexpr UInt32 kFixedColourItems = 2;

// The palette files of the colour-table menus, for the plug-in's whole life.
std::unique_ptr<CPalEditHandler> sPaletteTool;

CBetterString NameOf(const CLayer& layer)
{
    CBetterString name;
    layer.GetLayerName(name);
    return name;
}

// Used on both output names; a name of 127 characters or fewer is left alone.
void CutName(CBetterString& name)
{
    if (name.length() > kLongestLayerName)
        name.Trunc(kLongestLayerName, 0);
}

SInt64 StampOf(const CLayer& layer)
{
    SInt64 stamp = 0;
    layer.GetTimeStamp()->GetMicroseconds(&stamp);
    return stamp;
}

SInt32 MeanOf(CGWorld& image)
{
    CGWStats stats;
    stats.CalcStats(image, nullptr, false);
    return stats.GetMean();
}

// The %g text of a number, as the formula of a calibration holds it.
CBetterString GeneralNumber(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%g", value);
    return CBetterString(text);
}

} // namespace

// The upper bound depends on the palette files found: with 5 of them the valid indices are 1 to 7.
// Asking for the count creates the palette tool if there is none yet.
void CFRETHelper::SetCLUTIndex(UInt32 index)
{
    QX_ASSERT(index != 0);
    QX_ASSERT(index <= GetPaletteFileCount() + kFixedColourItems);
    settings.clutIndex = index;
}

// The method numbers are also the positions of the names in kFRETMethodNames and are stored in the
// preferences, so renumbering a case would change the meaning of saved settings and put the wrong
// name on layers.
std::unique_ptr<CBaseFRETTool> CFRETHelper::MakeTool() const
{
    switch (settings.method) {
    case 1:
        return std::make_unique<CFRETTool<CNetFRETCalculator>>();
    case 2:
        return std::make_unique<CFRETTool<CFRETNCalculator>>();
    case 3:
        return std::make_unique<CFRETTool<CNfretCalculator>>();
    case 4:
        return std::make_unique<CFRETTool<CnFIdonorCalculator>>();
    default:
        QX_ASSERT(false);
    }
}

CFRETInfo CFRETHelper::MakeInfo() const
{
    CFRETInfo info;
    // Constant A belongs to the acceptor and B to the donor; swapping them would still compile and
    // give wrong corrections.
    info.acceptorBleedthrough = GetBleedthroughA();
    info.donorBleedthrough = GetBleedthroughB();
    info.donorThreshold = GetDonorThreshold();
    info.acceptorThreshold = GetAcceptorThreshold();
    info.fretThreshold = GetFRETThreshold();
    info.minimumOutput = GetMinNetOutput();
    info.maximumOutput = GetMaxNetOutput();
    info.logarithmic = IsLogarithmic();
    return info;
}

CLayer* CFRETHelper::DoFRET(CLayer& donor, CLayer& acceptor, CLayer& fret, CTabHandle colours, CLayerManager& manager)
{
    // These locks last to the end of the function because MakeModulatedLayer reads the three input
    // images without locking them itself.
    CLayerLocker lockDonor(&donor, false), lockAcceptor(&acceptor, false), lockFret(&fret, false);
    const std::unique_ptr<CBaseFRETTool> tool = MakeTool();
    const CFRETInfo info = MakeInfo();
    // Refused before a layer is made, so that a bad range adds nothing to the document.
    if (!FRETOutputRangeUsable(info))
        Failure(paramErr, 0);
    // The name is cut before it is turned into the Pascal string, and the cut version also goes
    // into the modulated layer's name.
    CBetterString outputName = GetOutputLayerName();
    CutName(outputName);
    Str255 pascalName;
    outputName.GetPStr(pascalName);
    // The layers of this run leave the document again when any step fails, so that a failure leaves it as it was.
    CAddedLayers made(manager);
    CLayer* output = made.Add(manager.AddNewLayer(kImageLayer, kFRETLayerDepth, pascalName, false));
    {
        CLayerLocker lockOutput(output, true);
        // The FRET layer is dated at the mean of its inputs: stamps of 10, 20 and 60 microseconds
        // give 30.
        output->GetTimeStamp()->SetMicroseconds((StampOf(donor) + StampOf(acceptor) + StampOf(fret)) / 3);
        auto* image = dynamic_cast<CDeepGrayGWorld*>(output->GetImage());
        FailIfNull(image);
        tool->ApplyTool(info, *donor.GetImage(), *acceptor.GetImage(), *fret.GetImage(), *image);
        AddDensityCalibration(*output);
        AddUserData(*output);
    }
    output->GetImage()->SetColours(colours, true);
    if (GetIMRLayer() > 1)
        MakeModulatedLayer(donor, acceptor, fret, *output, outputName, made);
    // Kept only after the modulated layer is finished, so a failure there takes the FRET layer
    // away as well.
    made.Keep();
    return output;
}

// Colours come from the FRET layer and brightness from the source that the IMR setting selects.
// The cases either set brightness, leaving the modulation and naming to the shared step at the
// end, or do both themselves. The new layer joins the caller's CAddedLayers, so it is removed with
// the others on failure.
void CFRETHelper::MakeModulatedLayer(CLayer& donor, CLayer& acceptor, CLayer& fret, CLayer& output,
    const CBetterString& outputName, CAddedLayers& made) const
{
    CBetterString name(kFRETTexts, kModulatedNameText);
    name.Replace("%1", outputName);
    Str255 placeholder;
    // A temporary name, since the final one includes the brightness source, which is not yet
    // chosen; SetLayerName replaces it at the end.
    CBetterString("FRETTED IMR Layer").GetPStr(placeholder);
    CLayer* layer = made.Add(made.Manager().AddNewLayer(kImageLayer, 32, placeholder, false));
    CLayerLocker lockLayer(layer, true);
    CIMRModulatorTool modulator;
    CGWorld& ratio = *output.GetImage();
    CLayer* brightness = nullptr;
    switch (GetIMRLayer()) {
    case 3:
        brightness = &donor;
        break;
    case 4:
        brightness = &acceptor;
        break;
    case 5:
        brightness = &fret;
        break;
    // The average is a temporary image that lives only in this case, so it is used and named here.
    // Brightness stays null, which skips the shared step below.
    case 7: {
        std::vector<CGWorld*> images { donor.GetImage(), acceptor.GetImage(), fret.GetImage() };
        std::unique_ptr<CGWorld> average(CImageAverager().AverageGWorlds(images));
        FailIfNull(average.get());
        modulator.MakeModulatedGWorld(ratio, *average, *layer->GetImage());
        CBetterString averageName(kFRETTexts, kAverageNameText);
        averageName.Replace("%1", NameOf(donor));
        averageName.Replace("%2", NameOf(acceptor));
        averageName.Replace("%3", NameOf(fret));
        name.Replace("%2", averageName);
        break;
    }
    case 8: {
        const SInt32 acceptorMean = MeanOf(*acceptor.GetImage());
        const SInt32 donorMean = MeanOf(*donor.GetImage());
        const SInt32 fretMean = MeanOf(*fret.GetImage());
        // The brightest input on average wins, and ties go to the donor, then the acceptor. Means
        // of 120, 120 and 90 for donor, acceptor and FRET choose the donor; 80, 100 and 100 choose
        // the acceptor.
        if (donorMean >= acceptorMean && donorMean >= fretMean)
            brightness = &donor;
        else if (acceptorMean >= donorMean && acceptorMean >= fretMean)
            brightness = &acceptor;
        else
            brightness = &fret;
        break;
    }
    default:
        QX_ASSERT(false);
    }
    if (brightness) {
        modulator.MakeModulatedGWorld(ratio, *brightness->GetImage(), *layer->GetImage());
        name.Replace("%2", NameOf(*brightness));
    }
    CutName(name);
    layer->SetLayerName(name);
}

// Analyses one set with the current method and settings, without making a layer.
void CFRETHelper::CalculateMinMaxNetFRET(
    CLayer& donor, CLayer& acceptor, CLayer& fret, double& minimum, double& maximum)
{
    const std::unique_ptr<CBaseFRETTool> tool = MakeTool();
    CLayerLocker lockDonor(&donor, false), lockAcceptor(&acceptor, false), lockFret(&fret, false);
    std::tie(minimum, maximum)
        = tool->PreFlightAnalysis(MakeInfo(), *donor.GetImage(), *acceptor.GetImage(), *fret.GetImage());
}

void CFRETHelper::AddDensityCalibration(CLayer& layer) const
{
    QX_ASSERT(CDensityCalibration::IsIndexLayer(&layer));
    CDensityCalibrationStep step;
    // This has to come before the sample list below, which takes its X ends from the step.
    CDensityCalibration::SetStepLimits(&step, &layer);
    CBetterString units = GetFRETMethodName(GetFRETMethod());
    units += CBetterString(kFRETTexts, kUnitsText);
    step.SetOutputUnits(units);
    step.SetNotes("");
    step.SetRatioCalibration(true);
    if (IsLogarithmic()) {
        // The formula is exp(s * x + m), which gives the minimum at x = 0 and the maximum at x =
        // 65535. For 0.01 to 100, m is -4.60517 and s is 0.000140541, so the middle of the pixel
        // range stands for about 1. Both limits must be above zero for the logarithms to exist.
        const double m = std::log(GetMinNetOutput());
        const double s = (std::log(GetMaxNetOutput()) - m) / 65535.0;
        CBetterString formula("exp( ");
        formula += GeneralNumber(s);
        formula += " * x ";
        formula += "+ ";
        formula += GeneralNumber(m);
        formula += ")";
        step.SetFormulaOn(true);
        step.SetFunctionStr(formula);
    } else {
        // Two points and degree 1 make a straight line from the minimum output at the lowest pixel
        // value to the maximum at the highest.
        step.SetSampleList(
            CDoublePointList { { step.GetMinX(), GetMinNetOutput() }, { step.GetMaxX(), GetMaxNetOutput() } });
        step.SetDegree(1);
        step.SetFormulaOn(false);
    }
    // The Y range follows from the function, so it is worked out once the formula or the samples
    // are set.
    step.CalculateYRange();
    CDensityCalibration* calibration = layer.GetDensityCalibration();
    FailIfNull(calibration);
    calibration->push_back(step);
}

void CFRETHelper::AddUserData(CLayer& layer) const
{
    auto method = std::make_unique<CStringVariable>(
        CBetterString(kFRETUserDataNames, 1), short(1), GetFRETMethodName(GetFRETMethod()));
    // The layer owns the variable once it is attached. Until AttachUserData returns, the
    // unique_ptr still holds it and frees it if the call fails.
    layer.AttachUserData(method.get());
    method.release();
    const double values[] = { GetBleedthroughB(), GetBleedthroughA(), double(GetDonorThreshold()),
        double(GetAcceptorThreshold()), double(GetFRETThreshold()), GetMinNetOutput(), GetMaxNetOutput() };
    // The seven values take names 2 to 8 of the string list, after the method's name 1. The array
    // and that list must keep the same order, or values would be stored under the wrong names.
    for (short n = 0; n < short(std::size(values)); ++n) {
        auto variable
            = std::make_unique<CFloatVariable>(CBetterString(kFRETUserDataNames, short(n + 2)), short(1), values[n]);
        layer.AttachUserData(variable.get());
        variable.release();
    }
}

CBetterString CFRETHelper::GetFRETMethodName(TFRETMethod method) const
{
    return CBetterString(kFRETMethodNames, short(method));
}

CBetterString CFRETHelper::GetOutputLayerName() const
{
    CBetterString name(kFRETTexts, kOutputNameText);
    name.Replace("%1", GetFRETMethodName(GetFRETMethod()));
    return name;
}

void CFRETHelper::SaveState() const
{
    TFRETSettings saved;
    saved.acquisitionOrder = GetAcquisitionOrder();
    saved.bleedthroughA = GetBleedthroughA();
    saved.bleedthroughB = GetBleedthroughB();
    saved.donorThreshold = UInt32(GetDonorThreshold());
    saved.acceptorThreshold = UInt32(GetAcceptorThreshold());
    saved.fretThreshold = UInt32(GetFRETThreshold());
    saved.minNetOutput = GetMinNetOutput();
    saved.maxNetOutput = GetMaxNetOutput();
    saved.method = GetFRETMethod();
    saved.logarithmic = IsLogarithmic();
    saved.imrLayer = GetIMRLayer();
    saved.clutIndex = GetCLUTIndex();
    const auto bytes = EncodeFRETSettings(saved);
    // Without memory for the record the settings are quietly not saved, and an earlier record
    // stays in place.
    Handle data = NewHandle(Size(bytes.size()));
    if (!data)
        return;
    std::memcpy(*data, bytes.data(), bytes.size());
    // The preferences keep the handle once they have it.
    if (UpdateOrAddPrefResource(kFRETRecordType, short(gRB + kFRETSettingsPrefOffset), data, 0) == kPrefFileUnavailable)
        DisposeHandle(data);
}

// GetMaxThresholdValue is virtual, and in the dialog helper it needs a filled input list, so there
// MakeInputList has to run first. That order also lets the saved output range replace the default
// limits which MakeInputList sets.
void CFRETHelper::RestoreState()
{
    Handle saved = GetPrefResource(kFRETRecordType, short(gRB + kFRETSettingsPrefOffset), 0);
    if (!saved)
        return;
    TFRETSettings read;
    // Locked because the decoder works through a plain pointer into the handle, which must not
    // move meanwhile.
    HLock(saved);
    const bool usable = DecodeFRETSettings(reinterpret_cast<const UInt8*>(*saved), size_t(GetHandleSize(saved)), read);
    DisposeHandle(saved);
    // A record that cannot be used leaves the settings as they are.
    if (!usable)
        return;
    // The saved thresholds may come from deeper images. A stored 4000 becomes 255 when the present
    // inputs are 8-bit.
    const UInt32 top = GetMaxThresholdValue();
    SetBleedthroughA(read.bleedthroughA);
    SetBleedthroughB(read.bleedthroughB);
    SetDonorThreshold(SInt32(std::min(read.donorThreshold, top)));
    SetAcceptorThreshold(SInt32(std::min(read.acceptorThreshold, top)));
    SetFRETThreshold(SInt32(std::min(read.fretThreshold, top)));
    SetMinNetOutput(read.minNetOutput);
    SetMaxNetOutput(read.maxNetOutput);
    // Numbers outside the known choices go to the nearest end: a stored method 0 becomes 1 and 9
    // becomes 4.
    SetFRETMethod(std::clamp<UInt32>(read.method, 1, 4));
    SetIMRLayer(std::clamp<UInt32>(read.imrLayer, 1, 8));
    SetLogarithmic(read.logarithmic);
    SetAcquisitionOrder(std::clamp<UInt32>(read.acquisitionOrder, 1, 2));
    // Palette files may have gone since the record was saved. With 5 files a stored index of 12
    // becomes 7, which keeps the assertion in SetCLUTIndex true; a stored 0 leaves the present
    // index alone.
    if (read.clutIndex != 0)
        SetCLUTIndex(std::min(read.clutIndex, GetPaletteFileCount() + kFixedColourItems));
}

// The tool is created before the menu is fetched, so GetPaletteTool has an object to return even
// when the menu cannot be loaded.
void CFRETHelper::InitialisePaletteTool()
{
    sPaletteTool = std::make_unique<CPalEditHandler>();
    MenuRef menu = GetMenu(kColourTableMenu);
    if (!menu)
        return;
    sPaletteTool->MakePEMenu(menu);
    DisposeMenu(menu);
}

void CFRETHelper::DisposePaletteTool()
{
    sPaletteTool.reset();
}

// Creates the tool on demand, so no caller has to initialise it first, and a call after
// DisposePaletteTool builds a new one.
CPalEditHandler& CFRETHelper::GetPaletteTool()
{
    if (!sPaletteTool)
        InitialisePaletteTool();
    return *sPaletteTool;
}

UInt32 CFRETHelper::GetPaletteFileCount()
{
    return UInt32(GetPaletteTool().GetFileCount());
}

// Indices 0 and 1 give the standard grey table; higher ones are looked up through the palette
// tool. The caller disposes the table and must be ready for null.
CTabHandle CFRETHelper::GetLUT(UInt32 fileIndex)
{
    QX_ASSERT(fileIndex <= GetPaletteFileCount() + kFixedColourItems);
    if (fileIndex <= 1)
        return GetCTable(kGreyTable);
    FSSpec file;
    short seed = 0;
    GetPaletteTool().GetPEFile(&file, short(fileIndex), &seed);
    return CPalEditHandler::GetPECTableFromFile(&file, seed);
}

// An index that fits the menu is used as it is. Otherwise the first item with "rainbow" in its
// name is taken, in upper or lower case, and failing that item 1, which is also the answer for a
// null menu.
short CFRETHelper::ChooseColourItem(MenuRef menu, UInt32 index)
{
    const short count = menu ? short(CountMenuItems(menu)) : 0;
    if (index >= 1 && index <= UInt32(count))
        return short(index);
    for (short item = 1; item <= count; ++item) {
        Str255 text;
        GetMenuItemText(menu, item, text);
        // A Pascal string keeps its length in the first byte, so the characters begin at text + 1.
        std::string lower(reinterpret_cast<const char*>(text + 1), text[0]);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (lower.find("rainbow") != std::string::npos)
            return item;
    }
    return 1;
}
