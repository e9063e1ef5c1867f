#pragma once

// One filter wheel of a Ludl filter-wheel card: wheel "M" (0) or "A" (1) of card 1..5 of a controller. It is moved
// and asked in the controller's binary command set at the card's address (card + 16); the card's status comes in
// the text set. A probe asks the card's status, its firmware and, on newer controllers, its number of positions:
// waited for, or one question per idle pass.

#include "shared/devices/CFilterwheel.h"
#include "shared/devices/CSteppedProbe.h"

class CLudlFilterwheel : public CFilterwheel {
public:
    enum : SInt32 { kPositionID = 2, kStatusID = 3, kPositionTimeout = 20, kCountTimeout = 180, kVersionTimeout = 30 };
    enum : UInt32 { kPollInterval = 120, kMoveTimeLimit = 3600 };
    enum : short { kErrFilterDevice = 12720, kMostPositions = 10 };

    CLudlFilterwheel(long card, long wheel, long controller);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    bool CheckComms() override;
    void Idle() override;
    void SetFilterPosition(short position, long mode) override;
    short GetFilterPosition() override;
    bool GetDeviceBusy() override;

    // 0 when the card answers, else the error of its status query or of its "VER".
    virtual short CheckCommsError();
    // The same probe without waiting: started, then continued from idle passes until it is over; its outcome is
    // then ProbeError's.
    void StartProbe();
    bool ContinueProbe();
    short ProbeError() const { return itsProbeError; }
    virtual void ReportVersionInfo();
    // Asks the card's status until the wheel has stopped; 12503 when it is still moving after a minute.
    virtual void WaitUntilFilterStationary();
    virtual void UpdateDeviceStatus();
    virtual void UpdateFilterPos();

    UInt8 Address() const { return UInt8(itsCard + 16); }
    // The frame's code of a position (1..10).
    UInt8 PositionCode(short position) const;
    double GetFirmwareVersion() const { return itsFirmwareVersion; }
    UInt32 GetFirmwareDate() const { return itsFirmwareDate; }

private:
    enum ProbeStep { kCardStatus, kCardVersion, kControllerModel, kPositionCount, kProbeOver };
    void BeginProbe();
    CSerialCommand* NextProbeQuestion();
    void TakeProbeAnswer(CSerialCommand* answered, short error);
    void TakeVersion(CSerialCommand* answered);
    void TakeModel(CSerialCommand* answered);
    void TakeCount(CSerialCommand* answered);

    long itsCard;
    char itsWheelLetter;
    long itsController;
    short itsPosition = 0;
    Boolean itsBusy = false;
    UInt32 itsLastPoll = 0;
    double itsFirmwareVersion = 0;
    UInt32 itsFirmwareDate = 0;
    ProbeStep itsProbeStep = kProbeOver;
    short itsProbeError = 0;
    CSteppedProbe itsProbe;
};
