/*
 * Runs a one-number modal dialog: AskValue fills the field, waits for the user and reads the field
 * back, with NaN as the sign for no number.
 */
#include "shared/widgets/COtherStepsDlgDirector.h"

#include "controls/CValidatedText.h"
#include "views/CApplication.h"

#include <cmath>
#include <limits>

COtherStepsDlgDirector::COtherStepsDlgDirector(short dialogID, CPlugIn* plugIn, CClassRegistry* registry)
    : CQuorvexDLOGDirector(dialogID, gApplication, plugIn, registry)
{
}

void COtherStepsDlgDirector::SetStepSizeValue(double value)
{
    if (auto* field = dynamic_cast<CValidatedText*>(FindViewByID(kValueItem)))
        field->SetFPValue(value);
}

double COtherStepsDlgDirector::GetStepSizeValue()
{
    auto* field = dynamic_cast<CValidatedText*>(FindViewByID(kValueItem));
    // A missing field answers NaN too, so AskValue needs just one test for both cases.
    return field ? field->GetFPValue() : std::numeric_limits<double>::quiet_NaN();
}

bool COtherStepsDlgDirector::AskValue(
    short dialogID, CPlugIn* plugIn, CClassRegistry* registry, double shown, double* entered)
{
    COtherStepsDlgDirector dialog(dialogID, plugIn, registry);
    dialog.SetStepSizeValue(shown);
    if (dialog.DoModalDialog(kOK) != kOK)
        return false;
    const double value = dialog.GetStepSizeValue();
    // The caller's variable is written only past both tests, so a cancel or an empty field leaves
    // it as it was.
    if (std::isnan(value))
        return false;
    *entered = value;
    return true;
}
