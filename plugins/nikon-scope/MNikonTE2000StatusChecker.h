#pragma once

// Whether a Nikon TE2000 stand answers on its line ('NTE2'): polled with rVER as the E1000's checker polls, an
// answer of type "a" bringing it online. Its set registers it right after making it.

#include "CNikonStatusChecker.h"

class MNikonTE2000StatusChecker : public CNikonStatusChecker {
public:
    enum : SInt32 { kPollID = 'rVER' };

    MNikonTE2000StatusChecker();

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    void Idle() override;
    void ReportVersionInfo() override;
    CNikonStandSteps::Steps VersionSteps() override;

    // 3 once the stand answered its type query; its errors pass to the caller.
    long GetMicType();
};
