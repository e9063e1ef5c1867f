#include "CPresModule.h"

#include "CPlaybackEngine.h"
#include "CPresPalette.h"
#include "shared/entry/PlugInEntry.h"

#include "controls/CBetterCheckBox.h"
#include "controls/CPaletteDock.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CApplication.h"

#include <cstring>

CPresModule* gModule = nullptr;

namespace {

// The rates from the slowest down, as a quotient of seconds (numerator over denominator).
constexpr struct {
    short numerator, denominator;
} kRateQuotients[CPresModule::kRates] = { { 1, 5000 }, { 1, 2000 }, { 1, 1000 }, { 1, 500 }, { 1, 200 }, { 1, 100 },
    { 1, 50 }, { 1, 20 }, { 1, 10 }, { 1, 5 }, { 1, 2 }, { 1, 1 }, { 2, 1 }, { 5, 1 }, { 10, 1 }, { 20, 1 }, { 50, 1 },
    { 100, 1 }, { 200, 1 }, { 500, 1 }, { 1000, 1 }, { 2000, 1 }, { 5000, 1 } };

// Offsets of the 'pres' record's fields.
enum : long {
    kModeAt = 0,
    kTimeOptionAt = 2,
    kMonitorAt = 4,
    kSelectedOnlyAt = 6,
    kQuietAt = 8,
    kDigitalClockAt = 9,
    kChimeAt = 10,
    kMenuBarAt = 11,
    kFastAt = 12,
    kHandAt = 13,
    kRateAt = 14
};

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CPresModule(plugIn);
}

CPresModule::CPresModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
    , engine(std::make_unique<CPlaybackEngine>())
{
    gModule = this;
    SetUpRateArray();
    engine->SetProjectorOwner(plugIn);
    if (gApplication)
        DependUpon(gApplication);
}

CPresModule::~CPresModule()
{
    engine->SetState(CPlaybackEngine::kStopped);
    engine->SetFullScreen(false);
    engine->SetCurLM(nullptr);
    engine.reset();
    if (gModule == this)
        gModule = nullptr;
}

void CPresModule::SetUpRateArray()
{
    for (size_t n = 0; n < gRate.size(); ++n) {
        const auto& quotient = kRateQuotients[n];
        gRate[n] = quotient.numerator == 1 ? FixRatio(1, quotient.denominator) : Fixed(quotient.numerator) << 16;
    }
}

void CPresModule::RateControlHandler(short value)
{
    if (value < kSlowestSlider || value > kFastestSlider)
        return;
    Fixed& rate = gRate[size_t(kFastestSlider - value)];
    engine->SetRate(rate);
    engine->ClearNextTime();
    BroadcastChange(kRateChanged, &rate);
}

void CPresModule::SetUpDependencies(CBenchMainDocument* document)
{
    CLayerManager* manager = document ? document->GetLayerManager() : nullptr;
    if (!manager)
        return;
    engine->DependUpon(manager);
    engine->SetCurLM(manager);
}

void CPresModule::TearDownDependencies()
{
    engine->SetState(CPlaybackEngine::kStopped);
    engine->SetFullScreen(false);
    fullScreenOn = false;
    if (palette && palette->GetFullScreenBox())
        palette->GetFullScreenBox()->SetValue(0);
    if (CLayerManager* manager = engine->GetLayerManager())
        engine->CancelDependency(manager);
    engine->SetCurLM(nullptr);
}

