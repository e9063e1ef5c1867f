#pragma once

// The C4742-95 camera (a 1024 or 1280 x 1024 readout), and the base of its colour version and of the ORCA-ER:
// its exposure is normally timed by the board's exposure timer with the camera in external trigger; in internal
// mode the camera is given a frame count instead. The largest binning is asked from the camera.

#include "CHamamatsuCamera.h"

class C4742_95Camera : public CHamamatsuCamera {
public:
    C4742_95Camera(CSnapperDIG16FrameGrabber* grabber, long id);

    // The readout time of a binning in ms: 112, 56, 31, 19 for 1, 2, 4, 8; 0 for any other.
    static long ReadoutTime(long binning);
    // The largest binning a "?CAI B" reply gives: its last character, 2, 4 or 8; anything else is 2.
    static short MaximumBinningOf(const CBetterString& reply);

    virtual void SetBinning(short binning);
    virtual void SetWidthMode(short mode);
    virtual short GetBinning();
    virtual short GetWidthMode();
    virtual void CalcFrameTime();
    virtual void UpdateExposure();
    virtual void CalcMaxBin();
    virtual void CameraToSetupDialog();

    void ResetCamera() override;
    void SetExposure(unsigned long milliseconds) override;
    void SetTrigger(short trigger) override;
    // Sends only while the camera is initialised.
    void SendSerialCmd(const CBetterString& command, unsigned long milliseconds = 0, long retries = 0) override;
    void PreGrab() override;
    void AbortGrab() override;
    void GetFrameRect(Rect* rect) override;
    void MakeControls(CPane* enclosure) override;
    std::set<long> GetListOfControls(bool forUserData) override;
    double GetControlValue(long id) override;
    void SetControlValue(long id, double value) override;
    void ChangeControlRange(long id, CVideoControlPane* pane) override;
    void SetupDialogPane(CPane* pane) override;
    void TearDownDialogPane() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitSnapper() override;
    Handle SaveSettingsToHandle() override;
    void RestoreSettingsFromHandle(Handle settings) override;

    short GetMaximumBinning() const { return maximumBinning; }

protected:
    // The record's magic and size; the colour model keeps its own.
    virtual OSType RecordMagic() const { return '4742'; }
    void SendBinning();
    // Binning (1, 2, 4 or 8, else 1), width mode (1 or 2, else 1), offset and gain (0..255, else 0) and
    // exposure (held to 1..1,800,000 ms) from a record's big-endian fields.
    void RestoreCommonSettings(const UInt8* binningAt, const UInt8* widthAt, const UInt8* offsetAt, const UInt8* gainAt,
        const UInt8* exposureAt);

    // The binning pop-up at the pane's top row, the camera hearing its choices.
    void MakeBinningPopup(CPane* pane);
    // The binning of the pop-up's item; none for item 2.
    void SetBinningOfItem(short item);

    short binning = 1;
    short widthMode = 1;
    short maximumBinning = 2;
    CFixedWidthPopupPane* binningPopup = nullptr;
    CFixedWidthPopupPane* widthPopup = nullptr;
};
