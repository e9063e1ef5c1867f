#pragma once

// The slide-show module ('pres'): it owns the playback engine, follows the front image document, keeps the
// table of rates the palette's slider picks from and the options, stored in the preference record 'pres' 128.

#include "automation/CAutoModule.h"
#include "toolbox/base/FixMath.h"

#include <array>
#include <memory>

class CBenchMainDocument;
class CPaletteDock;
class CPlaybackEngine;
class CPresPalette;

class CPresModule : public CAutoModule {
public:
    enum : OSType { kSignature = 'pres', kPrefsRecord = 'pres' };
    enum : short { kPrefsID = 128, kRates = 23, kSlowestSlider = 0, kFastestSlider = 22 };
    enum : long { kPrefsSize = 18 };
    enum : long { kPlayOnce = 8900, kPlayBackAndForth = 8901, kPlayLoop = 8902, kToggleFullScreen = 8904 };
    enum : long { kRateChanged = 'rate' };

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

    void AppStartingUp() override;
    void Close() override { SavePrefs(); }
    void DoCommand(long command) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    CPlaybackEngine& Engine() const { return *engine; }
    static Fixed Rate(short index) { return gRate.at(size_t(index)); }
    bool IsFullScreenOn() const { return fullScreenOn; }
    CPresPalette* GetPalette() const { return palette; }
    virtual CPaletteDock* GetNewPaletteDock();

private:
    static inline std::array<Fixed, kRates> gRate {};

    std::unique_ptr<CPlaybackEngine> engine;
    bool fullScreenOn = false;
    CPresPalette* palette = nullptr;
};

extern CPresModule* gModule;
