/*
 * Filters a layer's user data by a fixed list of names and attaches clones of the matching
 * variables to another layer.
 */
#include "shared/entry/MCaldrisUserDataUtils.h"

#include "foundation/CBetterString.h"
#include "foundation/CVariable.h"
#include "foundation/CVariableList.h"
#include "image/CLayer.h"

#include <string_view>

namespace {

constexpr std::string_view kDescriptiveKeys[] = { "Keywords", "Channel", "Timepoint", "Microscope", "Camera",
    "Wavelength", "ZPosition", "ZStep", "CreatedBy", "SupervisorName", "Description", "MicroscopeSerialNo",
    "MicroscopeObjective" };

} // namespace

bool MCaldrisUserDataUtils::IsDescriptiveKey(const CBetterString& name)
{
    // The whole name must match: "Channel" is found, "Channel 2" is not.
    for (std::string_view key : kDescriptiveKeys)
        if (name.View() == key)
            return true;
    return false;
}

void MCaldrisUserDataUtils::CopyCaldrisUserData(const CLayer& source, CLayer& result)
{
    CVariableList* data = source.GetUserData();
    if (!data)
        return;
    // Items are numbered from 1, so the last one is GetNumItems() itself. A null entry is skipped.
    for (long n = 1; n <= data->GetNumItems(); ++n) {
        const CVariable* variable = data->NthItem(n);
        if (variable && IsDescriptiveKey(variable->GetName()))
            result.AttachUserData(CVariable::CloneVariable(*variable));
    }
}
