#pragma once

// The scale bar's options: its corner, its colour and whether its length is written. OK writes them into the
// overlay's settings and marks the document changed.

#include "controls/CQuorvexDLOGDirector.h"

class CColourPickerPane;
class CScaleBarDrawTool;

enum : short { kScaleBarOptionsDialogID = 553 };
enum : short { kScaleBarCornerItem = 3, kScaleBarShowLengthItem = 5 };
// The colour picker's place in the dialog's window.
enum : short {
    kScaleBarPickerLeft = 134,
    kScaleBarPickerTop = 55,
    kScaleBarPickerWidth = 48,
    kScaleBarPickerHeight = 22
};

class CScaleBarOptionsDialog : public CQuorvexDLOGDirector {
public:
    // document may be null (nothing is marked changed then).
    CScaleBarOptionsDialog(CBureaucrat* document, CScaleBarDrawTool& tool);

    virtual void SetupDialog();
    void DoCommand(long command) override;

    CColourPickerPane* GetColourPicker() const { return colourPicker; }

private:
    CBureaucrat* itsDocument;
    CScaleBarDrawTool& itsTool;
    // A pane of the dialog's window, which deletes it.
    CColourPickerPane* colourPicker;
};
