/*
 * Offers side-by-side stitching as an automation task, leaving the drawing to
 * MSideBySideImageTool. AddItemsToSetupDialog builds a number field and three picture radio
 * buttons, DoTask turns the stored parameters into a count and one arrangement, and
 * GetTaskDescription words the same choice as text. The parts share one numbering: arrangement 1
 * to 3 is parameter 2 to 4 and entry 0 to 2 of the button table and of the defaults.
 */
#include "automation/MSideBySideImagesAutoTask.h"

#include "automation/MAutomatorTaskSetupDialog.h"
#include "automation/MSideBySideImageTool.h"
#include "controls/MPictureRadioButton.h"
#include "views/CWindow.h"

namespace {

const short kTaskTexts = 179;

// penMove is the button's height plus the gap below it: the row button is 18 high and moves the
// pen 26, leaving 8.
struct ArrangementButton {
    short picture, width, height, title, penMove;
};
// Row, column and grid: picture, size, the title's item of the side-by-side texts, and how far the pen moves on.
constexpr ArrangementButton kArrangementButtons[] = {
    { 159, 142, 18, 4, 26 },
    { 160, 126, 28, 5, 36 },
    { 161, 151, 28, 6, 44 },
};

} // namespace

// The default number and the row default must match what DoTask falls back on, 2.0f and kInARow,
// or the set-up would show something other than what runs.
MSideBySideImagesAutoTask::MSideBySideImagesAutoTask()
    : MBuiltInAutoTask(24, 409, 'LAYR', 1)
    , itsDefaultNumberText("2")
    , itsArrangementDefaults { 1, 0, 0 }
{
}

bool MSideBySideImagesAutoTask::ArrangementChosen(MAutomatorTaskData* data, short arrangement) const
{
    // For the column, arrangement 2, this reads default entry 1 and then parameter 3.
    const float defaultState = itsArrangementDefaults[arrangement - 1];
    return data->params.GetParamFloat(short(arrangement + 1), defaultState) != 0;
}

void MSideBySideImagesAutoTask::DoTask(MAutomatorTaskData* data)
{
    CBenchMainDocument* document = GetTargetDoc(data);
    if (!document)
        return;
    // A count of 0 is passed on as it is; the tool then returns without making a document.
    const UInt32 number = WholeNumber(data->params.GetParamFloat(1, 2.0f));
    // The row stands if none of the three parameters is on.
    auto arrangement = MSideBySideImageTool::kInARow;
    for (short kind = MSideBySideImageTool::kInARow; kind <= MSideBySideImageTool::kInAGrid; ++kind) {
        if (ArrangementChosen(data, kind)) {
            arrangement = MSideBySideImageTool::MArrangementType(kind);
            break;
        }
    }
    MSideBySideImageTool(number, arrangement, *document).CreateSideBySideImages();
}

CBetterString MSideBySideImagesAutoTask::GetTaskDescription(MAutomatorTaskData* data)
{
    CBetterString number = ParameterText(data, 1, itsDefaultNumberText);
    if (number.length() == 0)
        number = "unknown";
    itsDescription = "Stitch the layers together in groups of <%1> using a %2 arrangement";
    itsDescription.Replace(CBetterString("%1"), number);
    for (short kind = 1; kind <= 3; ++kind) {
        if (ParameterText(data, short(kind + 1), CBetterString(long(itsArrangementDefaults[kind - 1])))
            == CBetterString("1")) {
            CBetterString title(kSideBySideTexts, kArrangementButtons[kind - 1].title);
            title.Lower();
            itsDescription.Replace(CBetterString("%2"), title);
            // Stops at the first arrangement that is on, in the same order as DoTask, so that the
            // text names the one used.
            break;
        }
    }
    return itsDescription;
}

void MSideBySideImagesAutoTask::AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    CView* enclosure = dialog->GetEnclosure();
    AddInputParameterToDialog(1, CBetterString(kTaskTexts, 1), kParamKindNumber, itsDefaultNumberText, enclosure,
        dialog, data, kStandardRowWidth, kStandardRowWidth, 1, 1, kLayoutAbove);
    AddParameterDescriptionToDialog(
        CBetterString(kTaskTexts, 2), enclosure, dialog, kStandardRowWidth, 1, kLayoutAbove);
    AddArrangementButtons(dialog, data);
}

void MSideBySideImagesAutoTask::AddArrangementButtons(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    // The buttons are all made before their parameters, whose values then switch one of them on.
    MPictureRadioButton* buttons[3] = {};
    for (short n = 0; n < 3; ++n) {
        const ArrangementButton& b = kArrangementButtons[n];
        Str255 title;
        CBetterString(kSideBySideTexts, b.title).GetPStr(title);
        buttons[n] = new MPictureRadioButton(
            dialog->GetEnclosure(), dialog->GetWindow(), b.width, b.height, layout.h, layout.v, b.picture, title, true);
        // One group for the three buttons, as they are alternatives.
        buttons[n]->SetGroupID(1);
        buttons[n]->SetClickCmd(GetClickCmdForParameter(short(n + 2)));
        buttons[n]->SetValue(0);
        // The offset n + 2 is the parameter number, the same one used for the click command above
        // and for the parameter made below.
        buttons[n]->SetID(GetSetupDialogItemIDBase() + n + 2);
        layout.v = short(layout.v + b.penMove);
    }
    for (short n = 0; n < 3; ++n) {
        CParameter* parameter =
            CreateParameterItemForControl(short(n + 2), itsArrangementDefaults[n], data->params, dialog);
        // The state shown comes from the parameter as created, with the default only passed in, so
        // that settings already held in data->params can show.
        MAutomatorTaskSetupDialog::SetViewState(buttons[n], parameter->enabled != 0);
    }
}
