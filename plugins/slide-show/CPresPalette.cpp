#include "CPresPalette.h"

#include "CPlaybackEngine.h"
#include "CPresModule.h"
#include "CRateTextPane.h"
#include "shared/widgets/CNewIconButton.h"

#include "controls/CBetterCheckBox.h"
#include "controls/CButton.h"
#include "controls/CRadioControl.h"
#include "controls/CStaticText.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Controls.h"

#include <cstring>
#include <string>

namespace {

enum : short { kModeTop = 10, kModeWidth = 150, kModeHeight = 16, kSliderTop = 72, kRateTop = 96 };
enum : short { kBarHeight = 16, kButtonWidth = 14, kPositionWidth = 80 };
enum : short { kPlayIcon = 8930, kPlayPressedIcon = 8931, kPauseIcon = 8932, kPausePressedIcon = 8933 };
enum : short { kBackIcon = 8934, kBackPressedIcon = 8935, kForwardIcon = 8936, kForwardPressedIcon = 8937 };
enum : short { kSliderControl = 0, kFullScreenControl = 2 };
constexpr const char* kModeTitles[] = { "Once", "Back and forth", "Loop" };

// While the slider's thumb is dragged the rate follows it.
void PresRateThumbProc(ControlRef control, ControlPartCode)
{
    if (gModule && control)
        gModule->RateControlHandler(GetControlValue(control));
}

Str255* PString(const char* text, Str255* out)
{
    (*out)[0] = UInt8(std::strlen(text));
    std::memcpy(*out + 1, text, (*out)[0]);
    return out;
}

} // namespace

CPresPalette::CPresPalette(CPaletteDock* dock, CPresModule* owner)
    : CPIPalette(dock, owner)
    , module(owner)
{
    const short base = owner->GetResBase();
    SetSignature(kSignature);
    SetIcon(base);
    SetWantsServices(0, 0);
    CPlugLoader own(owner);
    Str255 title { 0 };
    if (StringHandle text = GetString(base))
        std::memcpy(title, *text, size_t((*text)[0]) + 1);
    SetPaletteTitle(title);
    CPane* main = GetMainPane();
    short width = 0, height = 0;
    main->GetLengths(&width, &height);
    for (short n = 0; n < 3; ++n) {
        Str255 name;
        modeButtons[n] = new CRadioControl(kModeWidth, kModeHeight, 12, short(kModeTop + n * 18),
            *PString(kModeTitles[n], &name), true, radioButProc, main, this);
        modeButtons[n]->SetClickCmd(CPresModule::kPlayOnce + n);
    }
    rateSlider = new CButton(short(base + kSliderControl), main, this);
    rateSlider->SetActionProc(PresRateThumbProc);
    rateDisplay = new CRateTextPane(main, this, 54, 13, 55, kRateTop);
    rateDisplay->DependUpon(owner);
    fullScreenBox = new CBetterCheckBox(short(base + kFullScreenControl), main, this);
    fullScreenBox->SetClickCmd(CPresModule::kToggleFullScreen);
    MakeTransportBar(width, short((height > 0 ? height : 200) - kBarHeight));
    DependUpon(&owner->Engine());
    UpdateModeButtons();
    UpdateRateSlider();
}

CPresPalette::~CPresPalette() = default;

void CPresPalette::MakeTransportBar(short width, short top)
{
    CPane* main = GetMainPane();
    playButton = new CNewIconButton(main, this, kButtonWidth, kBarHeight, 0, top, sizFIXEDLEFT, sizFIXEDBOTTOM,
        CIconButton::kToggleButton, 0, 0, kPlayIcon, kPlayPressedIcon, kPauseIcon, kPausePressedIcon);
    playButton->SetClickCmd(kPlayCommand);
    playButton->SetAuxClickCmd(kPlayCommand);
    auto* back
        = new CNewIconButton(main, this, kButtonWidth, kBarHeight, short(width - 2 * kButtonWidth), top, sizFIXEDRIGHT,
            sizFIXEDBOTTOM, CIconButton::kPlainButton, 0, 0, kBackIcon, kBackPressedIcon, kBackIcon, kBackPressedIcon);
    back->SetClickCmd(kBackCommand);
    auto* forward = new CNewIconButton(main, this, kButtonWidth, kBarHeight, short(width - kButtonWidth), top,
        sizFIXEDRIGHT, sizFIXEDBOTTOM, CIconButton::kPlainButton, 0, 0, kForwardIcon, kForwardPressedIcon, kForwardIcon,
        kForwardPressedIcon);
    forward->SetClickCmd(kForwardCommand);
    positionText = new CStaticText(main, this, kPositionWidth, kBarHeight - 2, short(kButtonWidth + 6), short(top + 1),
        sizFIXEDLEFT, sizFIXEDBOTTOM, 0);
    ShowPosition();
}

void CPresPalette::ShowPosition()
{
    const std::string text = std::to_string(shown + 1) + " of " + std::to_string(highest + 1);
    Str255 shownText;
    positionText->SetTextString(*PString(text.c_str(), &shownText));
}

void CPresPalette::UpdateModeButtons()
{
    const short mode = module->Engine().GetMode();
    for (short n = 0; n < 3; ++n)
        modeButtons[n]->SetValue(n == mode ? 1 : 0);
}

void CPresPalette::UpdateRateSlider()
{
    const Fixed rate = module->Engine().GetRate();
    for (short n = 0; n < CPresModule::kRates; ++n) {
        if (CPresModule::Rate(n) == rate) {
            const short value = short(CPresModule::kFastestSlider - n);
            rateSlider->SetValue(value);
            module->RateControlHandler(value);
            return;
        }
    }
    module->RateControlHandler(rateSlider->GetValue());
}

void CPresPalette::Step(long command)
{
    const short target = short(command == kForwardCommand ? shown + 1 : shown - 1);
    if (target < 0 || target > highest)
        return;
    short position = target;
    module->Engine().ProviderChanged(
        this, command == kForwardCommand ? CPlaybackEngine::kStepForward : CPlaybackEngine::kStepBack, &position);
}

void CPresPalette::DoCommand(long command)
{
    switch (command) {
    case CPresModule::kPlayOnce:
    case CPresModule::kPlayBackAndForth:
    case CPresModule::kPlayLoop:
        module->DoCommand(command);
        UpdateModeButtons();
        return;
    case CPresModule::kToggleFullScreen:
        module->DoCommand(command);
        return;
    case kPlayCommand:
        module->Engine().ProviderChanged(this, CPlaybackEngine::kTogglePlay, nullptr);
        return;
    case kBackCommand:
    case kForwardCommand:
        Step(command);
        return;
    default:
        if (rateSlider && command == rateSlider->GetClickCmd()) {
            module->RateControlHandler(rateSlider->GetValue());
            return;
        }
        CPIPalette::DoCommand(command);
    }
}

void CPresPalette::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    switch (reason) {
    case CPlaybackEngine::kShownPosition:
        shown = *static_cast<short*>(info);
        ShowPosition();
        return;
    case CPlaybackEngine::kHighestPosition:
        highest = *static_cast<short*>(info);
        ShowPosition();
        return;
    case CPlaybackEngine::kPlaybackEnded:
        playButton->SetValue(0);
        return;
    default:
        CPIPalette::ProviderChanged(provider, reason, info);
    }
}
