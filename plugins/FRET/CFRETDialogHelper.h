#pragma once

// The FRET settings bound to one document: its selected image layers, taken in sets of three (donor, FRET,
// acceptor in the acquisition order), with per set the layers' roles, a display name and a preview image, and over
// all sets the run that makes numbered FRET layers and the range of the FRET index.

#include "CFRETHelper.h"

#include <memory>
#include <vector>

class CDeepGrayGWorld;
class CStringTable;

class CFRETDialogHelper : public CFRETHelper {
public:
    explicit CFRETDialogHelper(CLayerManager& manager);
    ~CFRETDialogHelper() override = default;
    CFRETDialogHelper(const CFRETDialogHelper&) = delete;
    CFRETDialogHelper& operator=(const CFRETDialogHelper&) = delete;

    // At least three selected image layers, all 8-bit grey or all deep grey of one type.
    virtual bool IsValidSelection() const;
    // The selected image layers in the manager's order; the output range becomes the default limits.
    virtual void MakeInputList();
    // Whole sets of three; one or two layers beyond them are not used.
    virtual UInt32 GetInputSetCount() const;
    // A FRET layer per set, each named with its number, from first on. Layers made before a failure stay.
    virtual void DoSelectedLayersFRET(CTabHandle colours, UInt32 firstNumber);
    // The same with the colour table of the present colour-table index; -108 when there is none.
    virtual void DoSelectedLayersFRET(UInt32 firstNumber);
    // The smallest and largest index over every set's passing pixels.
    virtual void CalculateMinMaxNetFRET(double& minimum, double& maximum);
    // The FRET image of set s (from 1), the caller's; no layer is made.
    virtual std::unique_ptr<CDeepGrayGWorld> MakePreviewImage(UInt32 set);
    // One "first - middle - last" name per set, the caller's.
    virtual std::unique_ptr<CStringTable> GetOutputNames() const;
    // -M .. +M for the maximum threshold M, whatever the method.
    virtual void GetDefaultLimits(TFRETMethod method, double& minimum, double& maximum) const;
    virtual void GetSetLayers(UInt32 set, CLayer** donor, CLayer** acceptor, CLayer** fret) const;
    UInt32 GetMaxThresholdValue() const override;

    using CFRETHelper::CalculateMinMaxNetFRET;
    const std::vector<CLayer*>& GetInputLayers() const { return itsInputLayers; }

private:
    // The first selected image layer below layer (from the top for null).
    CLayer* NextInput(CLayer* layer) const;

    CLayerManager& layerManager;
    std::vector<CLayer*> itsInputLayers;
};
