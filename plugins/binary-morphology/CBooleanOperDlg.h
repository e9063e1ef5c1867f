#pragma once

// The Boolean operations dialog: a left-hand layer (any layer of the front image document), a right-hand binary
// layer and an operator; three previews show the two layers and the result, which the dialog's own tool computes
// on its thread whenever a choice changes. OK makes the result as a new layer through the module.

#include "CBooleanOperTool.h"

#include "controls/CQuorvexDLOGDirector.h"

#include <memory>

class CBenchMainDocument;
class CBetterPopupPane;
class CGWorld;
class CGWorldPreviewPane;
class CLayer;
class CLayerPopupPane;
class CLayerPreviewPane;
class CProgressBarPane;

enum : short {
    kBooleanLhsPreviewItem = 3,
    kBooleanRhsPreviewItem = 4,
    kBooleanResultPreviewItem = 5,
    kBooleanLhsPopupItem = 6,
    kBooleanRhsPopupItem = 7,
    kBooleanOperatorItem = 8,
    kBooleanProgressItem = 9
};

class CBooleanOperDlg : public CQuorvexDLOGDirector {
public:
    // document: the image document to work on; null takes the front one.
    CBooleanOperDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* document = nullptr);
    ~CBooleanOperDlg() override;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;

    virtual void SelectedLayerChanged();
    virtual void EnableOperationsBasedOnLhsLayerType();
    virtual void UpdateDialog();
    virtual void PreviewPaneChanged(CGWorldPreviewPane* pane, long change);
    virtual void DoLogicalOperation();
    virtual void ThreadException(SInt16 error);

    TBooleanInfo GetOperation() const { return operation; }
    CBooleanOperTool& GetTool() { return tool; }
    CGWorld* GetPreviewImage() const { return previewImage.get(); }

private:
    template <class Pane> Pane* Item(short item);
    CLayer* Lhs();
    CLayer* Rhs();

    TBooleanInfo operation = kBooleanAND;
    CLayerPopupPane* rhsPopup = nullptr;
    CLayerPopupPane* lhsPopup = nullptr;
    CGWorldPreviewPane* resultPreview = nullptr;
    std::unique_ptr<CGWorld> previewImage;
    bool initialised = false;
    bool finalRun = false;
    CBooleanOperTool tool;
    CBenchMainDocument* document = nullptr;
};