void CPresModule::RestorePrefs()
{
    Handle record = GetPrefResource(kPrefsRecord, kPrefsID, kUserPrefLevel);
    if (!record)
        return;
    ScopeGuard dispose([record] { DisposeHandle(record); });
    if (GetHandleSize(record) != kPrefsSize) {
        const Size old = GetHandleSize(record);
        SetHandleSize(record, kPrefsSize);
        if (MemError() != noErr)
            return;
        // The fields a short record lacks read as zero.
        if (old < kPrefsSize)
            std::memset(*record + old, 0, size_t(kPrefsSize - old));
    }
    const auto* bytes = reinterpret_cast<const UInt8*>(*record);
    engine->SetMode(SInt16(toolbox::LoadBE16(bytes + kModeAt)));
    engine->SetTimeOption(SInt16(toolbox::LoadBE16(bytes + kTimeOptionAt)));
    engine->SetMonitor(SInt16(toolbox::LoadBE16(bytes + kMonitorAt)));
    engine->SetSelectedOnly(toolbox::LoadBE16(bytes + kSelectedOnlyAt) != 0);
    engine->SetQuiet(bytes[kQuietAt] == 1);
    engine->SetMBarHiding(bytes[kMenuBarAt]);
    engine->SetFastRender(bytes[kFastAt]);
    engine->SetHandAdvance(bytes[kHandAt] == 1);
    engine->SetRate(Fixed(toolbox::LoadBE32(bytes + kRateAt)));
    engine->ClearNextTime();
}

void CPresModule::SavePrefs()
{
    Handle record = NewHandleClear(kPrefsSize);
    if (!record)
        return;
    auto* bytes = reinterpret_cast<UInt8*>(*record);
    toolbox::StoreBE16(bytes + kModeAt, UInt16(engine->GetMode()));
    toolbox::StoreBE16(bytes + kTimeOptionAt, UInt16(engine->GetTimeOption()));
    toolbox::StoreBE16(bytes + kMonitorAt, UInt16(engine->GetMonitor()));
    toolbox::StoreBE16(bytes + kSelectedOnlyAt, engine->GetSelectedOnly() ? 1 : 0);
    bytes[kQuietAt] = engine->GetQuiet() ? 1 : 0;
    bytes[kDigitalClockAt] = 1;
    bytes[kMenuBarAt] = UInt8(engine->GetMBarHiding());
    bytes[kFastAt] = engine->GetFastRender();
    bytes[kHandAt] = engine->GetHandAdvance() ? 1 : 0;
    toolbox::StoreBE32(bytes + kRateAt, UInt32(engine->GetRate()));
    if (UpdateOrAddPrefResource(kPrefsRecord, kPrefsID, record, kUserPrefLevel) != noErr)
        DisposeHandle(record);
}

CPaletteDock* CPresModule::GetNewPaletteDock()
{
    enum : short { kCallbackGetFreePaletteDock = 12 };
    long dock = 0;
    if (CallHost(kCallbackGetFreePaletteDock, {}, &dock) != noErr)
        return nullptr;
    return reinterpret_cast<CPaletteDock*>(dock);
}

void CPresModule::AppStartingUp()
{
    RestorePrefs();
    if (CPaletteDock* dock = GetNewPaletteDock()) {
        auto made = std::make_unique<CPresPalette>(dock, this);
        dock->AddPalette(made.get());
        palette = made.release();
        palette->MakeAvailableToUser(true);
    }
}

void CPresModule::DoCommand(long command)
{
    switch (command) {
    case kPlayOnce:
        engine->SetMode(CPlaybackEngine::kOnce);
        return;
    case kPlayBackAndForth:
        engine->SetMode(CPlaybackEngine::kBackAndForth);
        return;
    case kPlayLoop:
        engine->SetMode(CPlaybackEngine::kLoop);
        return;
    case kToggleFullScreen:
        fullScreenOn = !engine->IsFullScreen();
        engine->SetFullScreen(fullScreenOn);
        return;
    default:
        CAutoModule::DoCommand(command);
    }
}

void CPresModule::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    switch (reason) {
    case CBenchMainDocument::kDocumentActivated: {
        const auto* change = static_cast<const CApplication::DocumentChange*>(info);
        if (fullScreenOn)
            TearDownDependencies();
        SetUpDependencies(change ? dynamic_cast<CBenchMainDocument*>(change->document) : nullptr);
        return;
    }
    case CBenchMainDocument::kDocumentDeactivated:
        if (!fullScreenOn)
            TearDownDependencies();
        return;
    default:
        engine->ProviderChanged(provider, reason, info);
    }
}
