/*
 * Builds the lamp and manual-control widgets and keeps them in step with the current stand in both
 * directions. Button clicks arrive as commands in DoCommand and slider moves as provider changes,
 * and both are passed to the stand. Changes announced by the module come back through
 * ProviderChanged, which refreshes the widgets with MicroscopeToPalette. IStand has to run before
 * any of this, because the widget pointers are null until then.
 */
#include "CStand.h"

#include "CLampSlider.h"
#include "CMicroscopeModule.h"
#include "controls/CColourTextPane.h"
#include "documents/CCalibrationOverlay.h"
#include "foundation/ScopeGuard.h"
#include "shared/widgets/CNewIconButton.h"
#include "views/C3DPaneBorder.h"

using microscope::gRB;

namespace {

enum : short { kManualIcon = 50, kManualOffIcon = 51, kLockIcon = 52, kLockedIcon = 69, kSliderControl = 2 };
enum : long { kReadoutBorder = 207 };
// The lamp row and the manual-controls button keep to the section's bottom.
constexpr SizingOption kBottom = sizFIXEDBOTTOM;

} // namespace

CStand::CStand(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
    SizingOption hSizing, SizingOption vSizing)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
    if (gModule)
        DependUpon(gModule);
}

CStand::~CStand() = default;

// Places the widgets relative to the interior's bottom edge, and finishes with MicroscopeToPalette
// so that they start out showing the current stand. That call uses the slider and both buttons, so
// it has to come after they are made.
void CStand::IStand()
{
    LongRect interior;
    GetInterior(&interior);
    const short w = short(interior.right - interior.left);
    const short b = short(interior.bottom);
    itsManualButton = new CNewIconButton(this, this, 32, 32, short(w - 34), short(b - 36), sizFIXEDRIGHT, kBottom,
        CIconButton::kToggleButton, 1, 0, short(gRB + kManualIcon), short(gRB + kManualIcon),
        short(gRB + kManualOffIcon), short(gRB + kManualOffIcon));
    itsManualButton->SetClickCmd(kManualOn);
    itsManualButton->SetAuxClickCmd(kManualOff);
    itsLockButton = new CNewIconButton(this, this, 16, 16, 6, short(b - 33), sizFIXEDLEFT, kBottom,
        CIconButton::kToggleButton, 1, 0, short(gRB + kLockIcon), short(gRB + kLockIcon), short(gRB + kLockedIcon),
        short(gRB + kLockedIcon));
    itsLockButton->SetClickCmd(kUnlockLamp);
    itsLockButton->SetAuxClickCmd(kLockLamp);
    {
        // The back colour is read before the slider is made and put back when this block ends. The
        // guard refers to the local colour, which therefore has to be declared first.
        RGBColor background;
        GetBackColor(&background);
        ScopeGuard restore([&background] { RGBBackColor(&background); });
        itsSlider = new CLampSlider(short(gRB + kSliderControl), this, this);
    }
    itsSlider->Place(26, short(b - 34), true);
    itsSlider->SetActionProc(NewControlActionUPP(&CLampSlider::ActionProc));
    itsSlider->AddDependent(this);
    itsReadout = new CColourTextPane(this, this, 24, 12, 97, short(b - 30), sizFIXEDLEFT, kBottom, false);
    itsReadout->SetBorder(new C3DPaneBorder(kReadoutBorder));
    itsReadout->SetAlign(-1);
    itsReadout->SetColour(&LCD_GRAYBACKLIGHT);
    itsReadout->SetWantsClicks(true);
    itsReadout->SetText(CBetterString("0.0"), kNoTruncation, false);
    itsSlider->SetNumericDisplay(itsReadout);
    auto* units = new CColourTextPane(this, this, 6, 12, 124, short(b - 30), sizFIXEDLEFT, kBottom, false);
    units->SetText(CBetterString("V"), kNoTruncation, false);
    MicroscopeToPalette();
}

void CStand::DoCommand(long command)
{
    CMicroscope* stand = CurrentStand();
    switch (command) {
    case kManualOff:
    case kManualOn:
        // The command becomes the flag: kManualOn passes true and kManualOff false. Without a
        // stand the click changes nothing.
        if (stand)
            stand->SetManualControlsEnable(command == kManualOn);
        break;
    // Locking only disables the slider; the stand keeps its voltage.
    case kUnlockLamp:
        itsSlider->Enable();
        break;
    case kLockLamp:
        itsSlider->Disable();
        break;
    default:
        break;
    }
}

void CStand::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // The slider's reasons are handled apart and never reach the switch below, so they cannot be
    // taken for the module's. A voltage change goes to the stand, the start of a click is dropped,
    // and other reasons go to the base class.
    if (provider == itsSlider) {
        if (reason == CLampSlider::kVoltsChanged) {
            if (CMicroscope* stand = CurrentStand())
                stand->SetLampVolts(itsSlider->GetVoltsValue(), false);
        } else if (reason != CLampSlider::kClickStarts) {
            CBureaucrat::ProviderChanged(provider, reason, info);
        }
        return;
    }
    switch (reason) {
    case kLampChanged:
    case kManualControlsChanged:
    case kCapabilitiesChanged:
        MicroscopeToPalette();
        break;
    case CMicroscopeModule::kChangeSelected:
        MicSelected(static_cast<CMicroscope*>(info));
        break;
    default:
        break;
    }
}

void CStand::MicSelected(CMicroscope* microscope)
{
    SetEnabled(microscope != nullptr);
    MicroscopeToPalette();
}

// Copies the stand's lamp voltage and manual-control state into the widgets and enables only what
// its capabilities offer. Without a stand the slider goes to 0 and the buttons stay as they were.
void CStand::MicroscopeToPalette()
{
    CMicroscope* stand = CurrentStand();
    if (!stand) {
        itsSlider->SetValue(0);
        return;
    }
    const UInt32 capabilities = stand->GetCapabilities();
    if (capabilities & kMicroscopeHasLamp) {
        itsLockButton->Enable();
        // Value 0 of the lock button means unlocked. While it is locked, a refresh must not enable
        // the slider, or a change reported by the stand would undo the user's lock.
        if (itsLockButton->GetValue() == 0)
            itsSlider->Enable();
    } else {
        itsLockButton->Disable();
        itsSlider->Disable();
    }
    itsSlider->SetVoltsValue(stand->GetLampVolts());
    if (capabilities & kMicroscopeHasManualSwitch) {
        itsManualButton->Enable();
        // Value 0 stands for manual controls on and 1 for off, the reverse of the flag.
        itsManualButton->SetValue(stand->ManualControlsEnabled() ? 0 : 1);
    } else {
        itsManualButton->Disable();
    }
}
