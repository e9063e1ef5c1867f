#pragma once

// One set of FRET settings and the FRET run on one triple of layers (donor, acceptor, FRET) of a document: a new
// 16-bit layer of the FRET index named after the method, with the mean time stamp of its inputs, the settings as
// user data, a density calibration from pixel values back to index values and the chosen colour table, and
// optionally a 32-bit intensity-modulated companion layer. The settings persist in a 'FreT' preference record.

#include "CBaseFRETTool.h"
#include "FRETSettingsRecord.h"

#include "foundation/CBetterString.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Menus.h"

#include <memory>
#include <vector>

class CAddedLayers;
class CLayer;
class CLayerManager;
class CPalEditHandler;

// Methods 1 net FRET, 2 FRET-N, 3 Nfret, 4 donor-normalised FRET.
using TFRETMethod = UInt32;
// 1: every set donor, FRET, acceptor; 2: odd sets so, even sets acceptor, FRET, donor.
using TAcquisitionOrder = UInt32;
// 1 none; brightness from 3 the donor, 4 the acceptor, 5 the FRET layer, 7 their average, 8 the brightest of them.
using TIMRModLayerOption = UInt32;

enum : short {
    kFRETTexts = 17400, // 4 units suffix, 7 output name "%1", 8 IMR name "%1" "%2", 9 average "%1" "%2" "%3"
    kFRETMethodNames = 17402, // 1-4
    kFRETUserDataNames = 17403, // 1-8
    kFRETSettingsPrefOffset = 2
};

class CFRETHelper {
public:
    CFRETHelper() = default;
    virtual ~CFRETHelper() = default;

    virtual void SetFRETMethod(TFRETMethod method) { settings.method = method; }
    virtual TFRETMethod GetFRETMethod() const { return settings.method; }
    virtual void SetAcquisitionOrder(TAcquisitionOrder order) { settings.acquisitionOrder = order; }
    virtual TAcquisitionOrder GetAcquisitionOrder() const { return settings.acquisitionOrder; }
    virtual void SetBleedthroughA(double value) { settings.bleedthroughA = value; }
    virtual void SetBleedthroughB(double value) { settings.bleedthroughB = value; }
    virtual double GetBleedthroughA() const { return settings.bleedthroughA; }
    virtual double GetBleedthroughB() const { return settings.bleedthroughB; }
    virtual void SetDonorThreshold(SInt32 value) { settings.donorThreshold = UInt32(value); }
    virtual void SetAcceptorThreshold(SInt32 value) { settings.acceptorThreshold = UInt32(value); }
    virtual void SetFRETThreshold(SInt32 value) { settings.fretThreshold = UInt32(value); }
    virtual SInt32 GetDonorThreshold() const { return SInt32(settings.donorThreshold); }
    virtual SInt32 GetAcceptorThreshold() const { return SInt32(settings.acceptorThreshold); }
    virtual SInt32 GetFRETThreshold() const { return SInt32(settings.fretThreshold); }
    virtual void SetMinNetOutput(double value) { settings.minNetOutput = value; }
    virtual void SetMaxNetOutput(double value) { settings.maxNetOutput = value; }
    virtual double GetMinNetOutput() const { return settings.minNetOutput; }
    virtual double GetMaxNetOutput() const { return settings.maxNetOutput; }
    virtual void SetLogarithmic(bool on) { settings.logarithmic = on; }
    virtual bool IsLogarithmic() const { return settings.logarithmic; }
    virtual void SetIMRLayer(TIMRModLayerOption option) { settings.imrLayer = option; }
    virtual TIMRModLayerOption GetIMRLayer() const { return settings.imrLayer; }
    virtual void SetCLUTIndex(UInt32 index);
    virtual UInt32 GetCLUTIndex() const { return settings.clutIndex; }

    // The new FRET layer, owned by the manager; -108 when a layer cannot be made, -50 for a logarithmic output
    // from 0 or below. A failure takes the layers of the run out again: the document is left as it was.
    virtual CLayer* DoFRET(CLayer& donor, CLayer& acceptor, CLayer& fret, CTabHandle colours, CLayerManager& manager);
    // The smallest and largest index value of the pixels that pass the thresholds.
    virtual void CalculateMinMaxNetFRET(
        CLayer& donor, CLayer& acceptor, CLayer& fret, double& minimum, double& maximum);
    virtual void AddDensityCalibration(CLayer& layer) const;
    virtual void AddUserData(CLayer& layer) const;
    virtual CBetterString GetFRETMethodName(TFRETMethod method) const;
    virtual void SaveState() const;
    virtual void RestoreState();
    virtual CBetterString GetOutputLayerName() const;
    virtual UInt32 GetMaxThresholdValue() const { return 65535; }
    // A new tool for the method, the caller's; null for a method that is not 1-4 (an assertion failure).
    virtual std::unique_ptr<CBaseFRETTool> MakeTool() const;

    // The tools' record of the present settings.
    CFRETInfo MakeInfo() const;
    // The palette files listed in colour-table menus after their two fixed items; made once when the plug-in
    // loads (MENU 17415 holds the fixed items), dropped when it unloads.
    static void InitialisePaletteTool();
    static void DisposePaletteTool();
    static CPalEditHandler& GetPaletteTool();
    static UInt32 GetPaletteFileCount();
    // A new colour table, the caller's: 0 and 1 the grey table, 2 and up the palette file of that menu item.
    static CTabHandle GetLUT(UInt32 fileIndex);
    // The colour-table menu's item for an index: the index itself when the menu has it, otherwise the first item
    // whose text holds "Rainbow" in any case, otherwise item 1.
    static short ChooseColourItem(MenuRef menu, UInt32 index);

private:
    void MakeModulatedLayer(CLayer& donor, CLayer& acceptor, CLayer& fret, CLayer& output,
        const CBetterString& outputName, CAddedLayers& made) const;

    TFRETSettings settings;
};
