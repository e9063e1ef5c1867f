/*
 * Supplies the shared part of the tasks that read one number from the current stand; a subclass
 * adds only Value and its constructor numbers. The task's name is read from the module's resources
 * once, during construction, while Label reads the output's label afresh on each call. When a step
 * runs, DoTask stores the value in parameter 1, the same parameter that the setup dialog offers
 * and the description names.
 */
#include "MGetMicroscopeValueAutoTask.h"

#include "CMicroscopeModule.h"
#include "automation/CParamList.h"
#include "automation/CParameter.h"
#include "automation/MAutomatorTaskSetupDialog.h"
#include "foundation/CException.h"
#include "plugin-host/CPlugLoader.h"

using microscope::gRB;

namespace {

enum : UInt32 { kSetupDialog = 9530 };
enum : OSType { kGroupID = 'MICR' };
enum : short { kOutputWidth = 340 };

// The module's name ('STR ' at the resource base); empty without the module or the resource.
CBetterString ModuleName()
{
    CBetterString name;
    if (!gModule)
        return name;
    CPlugLoader own(gModule);
    try {
        // A missing string resource ends in an empty name instead of an exception leaving the
        // task's constructor.
        name.LoadString(gRB);
    } catch (const CException&) {
        name = CBetterString();
    }
    return name;
}

CBetterString ModuleText(short list, short item)
{
    return gModule ? gModule->Text(short(gRB + list), item) : CBetterString();
}

} // namespace

MGetMicroscopeValueAutoTask::MGetMicroscopeValueAutoTask(
    short nameItem, UInt32 taskID, short iconOffset, short labelItem)
    : MAutomatorTask(ModuleText(CMicroscopeModule::kTaskNames, nameItem), taskID, 0, UInt32(gRB + iconOffset),
          kSetupDialog, ModuleName(), kMicroscopeManager, kGroupID, ModuleName())
    , itsLabelItem(labelItem)
{
}

CBetterString MGetMicroscopeValueAutoTask::Label() const
{
    return ModuleText(CMicroscopeModule::kTaskLabels, itsLabelItem);
}

void MGetMicroscopeValueAutoTask::DoTask(MAutomatorTaskData* data)
{
    CMicroscope* microscope = gModule ? gModule->GetCurrentMic() : nullptr;
    // The value is narrowed to float, which holds 7.25 exactly but rounds many other decimals.
    if (data && microscope)
        data->params.SetParamFloat(1, float(Value(*microscope)));
}

CBetterString MGetMicroscopeValueAutoTask::GetTaskDescription(MAutomatorTaskData* data)
{
    // The search runs on a copy, so describing a step leaves its own parameters alone. A missing
    // or empty output is shown as None.
    CParamList copy;
    if (data)
        copy = data->params;
    CParameter* output = copy.FindByParamID(1);
    CBetterString variable = output ? output->valueText : CBetterString();
    if (variable.length() == 0)
        variable = "None";
    CBetterString text = Label();
    // The placeholder is appended to the label and then replaced: the label Put the lamp voltage
    // into, with variable v, ends in "v".
    text += " \"%1\"";
    text.Replace(CBetterString("%1"), variable);
    itsDescription = text;
    return itsDescription;
}

void MGetMicroscopeValueAutoTask::AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    AddOutputParameterToDialog(1, Label(), kParamKindNumber, dialog->GetEnclosure(), dialog, data, kOutputWidth,
        kOutputWidth, 1, kLayoutAbove);
}
