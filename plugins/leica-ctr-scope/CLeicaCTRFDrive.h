#pragma once

// The focus drive of a Leica CTR stand (unit 71), offered to the focus manager. Positions are tenths of a
// micrometre; the stand counts motor steps, whose size it reports. Positions are measured from the stand's
// reference position, which the drive keeps in 'LCTf' from one run to the next.

#include "shared/devices/CFocusDrive.h"

class CLeicaCTRFDrive : public CFocusDrive {
public:
    enum : SInt32 { kPositionID = 71023, kReferenceID = 71029 };
    enum : SInt32 { kMoveToTimeout = 1800, kMoveByTimeout = 600, kQueryTimeout = 10 };
    enum : OSType { kRecord = 'LCTf' };
    enum : long { kSpeedLimit = 1677721 };
    static constexpr double kDefaultResolution = 65.359477124183;
    static constexpr double kDMI6000StepSize = 0.01521484375;

    CLeicaCTRFDrive();
    // Keeps the reference position in 'LCTf'.
    ~CLeicaCTRFDrive() override;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    void Idle() override;
    long GetZPosition() override;
    long GetAbsoluteZPosition() override;
    void MoveToZPos(long position, unsigned char async) override;
    void MoveByZPos(long distance, unsigned char async) override;
    void ResetZPos(unsigned char async) override;
    bool SupportsVelocity() override;
    void MoveWithVelocity(long velocity, unsigned char async) override;
    void UpdateZPosition(unsigned char async) override;
    virtual void UpdateFocusPosition(unsigned char async);

    // Reads the stand's step size; one of 0 or no number keeps the resolution.
    void UpdateResolution();

    long StepsOf(long position) const;
    long PositionOf(long steps) const;
    // The speed word of a velocity in tenths of a micrometre a second, held to the stand's range.
    long SpeedOf(long velocity) const;

    double GetResolution() const { return itsResolution; }
    long GetReferencePosition() const { return itsReference; }

private:
    void Post(long number, std::initializer_list<long> parameters, unsigned char async, SInt32 timeout);

    long itsRawPosition = 0;
    long itsReference = 0;
    double itsResolution = kDefaultResolution;
};
