/*
 * Shows six limits as numbers in text fields and hands them back when asked.
 * IHardLimitsDlgDirector must run before SetLimits or GetLimits, since both use the pointers it
 * stores without testing them. While the dialog is open, ProviderChanged reads the fields after
 * each text change and enables OK only for three properly ordered pairs.
 */
#include "CHardLimitsDlgDirector.h"

#include "CRatioing.h"

#include "controls/CButton.h"
#include "controls/CDialogText.h"
#include "controls/CValidatedText.h"
#include "foundation/CBureaucrat.h"
#include "foundation/Failure.h"
#include "toolbox/storage/Resources.h"

#include <cmath>

namespace {

// The order matters: SetLimits, GetLimits and the comparisons in ProviderChanged rely on lower and
// upper alternating, the ratio pair first.
constexpr short kItems[6] { kLowerRatioItem, kUpperRatioItem, kLowerThreshold1Item, kUpperThreshold1Item,
    kLowerThreshold2Item, kUpperThreshold2Item };

// Brings a field's number into the range of UInt16: 12.9 gives 12 and 70000 gives 65535. The
// negated test sends a NaN to 0 along with zero and negative values, so none of them reaches the
// cast.
UInt16 Truncated(double value)
{
    if (!(value > 0))
        return 0;
    return value >= 65535.0 ? UInt16(65535) : UInt16(std::trunc(value));
}

} // namespace

CHardLimitsDlgDirector::CHardLimitsDlgDirector(short dialogID, CDirectorOwner* owner)
    : CQuorvexDLOGDirector(dialogID, owner, gRatioing ? gRatioing->GetPlugIn() : nullptr,
        gRatioing ? gRatioing->GetClassRegistry() : nullptr)
{
}

CHardLimitsDlgDirector::~CHardLimitsDlgDirector() = default;

void CHardLimitsDlgDirector::IHardLimitsDlgDirector()
{
    for (size_t n = 0; n < 6; ++n) {
        texts[n] = dynamic_cast<CValidatedText*>(FindViewByID(kItems[n]));
        if (!texts[n]) {
            const short error = ResError();
            Failure(error != noErr ? long(error) : long(resNotFound), 0);
        }
    }
}

void CHardLimitsDlgDirector::SetLimits(const double* lowerRatio, const double* upperRatio, const UInt16* lower1,
    const UInt16* upper1, const UInt16* lower2, const UInt16* upper2)
{
    const double values[6] { *lowerRatio, *upperRatio, double(*lower1), double(*upper1), double(*lower2),
        double(*upper2) };
    for (size_t n = 0; n < 6; ++n)
        texts[n]->SetFPValue(values[n]);
}

void CHardLimitsDlgDirector::GetLimits(
    double* lowerRatio, double* upperRatio, UInt16* lower1, UInt16* upper1, UInt16* lower2, UInt16* upper2)
{
    *lowerRatio = texts[0]->GetFPValue();
    *upperRatio = texts[1]->GetFPValue();
    *lower1 = Truncated(texts[2]->GetFPValue());
    *upper1 = Truncated(texts[3]->GetFPValue());
    *lower2 = Truncated(texts[4]->GetFPValue());
    *upper2 = Truncated(texts[5]->GetFPValue());
}

void CHardLimitsDlgDirector::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason != kResignedGopher && reason != kDialogTextChanged) {
        CQuorvexDLOGDirector::ProviderChanged(provider, reason, info);
        return;
    }
    // The fields are looked up again instead of read through texts, so a change that arrives
    // before IHardLimitsDlgDirector has run meets no null pointer; a missing field leaves OK as it
    // was.
    double values[6];
    for (size_t n = 0; n < 6; ++n) {
        auto* text = dynamic_cast<CValidatedText*>(FindViewByID(kItems[n]));
        if (!text)
            return;
        values[n] = text->GetFPValue();
    }
    auto* ok = dynamic_cast<CButton*>(FindViewByID(kHardLimitsOKItem));
    if (!ok)
        return;
    // A NaN (an empty text) fails every comparison: it disables OK too. No ratio can be 0 or below.
    const bool ordered = values[0] > 0.0 && values[0] < values[1] && values[2] < values[3] && values[4] < values[5];
    if (ordered)
        ok->Enable();
    else
        ok->Disable();
}

void CHardLimitsDlgDirector::DoCommand(long command)
{
    CQuorvexDLOGDirector::DoCommand(command);
}
