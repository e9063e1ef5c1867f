#pragma once

// The scale bar's options: its corner, its colour and whether its length is written. OK writes them into the
// overlay's settings and marks the document changed.

#include "views/CToolboxDialogDirector.h"

class CScaleBarDrawTool;

enum : short { kScaleBarOptionsDialogID = 553 };
enum : short { kScaleBarCornerItem = 3, kScaleBarShowLengthItem = 5, kScaleBarColourItem = 6 };

class CScaleBarOptionsDialog : public CToolboxDialogDirector {
public:
    // document may be null (nothing is marked changed then).
    CScaleBarOptionsDialog(CBureaucrat* document, CScaleBarDrawTool& tool);
    ~CScaleBarOptionsDialog() override;

    virtual void SetupDialog();
    void DoCommand(long command) override;

    const RGBColor& GetPickedColour() const { return pickedColour; }

protected:
    // A click in the colour swatch asks the colour picker for a new colour.
    void DoItemHit(short item) override;

private:
    static void DrawColourSwatch(DialogRef dialog, DialogItemIndex item);

    CBureaucrat* itsDocument;
    CScaleBarDrawTool& itsTool;
    RGBColor pickedColour;
    // The options dialog being shown, whose swatch the draw procedure paints.
    static CScaleBarOptionsDialog* cShown;
};
