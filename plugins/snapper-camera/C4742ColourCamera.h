#pragma once

// The colour version of the C4742-95: its sensor carries a red, green, green, blue mosaic, so each grey frame from
// the board holds one colour sample a pixel. Unbinned and not sub-sampled, every captured frame is demosaiced into
// 32-bit colour with one gain per channel, set by the three colour balances; the automatic balance grabs a frame
// and sets them so that the brightest red, green and blue come out equal.

#include "C4742_95Camera.h"

#include "toolbox/quickdraw/QuickDraw.h"

#include <array>

class C4742ColourCamera : public C4742_95Camera {
public:
    C4742ColourCamera(CSnapperDIG16FrameGrabber* grabber, long id);

    // A channel's gain of a balance: red 3, green 1, blue 1.3, each plus 3 x balance / 50.
    static double RedGain(long balance) { return 3.0 + 3.0 * double(balance) / 50.0; }
    static double GreenGain(long balance) { return 1.0 + 3.0 * double(balance) / 50.0; }
    static double BlueGain(long balance) { return 1.3 + 3.0 * double(balance) / 50.0; }
    // The gains of the balances in 16.16 fixed point (truncated; a negative gain is 0).
    std::array<UInt32, 3> FixedGains() const;
    // The balances that make the brightest red, green and blue of a frame taken with zero balances equal: the
    // gains of the largest channel's maximum over each other channel's (a channel whose maximum is 0 keeps 0).
    static std::array<long, 3> BalancesOfMaxima(const RGBColor& maxima);

    virtual void SetRedBalance(long balance);
    virtual void SetGreenBalance(long balance);
    virtual void SetBlueBalance(long balance);
    // Fails -50 unless colour post-processing is on.
    virtual void AutoColourBalance();
    // The grey mosaic of the area in the source into 32-bit colour in the destination (bytes 1-3 of each pixel):
    // the sensor rectangle's top-left gives the mosaic's phase; neighbours only from inside the area.
    virtual void GrayToColour(CGWorld* source, CGWorld* destination, Rect* sensor, Rect* area);

    void SetBinning(short binning) override;
    void CameraToSetupDialog() override;
    void MakeControls(CPane* enclosure) override;
    std::set<long> GetListOfControls(bool forUserData) override;
    double GetControlValue(long id) override;
    void SetControlValue(long id, double value) override;
    void SetupDialogPane(CPane* pane) override;
    bool DoSetupDialogCommand(long command) override;
    void TearDownDialogPane() override;
    short GetBestDepth() override;
    short GetFastestDepth() override;
    bool WantsToPostProcessGWorlds() override;
    void PostProcess(CGWorld* source, CGWorld* destination, Rect* sensor, Rect* area) override;
    Handle SaveSettingsToHandle() override;
    void RestoreSettingsFromHandle(Handle settings) override;

    long GetRedBalance() const { return redBalance; }
    long GetGreenBalance() const { return greenBalance; }
    long GetBlueBalance() const { return blueBalance; }

protected:
    OSType RecordMagic() const override { return '47CS'; }

    long redBalance = 0;
    long greenBalance = 0;
    long blueBalance = 0;
    CButton* autoBalanceButton = nullptr;
};

// Keeps in the colour at refCon the largest red, green and blue bytes of the 32-bit pixel.
short ColourBalanceProc(void* pixel, long refCon);
