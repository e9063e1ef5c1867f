/*
 * Reads the current contrast mode of the newer stand and stores its name in output parameter 1.
 * The same parameter number ties the three steps together: the setup dialog lets the user choose
 * the variable, the description shows it, and DoTask fills it. The stand is looked up on each run
 * through the check shared with the setting task.
 */
#include "MGetLeicaContrastModeAutoTask.h"

#include "CLeicaCTRHardware.h"
#include "CLeicaCTRMicroscope.h"
#include "LeicaLine.h"
#include "MSetLeicaContrastModeAutoTask.h"
#include "automation/MAutomatorTaskData.h"
#include "automation/MAutomatorTaskSetupDialog.h"
#include "plugin-host/CPlugLoader.h"

namespace {

enum : short { kTaskNames = 8, kTaskTexts = 9, kVariableLabel = 2, kGroupLine = 4, kSetupDialog = 9530 };
enum : short { kWidth = 340 };

CBetterString ModuleName()
{
    CPlugLoader own(gModule);
    CBetterString name;
    name.LoadString(gRB);
    return name;
}

} // namespace

// Shares its name list, group and setup dialog with the setting task; item 2 of the names and the
// number gRB + 1 tell the two apart.
MGetLeicaContrastModeAutoTask::MGetLeicaContrastModeAutoTask()
    : MAutomatorTask(leica::Text(short(gRB + kTaskNames), 2), 2, 0, UInt32(gRB + 1), kSetupDialog, ModuleName(),
        leica::kSignature, 'MICR', leica::Text(short(gRB + 4), kGroupLine))
{
}

void MGetLeicaContrastModeAutoTask::DoTask(MAutomatorTaskData* data)
{
    // Comes before the test of data, so a run without a usable stand fails rather than ending
    // quietly.
    CLeicaCTRMicroscope& microscope = MSetLeicaContrastModeAutoTask::RequireNewerStand();
    const std::vector<unsigned long> codes = microscope.GetSupportedContrastModes();
    // This is a place in the list of supported modes, not a code; the name is looked up by the
    // code found at that place.
    const unsigned long index = microscope.GetContrastMode();
    // A stand that offers no mode leaves the variable as it was.
    if (!data || index >= codes.size())
        return;
    data->params.SetParamString(1, microscope.GetContrastModeName(codes[index]));
}

CBetterString MGetLeicaContrastModeAutoTask::GetTaskDescription(MAutomatorTaskData* data)
{
    CParameter* output = data ? data->params.FindByParamID(1) : nullptr;
    CBetterString variable = output ? output->valueText : CBetterString();
    // A missing task, a missing parameter and an empty variable name all show as "None".
    if (variable.length() == 0)
        variable = "None";
    itsDescription = leica::Text(short(gRB + kTaskTexts), kVariableLabel);
    itsDescription += " \"%1\"";
    itsDescription.Replace("%1", variable);
    return itsDescription;
}

void MGetLeicaContrastModeAutoTask::AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    AddOutputParameterToDialog(1, leica::Text(short(gRB + kTaskTexts), kVariableLabel), kParamKindText,
        dialog->GetEnclosure(), dialog, data, kWidth, kWidth, 1, kLayoutAbove);
}
