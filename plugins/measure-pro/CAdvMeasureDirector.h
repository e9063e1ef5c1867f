#pragma once

// The measurement director every image document gets: besides recording the tools it measures the objects of
// binary layers (each connected set of pixels one area measure), the objects of a binary mask on other layers,
// and the whole set field of a binary layer, directly or through a mask, into the area table.

#include "CMeasureDirector.h"

#include <memory>
#include <vector>

namespace toolbox {
class OwnedRegion;
}

class CLayer;
class CROIStats;

// What object measuring computes for every area measure (the private preferences' measure options).
enum : UInt32 {
    kMeasurePerimeter = 0x01,
    kMeasureStatistics = 0x02,
    kExcludeBlackAndWhite = 0x04,
    kExcludeWhite = 0x08,
    kExcludeBlack = 0x10,
    kNoCentreOfGravity = 0x20
};
// The object measuring flags of the private preferences.
enum : UInt16 { kObjectsFromMask = 1, kAllSelectedLayers = 2 };
// Commands of the window's menu, counted from the resource base.
enum : short {
    kCustomColumnsCommand = 50,
    kMeasureObjectsCommand = 51,
    kMeasureAgainCommand = 52,
    kHideShowColumnsCommand = 53,
    kMeasureOptionsCommand = 54,
    kExcludeWhiteCommand = 55,
    kExcludeBlackCommand = 56,
    kMeasureFieldCommand = 57
};

class CAdvMeasureDirector : public CMeasureDirector {
public:
    using CMeasureDirector::CMeasureDirector;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;
    void UpdateMenus() override;
    // The area tools' measure: as object measuring makes them, with no smallest area, on the top layer.
    CROIMeasure* AddROIMeasure(const AreaMeasureRecord* record) override;
    // A measure of the record on the layer (the top layer when none), with what the measure options ask
    // computed; null for a record of no width or height and for an area below minArea (NaN is never below).
    virtual CROIMeasure* AddROIMeasure(const AreaMeasureRecord* record, double minArea, CLayer* layer);

    virtual void DoMeasureAgain();
    virtual void DoMeasureObjects();
    virtual void DoMeasureField();
    virtual void DoMeasureObjectsAgain();
    virtual void DoMeasureFieldAgain();
    // Every object of the top layer, or of each selected binary layer: the number of measures made.
    virtual long MeasureObjects(unsigned char allSelected, long finderFlags, double minArea);
    // Every object of the mask measured on the top layer or on each selected layer: the number of objects found.
    virtual long MeasureMaskObjects(CLayer* mask, unsigned char allSelected, long finderFlags, double minArea);
    // All set pixels of the top layer, or of each selected binary layer, as one measure: the number made.
    virtual long MeasureField(bool allSelected);
    // All set pixels of the mask as one measure on the top layer or on each selected layer: the number made.
    virtual long MeasureFieldUsingMask(CLayer* mask, bool allSelected);
    virtual Boolean IsMeasurePossible(bool useMask, bool allSelected, long maskLayerID);
    virtual void DoCustomMeasures();
    virtual void DoHideShowColumns();
    virtual void DoPerfOptions();

    // What measuring again repeats: the field (true) or the objects.
    static Boolean GetMeasureAgainField();
    static void SetMeasureAgainField(bool field);
    // How the field is measured, as the user last chose.
    static TFieldMeasureSettings GetFieldSettings();
    static void SetFieldSettings(const TFieldMeasureSettings& settings);

private:
    CLayer* TopLayer() const;
    Boolean HasBinaryLayer() const;
    // The layers measured: from the top, those matching the criteria, or the top layer alone.
    std::vector<CLayer*> LayersToMeasure(bool allSelected, unsigned long criteria) const;
    // A record of an object region: its bounds, any shape, its calibrated width and height.
    AreaMeasureRecord RecordOf(RgnHandle region) const;
    void AppendArea(CROIMeasure* measure);
    // The measure of a mask's region record on a layer; its perimeter is worked out once, on the first layer
    // measured, and kept in the record. Given the record's region (owned), the measure takes it over instead of
    // copying it.
    std::unique_ptr<CROIMeasure> MaskMeasure(AreaMeasureRecord& stored, CROIStats& stats, CLayer* layer, UInt32 options,
        Boolean diagonal, toolbox::OwnedRegion* handOver = nullptr);
    // AddROIMeasure with the preferences read once by the caller.
    // The settings dialog of that id (from the resource base), run modally: true after OK.
    template <class Dialog> Boolean RunSettingsDialog(short dialog);
    CROIMeasure* MakeArea(
        const AreaMeasureRecord* record, double minArea, CLayer* layer, UInt32 options, Boolean diagonal);
};
