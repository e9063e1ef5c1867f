/*
 * Builds the palette's controls and passes what the user does with them to the slide-show module.
 * Mode, options and full-screen clicks arrive in DoCommand as command numbers; the rate slider
 * reaches the module through a thumb proc during a drag and through its click command. The
 * transport bar and rate display follow their providers by dependency, so nothing is relayed to
 * them here. The two update methods read the engine and set existing controls, so the constructor
 * calls them last.
 */
#include "CPresPalette.h"

#include "CIconRadioButton.h"
#include "CPlaybackEngine.h"
#include "CPresModule.h"
#include "CQTController.h"
#include "CRateTextPane.h"
#include "shared/widgets/CNewIconPane.h"

#include "controls/CAnalogueClock.h"
#include "controls/CBetterCheckBox.h"
#include "controls/CButton.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Controls.h"
#include "views/C3DPaneBorder.h"

#include <cstring>

namespace {

enum : short { kModeTop = 150, kModeWidth = 36, kModeHeight = 16, kBarHeight = 16, kIconRadioProc = 2 };
enum : short { kSliderControl = 0, kOptionsControl = 1, kFullScreenControl = 2 };
enum : short { kModeIcon = 1, kSlowIcon = 4, kFastIcon = 5, kGroupBorder = 207, kSeparatorBorder = 79 };
constexpr short kModeLefts[] = { 12, 67, 122 };

// While the slider's thumb is dragged the rate follows it.
void PresRateThumbProc(ControlRef control, ControlPartCode)
{
    // The Control Manager passes only the control and its part, so the module has to be reached
    // through the global, which may be null.
    if (gModule && control)
        gModule->RateControlHandler(GetControlValue(control));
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
    // Keeps the plug-in's resources current while the title, icons and controls below are fetched
    // by number.
    CPlugLoader own(owner);
    Str255 title { 0 };
    // A Pascal string starts with its length, so length plus one bytes are copied, at most the 256
    // a Str255 holds. Without the string the title stays empty.
    if (StringHandle text = GetString(base))
        std::memcpy(title, *text, size_t((*text)[0]) + 1);
    SetPaletteTitle(title);
    CPane* main = GetMainPane();
    short width = 0, height = 0;
    main->GetLengths(&width, &height);
    clock = new CAnalogueClock(main, this, short(width - 18), 24, 9, 13, sizELASTIC, sizFIXEDTOP, 0, base);
    clock->PlaceAnalogueFrame(82, 10);
    clock->SetBorderHiding(true);
    transportBar = new CQTController(
        main, owner, width, kBarHeight, 0, short((height > 0 ? height : 230) - kBarHeight), sizELASTIC, sizFIXEDBOTTOM);
    transportBar->DependUpon(&owner->Engine());
    for (short n = 0; n < 3; ++n) {
        modeButtons[n] = new CIconRadioButton(main, this, kModeWidth, kModeHeight, kModeLefts[n], kModeTop, true,
            kIconRadioProc, short(base + kModeIcon + n));
        // Gives 8900, 8901 and 8902, in the order of the engine's modes 0 to 2.
        modeButtons[n]->SetClickCmd(CPresModule::kPlayOnce + n);
    }
    rateSlider = new CButton(short(base + kSliderControl), main, this);
    rateSlider->SetActionProc(PresRateThumbProc);
    new CNewIconPane(main, this, 20, 16, 1, 102, sizFIXEDLEFT, sizFIXEDTOP, short(base + kSlowIcon), true);
    new CNewIconPane(main, this, 25, 16, 141, 102, sizFIXEDLEFT, sizFIXEDTOP, short(base + kFastIcon), true);
    rateDisplay = new CRateTextPane(main, this, 54, 13, 55, 129);
    rateDisplay->SetBorder(new C3DPaneBorder(kGroupBorder));
    rateDisplay->DependUpon(owner);
    auto* separator = new CPane(main, this, 168, 0, 0, 92, sizFIXEDLEFT, sizFIXEDTOP);
    separator->SetBorder(new C3DPaneBorder(kSeparatorBorder));
    auto* options = new CButton(short(base + kOptionsControl), main, this);
    options->SetClickCmd(CPresModule::kOptions);
    fullScreenBox = new CBetterCheckBox(short(base + kFullScreenControl), main, this);
    fullScreenBox->SetClickCmd(CPresModule::kToggleFullScreen);
    // The clock, bar and check box exist by now, so the module can use their getters as soon as it
    // has the palette.
    owner->PaletteMade(this);
    UpdateModeButtons();
    UpdateRateSlider();
}

CPresPalette::~CPresPalette()
{
    // Another palette may have registered since, and its pointer must survive this one's end.
    if (module->GetPalette() == this)
        module->PaletteMade(nullptr);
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
    // The slider runs against the table: rate 0 sits at slider value 22, rate 5 at 17. The match
    // is exact, and among equal rates the first wins.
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

void CPresPalette::DoCommand(long command)
{
    switch (command) {
    case CPresModule::kPlayOnce:
    case CPresModule::kPlayBackAndForth:
    case CPresModule::kPlayLoop:
        module->DoCommand(command);
        // Read back from the engine after the module has acted, so the buttons show the mode in
        // force and not merely the one clicked.
        UpdateModeButtons();
        return;
    case CPresModule::kToggleFullScreen:
    case CPresModule::kOptions:
        module->DoCommand(command);
        return;
    default:
        if (rateSlider && command == rateSlider->GetClickCmd()) {
            module->RateControlHandler(rateSlider->GetValue());
            return;
        }
        CPIPalette::DoCommand(command);
    }
}
