#pragma once

// The small dialog in which the user sets the hard limits of the ratio dialog: the lowest and highest ratio the
// ratio range may take, and the lowest and highest value of each threshold. OK stays disabled while a lower
// limit is not strictly below its upper limit.

#include "controls/CQuorvexDLOGDirector.h"

class CValidatedText;

enum : short {
    kHardLimitsOKItem = 1,
    kLowerRatioItem = 6,
    kUpperRatioItem = 8,
    kLowerThreshold1Item = 11,
    kUpperThreshold1Item = 13,
    kLowerThreshold2Item = 16,
    kUpperThreshold2Item = 18
};

class CHardLimitsDlgDirector : public CQuorvexDLOGDirector {
public:
    CHardLimitsDlgDirector(short dialogID, CDirectorOwner* owner);
    ~CHardLimitsDlgDirector() override;

    // Finds the six texts; a missing one fails with the last resource error, or -192.
    virtual void IHardLimitsDlgDirector();
    virtual void SetLimits(const double* lowerRatio, const double* upperRatio, const UInt16* lower1,
        const UInt16* upper1, const UInt16* lower2, const UInt16* upper2);
    // The thresholds are read truncated towards zero.
    virtual void GetLimits(
        double* lowerRatio, double* upperRatio, UInt16* lower1, UInt16* upper1, UInt16* lower2, UInt16* upper2);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;

private:
    CValidatedText* texts[6] = {};
};
