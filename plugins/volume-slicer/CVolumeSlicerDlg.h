#pragma once

// The volume slicer's modal dialog: the user draws a line over an image of the stack (the selected layers of the
// front document) in the line pane, drags a parallel second line to mark how far the slices reach sideways, sets
// the number of slices, the ratio of the z spacing to the xy spacing, the blank colour and where the slices go,
// and watches a preview of one slice. OK cuts the slices, each stretched by the ratio, as new layers of the
// document or of a new one. The settings live in a preference record and in named settings sets.

#include "X2Vector.h"
#include "controls/CQuorvexDLOGDirector.h"
#include "foundation/CPtrArray.h"
#include "foundation/CRect.h"

#include <memory>

class CBenchMainDocument;
class CColourPickerPane;
class CGWorld;
class CGWorldPreviewPane;
class CImageResampleTool;
class CLayer;
class CLayerManager;
class CPane;
class CSliceLayersTask;
class CVolumeSlicerControlPane;
class CVolumeSlicerTool;
class CVolumeSlicerSettings;

// Dialog items.
enum : short {
    kResultPreviewItem = 5,
    kSlicePositionItem = 7,
    kCountFollowsDistanceItem = 9,
    kUserCountItem = 10,
    kSliceCountItem = 11,
    kSpacingRatioItem = 14,
    kThisDocumentItem = 18,
    kNewDocumentItem = 19,
    kLinePaneItem = 20,
    kLayerPopupItem = 21,
    kBlankColourItem = 23,
    kSettingSetsItem = 24,
    kCountArrowsItem = 26
};
// Commands, from the resource base.
enum : long {
    kCountFollowsDistanceCommand = 1,
    kUserCountCommand = 2,
    kRatioUpCommand = 12,
    kRatioDownCommand = 13,
    kNextSliceCommand = 14,
    kPreviousSliceCommand = 15,
    kMoreSlicesCommand = 16,
    kFewerSlicesCommand = 17
};

class CVolumeSlicerDlg : public CQuorvexDLOGDirector {
public:
    CVolumeSlicerDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* document);
    // Keeps the settings in the preferences (a failure to do so is ignored).
    ~CVolumeSlicerDlg() override;
    CVolumeSlicerDlg(const CVolumeSlicerDlg&) = delete;
    CVolumeSlicerDlg& operator=(const CVolumeSlicerDlg&) = delete;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;

    virtual void CommonInit();
    virtual void DoSlice();
    virtual void DoPreviewSlice();
    virtual void SaveSettingsToPrefs();
    virtual void LoadSettingsFromPrefs();
    virtual void SaveSettingsToHandle(Handle data);
    virtual void LoadSettingsFromHandle(Handle data);
    virtual void LocalToDialog();
    virtual void DialogToLocal();
    virtual void CreateGWorldList();
    virtual CLayerManager* GetTargetLM();
    virtual void GetSlicePosition();
    virtual void UpdateSliceUnit();
    virtual short GetNewDocumentWidth();
    virtual short GetNewDocumentHeight();
    virtual short GetNumberOfValidLayers();
    virtual void RedrawSubview(CPane* pane);
    using CQuorvexDLOGDirector::RedrawSubview;

    // The distance between the lines in image pixels.
    double Distance() const;
    // The direction in which the slices move away from the line: toward the second line.
    X2Vector<double> SliceDirection() const;

    CVolumeSlicerControlPane* GetControlPane() const { return itsUserControlPane; }
    CGWorld* GetPreviewImage() const { return previewImage.get(); }
    CBenchMainDocument* GetNewDocument() const { return newDocument; }
    const CPtrArray<CGWorld>& GetImageList() const { return imageList; }
    bool HasMixedTypes() const { return mixedTypes; }
    double GetSliceStep() const { return sliceStep; }
    double GetSpacingRatio() const { return spacingRatio; }
    double GetSlicePositionValue() const { return slicePosition; }
    SInt16 GetSliceCount() const { return sliceCount; }
    bool CountFollowsDistance() const { return countFollowsDistance; }
    bool AddsToThisDocument() const { return addToThisDocument; }
    const RGBColor& GetBlankColour() const { return blankColour; }

private:
    double FieldValue(short item);
    void SetFieldValue(short item, double value);
    // Item 7 and item 11 as whole numbers.
    long WholeField(short item);
    void EnableUserCount(bool on);
    void DeleteImageList();
    void ShowLayer(short place);
    // The stored settings in the pane and the fields, or in the fields alone.
    void ShowSettings(const CVolumeSlicerSettings& settings);
    void TakeSettings(const CVolumeSlicerSettings& settings);
    CVolumeSlicerSettings CurrentSettings();
    CBetterString Text(short index) const;
    void LogNoLayers() const;
    // One slice of DoSlice onto layer.
    void MakeSlice(CLayer* layer, double offset, CVolumeSlicerTool& tool, CImageResampleTool& resampler,
        const CRect& sliceRect, const CRect& stretchedRect);
    // The slices of DoSlice into target, each recorded in undo as it is added.
    void MakeSlices(CLayer* first, CLayerManager* target, CBenchMainDocument* targetDocument, CSliceLayersTask& undo);
    // The undo of the slices added to the target's list, and its handing to the document that holds them.
    std::unique_ptr<CSliceLayersTask> MakeUndoTask(CLayerManager* target) const;
    static void HandOverUndo(std::unique_ptr<CSliceLayersTask> undo, CBenchMainDocument* target);

    CBenchMainDocument* document = nullptr;
    CBenchMainDocument* newDocument = nullptr;
    CLayerManager* theLM = nullptr;
    CPtrArray<CGWorld> imageList;
    CGWorldPreviewPane* itsResultPane = nullptr;
    CVolumeSlicerControlPane* itsUserControlPane = nullptr;
    std::unique_ptr<CGWorld> previewImage;
    CColourPickerPane* itsBlankColour = nullptr;
    bool mixedTypes = false;
    SInt16 validLayers = 0;
    double slicePosition = 1.0;
    double sliceStep = 0.0;
    double spacingRatio = 0.0;
    SInt16 sliceCount = 0;
    bool countFollowsDistance = true;
    bool addToThisDocument = true;
    RGBColor blankColour { 0, 0, 0 };
};
