#pragma once

// An analogue camera behind the Snapper-24 or Snapper-8 board, and the base of the three models: which board
// input the camera uses and how the board is adjusted for it. The base needs no adjustment and uses the colour
// input; the grabber owns one object per model and forwards to the camera of the selected input.

#include "foundation/CBetterString.h"
#include "foundation/CCollaborator.h"
#include "toolbox/storage/MacMemory.h"

#include <set>

class CPane;
class CSnapper24FrameGrabber;

class CSNP24Camera : public CCollaborator {
public:
    // -108 without a grabber.
    explicit CSNP24Camera(CSnapper24FrameGrabber* grabber);
    ~CSNP24Camera() override;

    virtual void Initialise();
    virtual bool IsInitialised();
    virtual void Finish();
    virtual void StartGrabbing();
    virtual void PreGrab();
    virtual void TriggerGrab();
    virtual void PostGrab();
    virtual void StopGrabbing();
    virtual void SetupDialogPane(CPane* pane);
    virtual bool DoSetupDialogCommand(long command);
    virtual void DawdleSetupDialog(long* maxSleep);
    virtual void TearDownDialogPane();
    virtual bool DisableTriggerOption();
    virtual void MakeControls(CPane* enclosure);
    virtual std::set<long> GetListOfControls(bool forUserData);
    virtual CBetterString GetCustomControlName(long id);
    virtual double GetControlValue(long id);
    virtual void SetControlValue(long id, double value);
    // Null: the camera has no settings of its own.
    virtual Handle SaveSettingsToHandle();
    virtual void RestoreSettingsFromHandle(Handle settings);
    virtual short GetSnapperInput();
    virtual void InputStandardChanged(short standard);

protected:
    CSnapper24FrameGrabber* grabber;
    bool initialised = false;
};
