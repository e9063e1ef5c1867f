#pragma once

// The kernel filter's dialog: the user edits a kernel cell by cell in the grid, grows or shrinks it by two rows
// or columns, normalises it, picks a built-in or saved kernel, watches its effect on a preview of the current
// layer, and filters the current layer (with undo) or the selected layers, inside the selection when asked.

#include "CBetterKernelFilter.h"
#include "CFiltersDlgDirector.h"

class CBetterSettingSaverUI;
class CColourTextPane;
class CKernelFilterTable;

class CKernelFiltersDlg : public CFiltersDlgDirector {
public:
    enum : short {
        kCellLabelItem = 4,
        kScrollItem = 9,
        kTableItem = 10,
        kSettingsItem = 12,
        kPreviewPaneItem = 14,
        kSwitcherItem = 15,
        kColumnsItem = 18,
        kRowsItem = 19
    };
    enum : short { kOKCommand = 100, kCancelCommand = 101 };
    enum : UInt32 { kNoPreviewDue = 0xFFFFFFFF };

    CKernelFiltersDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* document);
    ~CKernelFiltersDlg() override;

    void DoCommand(long command) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void Dawdle(SInt32* maxSleep) override;

    void ChangeSize(long rows, long columns);
    void UpdateSizeBoxes();
    void UpdateCurrentCellLbl();
    // Filters a fresh copy of the layer into the preview at once.
    void UpdatePreview();
    void RequestPreviewUpdate(UInt32 ticks);

    CBetterKernelFilter& GetKernel() { return kernel; }
    CKernelFilterTable* GetTable() const { return table; }
    CBetterSettingSaverUI* GetSettingsPane() const { return settingsPane; }
    UInt32 GetPreviewDue() const { return previewDue; }

protected:
    void DoLayer(CLayer* layer) override;

private:
    CColourTextPane* MakeSizeDisplay(short item);
    void Confirm();

    CKernelFilterTable* table = nullptr;
    CBetterKernelFilter kernel;
    CColourTextPane* rowDisplay = nullptr;
    CColourTextPane* columnDisplay = nullptr;
    std::unique_ptr<CRegion> region;
    CBetterSettingSaverUI* settingsPane = nullptr;
    UInt32 previewDue = kNoPreviewDue;
    bool initialising = true;
};
