#pragma once

// The base of the dialogs that drive the acquisition engine: it owns the engine, which captures into the image
// document that was in front when the dialog opened, and shows the engine's status line in item 3.

#include "controls/CToolboxDialogDirector.h"

#include <functional>

class CBenchMainDocument;
class MAcquisitionTool;

class CAcquisitionDlg : public CToolboxDialogDirector {
public:
    enum : short { kStartItem = 1, kStopItem = 2, kStatusItem = 3 };
    enum : long { kStartCommand = 100, kStopCommand = 101 };

    // The engine captures into the front image document.
    CAcquisitionDlg(short dialogID, CDirectorOwner* owner);
    // The engine captures into target.
    CAcquisitionDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* target);
    ~CAcquisitionDlg() override;

    // Shows the text in the status line unless it shows it already.
    virtual void UpdateStatusText(const CBetterString& text);
    // Copies the dialog's settings into the engine.
    virtual void SetupAcquisitionTool() = 0;

    MAcquisitionTool* GetAcquisitionTool() const { return itsAcquisitionTool; }
    CBetterString GetTitle() const;

protected:
    // Runs an acquisition from the start button. A failure is told to the user at once (a cancel silently) and
    // the dialog stays open for another run.
    void RunAcquisition(const std::function<void()>& acquire);

    MAcquisitionTool* itsAcquisitionTool;
};
