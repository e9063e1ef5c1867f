/*
 * Runs the side-by-side tool from a dialog. The constructor loads the saved settings into the tool
 * and shows them; OK copies the items back into the tool and starts the work, and the destructor
 * saves what the tool then holds. The arrangement buttons have consecutive item numbers from
 * kSideBySideRowItem, which the code converts to and from arrangements 1 to 3.
 */
#include "automation/MSideBySideImagesDialog.h"

#include "controls/MPictureRadioButton.h"
#include "foundation/CBetterString.h"
#include "foundation/CClassRegistry.h"
#include "foundation/Failure.h"
#include "views/CAbstractText.h"
#include "views/CApplication.h"
#include "views/CWindow.h"


namespace {

constexpr ResType kDialogPrefs = 'dlog';

struct ArrangementButton {
    short width, height, h, v, picture, title;
};
// Row, column and grid: size, place, picture and the title's item of the side-by-side texts.
constexpr ArrangementButton kArrangementButtons[] = {
    { 142, 18, 20, 84, 159, 4 },
    { 126, 28, 20, 110, 160, 5 },
    { 151, 28, 20, 146, 161, 6 },
};

} // namespace

MSideBySideImagesDialog::MSideBySideImagesDialog(CBenchMainDocument& document)
    : CQuorvexDLOGDirector(kSideBySideDialog, gApplication, nullptr, gAppClassRegistry)
    , tool(2, MSideBySideImageTool::kInARow, document)
{
    // Comes after the tool has its defaults of 2 and a row, which remain if no usable record is
    // found.
    tool.RestoreSettingsFromPrefs(kDialogPrefs, kSideBySideDialog);
    ItemText(kSideBySideNumberItem)->SetAlignCmd(CAbstractText::cmdFlushRight);
    // The buttons must exist before ToolToDialog, which switches one on by its item number.
    MakeArrangementButtons();
    ToolToDialog();
}

// Only OK copies the items into the tool, so after any other ending the settings loaded at the
// start are written back.
MSideBySideImagesDialog::~MSideBySideImagesDialog()
{
    try {
        tool.SaveSettingsToPrefs(kDialogPrefs, kSideBySideDialog);
    } catch (const CException&) {
        // Settings that cannot be kept are not worth an error while the dialog goes.
    }
}

void MSideBySideImagesDialog::MakeArrangementButtons()
{
    // Numbers follow the table's order, so the table must stay row, column, grid.
    short id = kSideBySideRowItem;
    for (const ArrangementButton& b : kArrangementButtons) {
        Str255 title;
        CBetterString(kSideBySideTexts, b.title).GetPStr(title);
        auto* button = new MPictureRadioButton(itsWindow, itsWindow, b.width, b.height, b.h, b.v, b.picture, title, true);
        button->SetID(id++);
    }
}

void MSideBySideImagesDialog::ToolToDialog()
{
    SetTextItemText(kSideBySideNumberItem, CBetterString(long(tool.GetNumberPerImage())));
    short arrangement = tool.GetArrangement();
    // The saved arrangement may be outside the three; then no button is switched on.
    if (arrangement >= MSideBySideImageTool::kInARow && arrangement <= MSideBySideImageTool::kInAGrid)
        SetControlValue(short(kSideBySideRowItem + arrangement - 1), 1);
}

void MSideBySideImagesDialog::DialogToTool()
{
    CBetterString text;
    GetTextItemText(kSideBySideNumberItem, text);
    // A negative number becomes a huge count, which the size check then refuses.
    tool.SetNumberPerImage(UInt32(long(text)));
    // With no button on, the tool keeps the arrangement it had.
    for (short kind = MSideBySideImageTool::kInARow; kind <= MSideBySideImageTool::kInAGrid; ++kind) {
        if (GetControlValue(short(kSideBySideRowItem + kind - 1)) != 0) {
            tool.SetArrangement(MSideBySideImageTool::MArrangementType(kind));
            return;
        }
    }
}

void MSideBySideImagesDialog::DoCommand(long command)
{
    if (command != kOKCommand) {
        CQuorvexDLOGDirector::DoCommand(command);
        return;
    }
    EndDialog(kOKCommand, true);
    // Hidden, not destroyed, so the window is out of the way while its items can still be read
    // below.
    if (itsWindow)
        itsWindow->Hide();
    DialogToTool();
    DoSideBySideImages();
}
