#pragma once

// The side-by-side dialog of the layer palette: how many layers go into one layer of the new document and in
// which arrangement. Its settings are kept in the preferences ('dlog' 560) whichever button closes it.

#include "automation/MSideBySideImageTool.h"
#include "controls/CQuorvexDLOGDirector.h"

class CBenchMainDocument;

enum : short {
    kSideBySideDialog = 560, // 'DLOG' and the id of its preference record
    kSideBySideNumberItem = 3,
    kSideBySideRowItem = 6 // then the column (7) and the grid (8)
};

class MSideBySideImagesDialog : public CQuorvexDLOGDirector {
public:
    explicit MSideBySideImagesDialog(CBenchMainDocument& document);
    ~MSideBySideImagesDialog() override;

    void ToolToDialog();
    // Fails -50 when the number is not a whole number.
    void DialogToTool();
    void DoSideBySideImages() { tool.CreateSideBySideImages(); }
    void DoCommand(long command) override;

    const MSideBySideImageTool& GetTool() const { return tool; }

private:
    void MakeArrangementButtons();

    MSideBySideImageTool tool;
};
