/*
 * Sets a newer stand's contrast mode from parameter 1, which counts from one like the items of the
 * popup menu. DoTask turns that value into a mode code and then into an index in the stand's list,
 * failing when there is no manager, no newer stand or no such mode. The description takes the
 * mode's name from the menu, so it needs no stand.
 */
#include "MSetLeicaContrastModeAutoTask.h"

#include "CLeicaCTRHardware.h"
#include "CLeicaCTRMicroscope.h"
#include "LeicaLine.h"
#include "automation/MAutomatorTaskData.h"
#include "automation/MAutomatorTaskSetupDialog.h"
#include "foundation/Failure.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/ui/Menus.h"

#include <algorithm>
#include <cmath>

namespace {

enum : short { kTaskNames = 8, kGroupLine = 4, kSetupDialog = 9530, kPopupWidth = 340 };

CBetterString ModuleName()
{
    CPlugLoader own(gModule);
    CBetterString name;
    name.LoadString(gRB);
    return name;
}

} // namespace

MSetLeicaContrastModeAutoTask::MSetLeicaContrastModeAutoTask()
    : MAutomatorTask(leica::Text(short(gRB + kTaskNames), 1), 1, 0, UInt32(gRB), kSetupDialog, ModuleName(),
        leica::kSignature, 'MICR', leica::Text(short(gRB + 4), kGroupLine))
{
}

// Failure leaves by an exception, so a caller that gets the reference has a stand. The manager is
// tested first to tell its absence from that of a newer stand.
CLeicaCTRMicroscope& MSetLeicaContrastModeAutoTask::RequireNewerStand()
{
    if (!ApplicationPlugIn('micr'))
        Failure(gRB + kErrNoManager, 0);
    CLeicaCTRMicroscope* microscope = CLeicaCTRMicroscope::CurrentNewer();
    if (!microscope)
        Failure(gRB + kErrNoStand, 0);
    return *microscope;
}

unsigned long MSetLeicaContrastModeAutoTask::CodeOfValue(double value)
{
    // Written as a negation so that a value that is not a number also gives code 0, as do values
    // below 1.
    if (!(value >= 1.0))
        return 0;
    // The fraction is dropped and one taken off: 3.7 gives code 2. The cap keeps the conversion
    // within range where unsigned long has 32 bits.
    return (unsigned long)(std::min(std::trunc(value), 4294967295.0)) - 1;
}

void MSetLeicaContrastModeAutoTask::DoTask(MAutomatorTaskData* data)
{
    CLeicaCTRMicroscope& microscope = RequireNewerStand();
    // Without data the value is 1, which means code 0.
    const unsigned long code = CodeOfValue(data ? data->params.GetParamFloat(1, 1.0f) : 1.0);
    const std::vector<unsigned long> codes = microscope.GetSupportedContrastModes();
    const auto found = std::find(codes.begin(), codes.end(), code);
    if (found == codes.end())
        Failure(gRB + kErrModeNotOffered, 0);
    // The stand takes an index, not the code: with codes 0, 2 and 5, a parameter of 3 means code 2
    // and sets index 1.
    microscope.SetContrastMode((unsigned long)(found - codes.begin()));
}

CBetterString MSetLeicaContrastModeAutoTask::GetTaskDescription(MAutomatorTaskData* data)
{
    CParameter* parameter = data ? data->params.FindByParamID(1) : nullptr;
    short item = 1;
    if (parameter) {
        const double value = double(parameter->valueText);
        // Clamping comes before the cast because a double outside the range of short has no
        // defined conversion: 40000 gives item 32767, and a value that is not finite gives item 1.
        item = std::isfinite(value) ? short(std::clamp(value, 1.0, 32767.0)) : 1;
    }
    CBetterString mode;
    {
        CPlugLoader own(gModule);
        // Without the menu the mode stays empty and the description ends after "to".
        if (MenuHandle menu = GetMenu(short(gRB + 1))) {
            Str255 text;
            GetMenuItemText(menu, item, text);
            mode = text;
            // Done after the item's text is copied out and while the plug-in's loader is still in
            // place.
            ReleaseResource(reinterpret_cast<Handle>(menu));
        }
    }
    itsDescription = "Set the contrast mode to %1";
    itsDescription.Replace("%1", mode);
    return itsDescription;
}

void MSetLeicaContrastModeAutoTask::AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    CPlugLoader own(gModule);
    // The popup uses the same menu as the description, so the order of its items must match the
    // mode codes plus one.
    AddPopupControlToDialog(1, short(gRB + 1), 1, dialog->GetEnclosure(), dialog, data, kPopupWidth, 0);
}
