#pragma once

// The erosion dialog: a binary layer of the front image document, the operation (opening, closing, erosion,
// dilation, dilation keeping objects apart), the passes and the neighbour rule; a preview shows the result, which
// the dialog's own tool computes on its thread whenever a setting changes. OK makes the result as a new layer.

#include "CErosionOperTool.h"

#include "controls/CQuorvexDLOGDirector.h"

#include <memory>
#include <vector>

class CBenchMainDocument;
class CCheckBox;
class CEditText;
class CGWorld;
class CGWorldPreviewPane;
class CLayer;
class CLayerPopupPane;
class CValidatedText;

enum : short {
    kErosionLayerPreviewItem = 3,
    kErosionLayerPopupItem = 4,
    kOpeningItem = 5,
    kFeatureDilationItem = 9,
    kIterationsItem = 10,
    kInvertedCopyItem = 12,
    kMethod0ViewItem = 13,
    kFlagBoxItem = 14,
    kAllNeighboursItem = 15,
    kCountItem = 16,
    kCountViewItem = 17,
    kAlternateBoxItem = 18,
    kAlternateCountItem = 19,
    kAlternateCountViewItem = 20,
    kChosenNeighboursItem = 21,
    kMethod2ViewItem = 22,
    kFirstNeighbourItem = 23,
    kLastNeighbourItem = 30,
    kErosionResultPreviewItem = 33,
    kErosionProgressItem = 34
};
// Step buttons, from the resource base: passes +1 / -1, count +1 / -1, alternate count +1 / -1.
enum : long { kFirstStepCommand = 50, kLastStepCommand = 55 };

class CErosionDlg : public CQuorvexDLOGDirector {
public:
    // document: the image document to work on; null takes the front one.
    CErosionDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* document = nullptr);
    ~CErosionDlg() override;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;

    virtual void SetupDefaultDisplay();
    virtual void RadioButtonSelected(short item);
    virtual void CheckBoxValueChanged(CCheckBox* box);
    virtual void EditTextValueChanged();
    virtual void IncreaseFieldBy(short item, SInt8 step);
    virtual void ActivateNumberOfNeighboursViews(bool on);
    virtual void ActivateAlternateNumberOfNeighboursViews(bool on);
    virtual void ActivateEditTextProperly(CEditText* field, bool on);
    virtual void UpdateDialog();
    virtual void PreviewPaneChanged(CGWorldPreviewPane* pane, long change);
    virtual void DoErosionOperation();
    virtual void ThreadException(SInt16 error);

    const TErosionInfo& GetSettings() const { return settings; }
    CErosionOperTool& GetTool() { return tool; }
    CGWorld* GetPreviewImage() const { return previewImage.get(); }

private:
    template <class Pane> Pane* Item(short item);
    CLayer* Source();
    void EnableItem(short item, bool on);

    TErosionInfo settings;
    SInt32 iterationLimit = kMaxIterations;
    std::unique_ptr<CGWorld> previewImage;
    bool initialised = false;
    bool finalRun = false;
    CErosionOperTool tool;
    std::vector<CGWorldPreviewPane*> synchronising;
    CBenchMainDocument* document = nullptr;
};
