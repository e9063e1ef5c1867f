#pragma once

// The multi-channel time-lapse dialog: every selected channel is acquired at each time point of a series given
// by a number of time points or by its duration, with a delay from the end of one time point's captures to the
// start of the next; optionally with an exposure measured per channel before the run and with the channels of
// each time point merged into one colour layer afterwards. Its settings, the channels and the chosen wheel
// included, are kept in the user's preferences.

#include "CAcquireMultiChannelDlg.h"

class CAcquireMultiChannelTimeDlg : public CAcquireMultiChannelDlg {
public:
    enum : short {
        kTimePeriodBox = 22,
        kDelayBox = 23,
        kPeriodPopup = 24,
        kDelayPopup = 25,
        kAutoExposureCheckBox = 26,
        kMergeChannelsCheckBox = 27
    };
    // Items of the period pop-up (2 is a separator) and of the delay pop-up.
    enum : long { kTimePoints = 1, kPeriodSeconds = 3, kPeriodMinutes = 4, kPeriodHours = 5 };
    enum : long { kDelaySeconds = 1, kDelayMinutes = 2, kDelayHours = 3 };

    // The engine captures into target, or into the front image document when it is null.
    CAcquireMultiChannelTimeDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* target = nullptr);
    ~CAcquireMultiChannelTimeDlg() override;

    void SetupAcquisitionTool() override;
    void DialogToLocal() override;
    void LocalToDialog() override;

    virtual void SaveToPrefs();
    virtual void RestoreFromPrefs();
    // The duration in seconds; 0 when the series is given by its number of time points.
    virtual double GetTimePeriodInSeconds() const;
    virtual double GetDelayInSeconds() const;

private:
    double timeValue = 0;
    long periodUnit = kTimePoints;
    double delay = 0;
    long delayUnit = kDelaySeconds;
};
