#pragma once

// The time-lapse dialog: single frames of the current grabber into new layers of the front image document at a
// fixed interval, for a number of frames or for a duration. An event-loop timer drives the series, so the dialog
// stays live between captures. Its settings are kept in the user's preferences.

#include "controls/CToolboxDialogDirector.h"
#include "foundation/CBetterString.h"
#include "foundation/CTimer.h"
#include "toolbox/events/EventLoopTimers.h"

class CBenchMainDocument;
class CLayerManager;

class CTimelapseDlg : public CToolboxDialogDirector {
public:
    enum : short {
        kStartItem = 1,
        kStopItem = 2,
        kDurationBox = 4,
        kIntervalBox = 5,
        kStatusItem = 6,
        kNameBox = 8,
        kIntervalUnitPopup = 11,
        kDurationModePopup = 13
    };
    // Items of the duration mode: frames, then seconds, minutes and hours.
    enum : short { kFramesMode = 1, kSecondsMode = 3, kMinutesMode = 4, kHoursMode = 5 };
    enum : long { kStartStopCommand = 100, kEndCommand = 101 };

    // Captures into the front image document.
    CTimelapseDlg(short dialogID, CDirectorOwner* owner);
    CTimelapseDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* target);
    ~CTimelapseDlg() override;

    // 100 starts or stops the series, 101 ends the dialog; other commands are ignored.
    void DoCommand(long command) override;
    // One firing of the timer: stops the series when it is over, else captures when the interval has passed.
    virtual void Capture();

    void Start();
    void Stop();
    void UpdateText();
    void DialogToLocal();
    void SaveToPrefs();
    void RestoreFromPrefs();
    static void TimerCallback(EventLoopTimerRef timer, void* data);

    bool IsRunning() const { return running; }
    long GetCaptured() const { return captured; }
    double GetInterval() const { return interval; }

protected:
    // Tells the user of a capture that failed inside the timer; the series has stopped.
    virtual void ReportCaptureFailure();

private:
    void EnableSettings(bool enable);
    void RemoveTimer();

    bool running = false;
    long framesToCapture = 1;
    double duration = 0;
    double interval = 1.0;
    CBetterString name;
    long captured = 0;
    CLayerManager* layerManager = nullptr;
    CTimer intervalTimer;
    CTimer durationTimer;
    EventLoopTimerUPP timerProc = nullptr;
    EventLoopTimerRef timer = nullptr;
};
