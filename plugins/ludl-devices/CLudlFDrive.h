#pragma once

// The focus drive of one Ludl controller: its "B" axis. Positions are tenths of a micrometre; the controller
// counts motor steps, whose size the module sets from its preferences (the drive's travel over its resolution).

#include "shared/devices/CFocusDrive.h"

class CLudlFDrive : public CFocusDrive {
public:
    enum : SInt32 { kPositionID = 4, kMotionID = 5, kPositionTimeout = 60, kMotionTimeout = 20 };

    explicit CLudlFDrive(long controller);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    void GetFirmwareVersion(CBetterString& version) override;
    void MoveToZPos(long position, unsigned char async) override;
    void MoveByZPos(long distance, unsigned char async) override;
    void ResetZPos(unsigned char async) override;
    bool SupportsVelocity() override;
    void MoveWithVelocity(long velocity, unsigned char async) override;
    void UpdateZPosition(unsigned char async) override;
    bool SupportsServoModeControl() override;
    void SetServoMode(bool on) override;
    bool GetServoMode() override;
    void UpdateMotionStatus() override;

    virtual void SetMicronsPerStep(double micronsPerStep);
    virtual void SetFocusFit(long fit);
    virtual void Servo(bool on);
    virtual void SetSmoothMove(bool smooth);
    virtual void ReportVersionInfo();

    // Tenths of a micrometre to steps and back, both truncated toward zero.
    long StepsOf(long position) const;
    long PositionOf(long steps) const;
    double GetMicronsPerStep() const { return itsMicronsPerStep; }
    long GetFocusFit() const { return itsFocusFit; }

private:
    // A move: posted, and when waited for, followed to its end and the position read.
    void Move(const CBetterString& text, unsigned char async);

    long itsController;
    double itsMicronsPerStep = 0;
    long itsFocusFit = 2;
    Boolean itsSmoothMove = true;
    Boolean itsServoMode = true;
};
