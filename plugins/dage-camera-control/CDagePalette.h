#pragma once

// The palette of the Dage camera: its exposure time in an hours-to-milliseconds editor with arrows that step the
// picked part (by 40 ms above 40 ms, by 1 ms below), and a dialog for typing the time on a double click. The
// content is disabled while the camera does not answer.

#include "plugin-host/CPIPalette.h"

class CColourIconPane;
class CDageDevice;
class CNeoArrowButton;
class CStaticText;
class CTimeEdit;

class CDagePalette : public CPIPalette {
public:
    enum : long { kTimeDialogCommand = 10902 };
    enum : OSType { kSignature = 'DAGE' };

    CDagePalette(CPaletteDock* dock, CModule* module);

    // Enables the content (and shows the camera's exposure) when the camera answers again, disables it when it
    // stops answering. Failures are dropped.
    virtual void Update(bool cameraAnswers);
    // Reads the exposure from the camera and shows it on the step's grid within the limits; failures are dropped.
    virtual void SetToCameraExposure();
    // Shows a time on the grid of its step, within the limits.
    virtual void ShowExposure(SInt64 microseconds);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;

    CTimeEdit* GetTimeEdit() const { return itsTimeEdit; }
    CNeoArrowButton* GetArrows() const { return itsArrows; }
    bool ContentEnabled() const { return itsEnabled; }

    // The step of the editor at a time: 40 ms above 40 ms, 1 ms otherwise.
    static SInt64 StepFor(SInt64 microseconds);

private:
    CDageDevice* Device() const;
    SInt64 EditorValue() const;
    void Step(bool up);
    void RunTimeDialog();
    void SetContentEnabled(bool enabled);

    CStaticText* itsLabel = nullptr;
    CTimeEdit* itsTimeEdit = nullptr;
    CNeoArrowButton* itsArrows = nullptr;
    CColourIconPane* itsIcon = nullptr;
    bool itsEnabled = true;
    bool itsUpdated = false;
};
