/*
 * Supplies the default behaviour of a display format: the value is framed as it stands and the
 * icon is loaded by its ID. Derived formats convert the value first and then call Framed.
 */
#include "plugin-host/CUserDataFormatStrategy.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"

CUserDataFormatStrategy::CUserDataFormatStrategy(
    const CBetterString& name, const CBetterString& prefix, const CBetterString& suffix, short iconID)
    : variableName(name)
    , prefix(prefix)
    , suffix(suffix)
    , iconID(iconID)
{
}

CIconHandle CUserDataFormatStrategy::GetIconHandleCopy()
{
    PlugInErrorTexts everyPlugIn;
    CIconHandle icon = GetCIcon(iconID);
    // GetCIcon gives null when it finds no icon, so the handle is checked before a caller receives
    // it.
    FailIfNoResource(icon);
    return icon;
}

CBetterString CUserDataFormatStrategy::GetDisplayString(const CBetterString& value)
{
    return Framed(value);
}

CBetterString CUserDataFormatStrategy::Framed(const CBetterString& text) const
{
    CBetterString result = prefix;
    result += text;
    result += suffix;
    return result;
}
