/*
 * Reads the title of the target document's window and stores it as parameter 1, the same parameter
 * that the set-up row offers as a text output and that the description names.
 */
#include "automation/MGetTargetImageDocNameTask.h"

#include "automation/MAutomatorTaskSetupDialog.h"
#include "documents/CBenchMainDocument.h"
#include "views/CWindow.h"

MGetTargetImageDocNameTask::MGetTargetImageDocNameTask()
    : MBuiltInAutoTask(13, 406, 'TRGT', 5)
{
}

void MGetTargetImageDocNameTask::DoTask(MAutomatorTaskData* data)
{
    CBenchMainDocument* document = GetTargetDoc(data);
    CWindow* window = document ? document->GetWindow() : nullptr;
    // Without a target or a window the output keeps its earlier value.
    if (!window)
        return;
    Str255 title;
    window->GetTitle(title);
    data->params.SetParamString(1, CBetterString(title));
}

CBetterString MGetTargetImageDocNameTask::GetTaskDescription(MAutomatorTaskData* data)
{
    CParameter* output = data->params.FindByParamID(1);
    // valueText is what the set-up holds for the output; when it is empty or the parameter is
    // missing, the description says "None".
    const CBetterString name = output && output->valueText.length() > 0 ? output->valueText : CBetterString("None");
    itsDescription = "Put the name of the target image window into \"%1\"";
    itsDescription.Replace(CBetterString("%1"), name);
    return itsDescription;
}

void MGetTargetImageDocNameTask::AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    const short kDescriptionList = 172;
    AddOutputParameterToDialog(1, CBetterString(kDescriptionList, 1), kParamKindText, dialog->GetEnclosure(), dialog,
        data, kStandardRowWidth, kStandardRowWidth, 1, kLayoutAbove);
}
