#pragma once

// The slide-show module ('pres'): it owns the playback engine, follows the front image document, keeps the
// table of rates the palette's slider picks from and the options, stored in the preference record 'pres' 128.

#include "automation/CAutoModule.h"
#include "toolbox/base/FixMath.h"

#include <array>
#include <memory>

class CBenchMainDocument;
class CQuorvexDLOGDirector;
class CPaletteDock;
class CPlaybackEngine;
class CPresPalette;

class CPresModule : public CAutoModule {
public:
    enum : OSType { kSignature = 'pres', kPrefsRecord = 'pres' };
    enum : short { kPrefsID = 128, kRates = 23, kSlowestSlider = 0, kFastestSlider = 22 };
    enum : long { kPrefsSize = 18 };
    enum : long {
        kPlayOnce = 8900,
        kPlayBackAndForth = 8901,
        kPlayLoop = 8902,
        kOptions = 8903,
        kToggleFullScreen = 8904,
        kChooseMonitor = 8905
    };
    // The options dialog's items.
    enum : short {
        kSelectedOnlyItem = 3,
        kAllLayersItem = 4,
        kOwnTimeItem = 5,
        kRelativeTimeItem = 6,
        kQuietItem = 7,
        kChimeItem = 8,
        kMenuBarItem = 11,
        kFastItem = 12,
        kHandItem = 13,
        kMonitorItem = 14
    };
    enum : long { kDialogOK = 100 };
    enum : long { kRateChanged = 'rate', kPaletteChanged = 'pach' };

    explicit CPresModule(CPlugIn* plugIn);
    ~CPresModule() override;
    CPresModule(const CPresModule&) = delete;
    CPresModule& operator=(const CPresModule&) = delete;

    // The slider's value v picks rate 22 - v, which applies at once.
    virtual void RateControlHandler(short value);
    virtual void SetUpDependencies(CBenchMainDocument* document);
    virtual void TearDownDependencies();
    virtual void SetUpRateArray();
    virtual void SavePrefs();
    virtual void RestorePrefs();
    // The options dialog from dialog resource dialogID: true on OK, with the options taken.
    virtual bool DoOptionsDialog(short dialogID);
    // The monitor chooser from dialog resource dialogID: the chosen 0-based monitor, current when it cannot show.
    virtual short ChooseFullScreenMonitor(short dialogID, short current);
    // The options dialog's items from the options, and the options from its items.
    void SetUpOptions(CQuorvexDLOGDirector& dialog);
    void TakeOptions(CQuorvexDLOGDirector& dialog);
    // The transport bar reaches the front document's highest position; the clock shows what fits.
    virtual void SetupQTController();

    void AppStartingUp() override;
    void Close() override { SavePrefs(); }
    void Idle() override;
    void DoCommand(long command) override;
    // Closing the full-screen window leaves full screen; the module's other windows close as any module's.
    void CloseWindow(CWindow* window) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    CPlaybackEngine& Engine() const { return *engine; }
    static Fixed Rate(short index) { return gRate.at(size_t(index)); }
    bool IsFullScreenOn() const { return fullScreenOn; }
    bool GetChime() const { return chime; }
    CPresPalette* GetPalette() const { return palette; }
    // The palette, as it is made: its clock, transport bar and check box are the module's.
    void PaletteMade(CPresPalette* made) { palette = made; }
    virtual CPaletteDock* GetNewPaletteDock();

private:
    // The clock's mode for a show of more than one layer: the layers' own times or those from the first.
    short ShowClockMode() const;
    void SetClockMode(short mode);
    // Ends full screen with the switch off and the palette's check box unticked.
    void LeaveFullScreen();

    static inline std::array<Fixed, kRates> gRate {};

    std::unique_ptr<CPlaybackEngine> engine;
    bool fullScreenOn = false;
    bool chime = false;
    CPresPalette* palette = nullptr;
};

extern CPresModule* gModule;
