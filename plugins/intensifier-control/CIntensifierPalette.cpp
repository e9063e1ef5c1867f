/*
 * Builds the palette's controls and keeps them in step with the device in both directions. The
 * constructor lays out the high voltage row, the slider and the check boxes. After that an Idle
 * pass copies the device's settings and status into the controls, while ProviderChanged and
 * DoCommand carry a click the other way, through SwitchHighVoltage, SetSensitivity or RunBox.
 * Those three put the control back and rethrow when the device refuses, whereas Idle drops
 * failures. The silence flag and the retry tick, shared by FollowAnswers, StatusDue and Idle,
 * decide whether a pass asks for the status.
 */
#include "CIntensifierPalette.h"

#include "CImageIntensifier.h"
#include "CIntensifierModule.h"
#include "controls/CCheckBox.h"
#include "controls/CClickIconPane.h"
#include "controls/CSliderPanel.h"
#include "controls/CStaticText.h"
#include "controls/CThreadAnimatedIconPane.h"
#include "foundation/Failure.h"
#include "foundation/QXSound.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/quickdraw/QuickDrawText.h"

#include <algorithm>

namespace {

enum : short { kTitleItem = 3 };
// Items of the list at gRB + 1; the title above comes from the list at gRB itself.
enum : short { kHVLabelItem = 1, kSensitivityItem = 2, kSilentItem = 8, kNoPortItem = 9 };
// The labels of the check boxes (STR# resource base + 1), by box.
constexpr short kBoxLabels[CIntensifierPalette::kBoxCount] = { 3, 4, 5, 6, 7 };
// The check boxes from the top: automatic sensitivity, gate, illumination, bias, bias mode.
constexpr short kBoxOrder[CIntensifierPalette::kBoxCount]
    = { CIntensifierPalette::kASCBox, CIntensifierPalette::kGateBox, CIntensifierPalette::kIlluminationBox,
          CIntensifierPalette::kBiasBox, CIntensifierPalette::kBiasModeBox };
enum : short { kOnIcon = 1, kOffIcon = 5, kSensitivityIcon = 15, kHVIcon = 16, kHVFrames = 4, kHVFrameDelay = 150 };
enum : short { kFaultSound = 0, kOnSound = 1 };
enum : short { kDefaultWidth = 220, kMargin = 8, kButtonTop = 6, kButtonPitch = 30, kIconSize = 16 };
// Five boxes from 108 at a pitch of 20 put the last one at 188 to 206.
enum : short {
    kSliderTop = 40,
    kSliderHeight = 60,
    kBoxTop = 108,
    kBoxHeight = 18,
    kBoxPitch = 20,
    kBoxMarkWidth = 28
};

CBetterString ListText(CModule* module, short list, short index)
{
    CPlugLoader own(module);
    CBetterString text;
    text.LoadIndString(list, index);
    return text;
}

} // namespace

CIntensifierPalette::CIntensifierPalette(CPaletteDock* dock, CModule* module)
    : CPIPalette(dock, module)
{
    SetSignature(kSignature);
    SetIcon(gRB);
    Str255 text;
    ListText(module, gRB, kTitleItem).GetPStr(text);
    SetPaletteTitle(text);

    CPlugLoader own(module);
    short w = 0, h = 0;
    GetMainPane()->GetLengths(&w, &h);
    if (w <= 0)
        w = kDefaultWidth;
    MakeHighVoltagePane(w);
    // Must exist before MakeBoxes runs, because the FollowBoxes at its end enables or disables the
    // slider. At the default width of 220 the slider is 204 wide.
    itsSlider = new CSliderPanel(GetMainPane(), this, short(w - 2 * kMargin), kSliderHeight, kMargin, kSliderTop,
        CImageIntensifier::kMinSensitivity, CImageIntensifier::kMaxSensitivity, 0.1,
        GetCIcon(short(gRB + kSensitivityIcon)), CBetterString(""), ListText(module, short(gRB + 1), kSensitivityItem),
        sizELASTIC, sizFIXEDTOP);
    MakeBoxes(w);
}

void CIntensifierPalette::MakeHighVoltagePane(short width)
{
    CPane* main = GetMainPane();
    itsOnButton
        = new CClickIconPane(main, this, kMargin, kButtonTop, sizFIXEDLEFT, sizFIXEDTOP, short(gRB + kOnIcon), 0);
    itsOffButton = new CClickIconPane(
        main, this, short(kMargin + kButtonPitch), kButtonTop, sizFIXEDLEFT, sizFIXEDTOP, short(gRB + kOffIcon), 0);
    for (CClickIconPane* button : { itsOnButton, itsOffButton }) {
        button->tracks = true;
        button->toggles = true;
        button->oneWay = true;
    }
    // Matches itsAnimating, which starts false: high voltage counts as off until a status says
    // otherwise.
    itsOffButton->SetValue(true, false);
    const short labelLeft = short(kMargin + 2 * kButtonPitch + 4);
    // At a width of 220 the label runs from 72 to 188 and the icon starts at 196, so one margin
    // stays free between them.
    itsLabel = new CStaticText(main, this, short(width - labelLeft - kIconSize - 2 * kMargin), 16, labelLeft,
        short(kButtonTop + 5), sizFIXEDLEFT, sizFIXEDTOP, -1);
    ShowLabel(kHVLabelItem);
    itsHVIcon = new CThreadAnimatedIconPane(main, this, kIconSize, kIconSize, short(width - kIconSize - kMargin),
        short(kButtonTop + 4), sizFIXEDRIGHT, sizFIXEDTOP, short(gRB + kHVIcon), kHVFrames, kHVFrameDelay);
    itsHVIcon->SetFrame(0);
}

void CIntensifierPalette::MakeBoxes(short width)
{
    // StringWidth below measures in the current font, so the font is set before the first label is
    // measured.
    TextFont(systemFont);
    TextSize(0);
    for (short row = 0; row < kBoxCount; ++row) {
        const short box = kBoxOrder[row];
        Str255 title;
        ListText(GetModule(), short(gRB + 1), kBoxLabels[box]).GetPStr(title);
        // As wide as its label, so that a narrow dock does not cut it.
        const short boxWidth = short(std::min(StringWidth(title) + kBoxMarkWidth, width - 2 * kMargin));
        auto* check = new CCheckBox(boxWidth, kBoxHeight, kMargin, short(kBoxTop + row * kBoxPitch), title, true,
            checkBoxProc, GetMainPane(), this);
        check->SetClickCmd(gRB + box);
        // Stored by box number, not by row, because RunBox and the box constants index this array.
        itsBoxes[size_t(box)] = check;
    }
    // Start-up puts the device in bias mode and ShowStatus does not read that setting, so the box
    // has to begin checked; FollowBoxes then disables the bias box.
    itsBoxes[kBiasModeBox]->SetValue(1);
    FollowBoxes();
}

CImageIntensifier& CIntensifierPalette::Device() const
{
    // Checks only that a device exists. One that is not initialised is still returned, and its own
    // commands do the failing.
    CImageIntensifier* device = gIntensifier ? gIntensifier->GetDevice() : nullptr;
    if (!device)
        Failure(kErrNoSerialServer, 0);
    return *device;
}

void CIntensifierPalette::PlaySound(short offset)
{
    CPlugLoader own(GetModule());
    PlaySoundRes(short(gRB + offset));
}

void CIntensifierPalette::SetContentEnabled(bool enabled)
{
    itsEnabled = enabled;
    // The label stays legible: it tells why the rest is disabled.
    for (CPane* pane : { static_cast<CPane*>(itsOnButton), static_cast<CPane*>(itsOffButton),
             static_cast<CPane*>(itsHVIcon), static_cast<CPane*>(itsSlider) })
        SetPaneEnabled(pane, enabled);
    for (CCheckBox* box : itsBoxes)
        SetPaneEnabled(box, enabled);
    // The loop above enabled every box and the slider, so the ones that depend on another box are
    // disabled again here.
    if (enabled)
        FollowBoxes();
    GetMainPane()->Refresh();
}

void CIntensifierPalette::SetPaneEnabled(CPane* pane, bool enabled)
{
    // Idle reaches this on each status it shows; leaving early when nothing changes spares a
    // redraw.
    if (bool(pane->GetEnabled()) == enabled)
        return;
    if (enabled)
        pane->Enable();
    else
        pane->Disable();
    pane->Refresh();
}

void CIntensifierPalette::FollowBoxes()
{
    SetPaneEnabled(itsSlider, !itsBoxes[kASCBox]->GetValue());
    SetPaneEnabled(itsBoxes[kBiasBox], !itsBoxes[kBiasModeBox]->GetValue());
}

void CIntensifierPalette::UpdateIcon()
{
    const bool run = itsOnButton->value;
    // Acts only on a change between run and itsAnimating, so repeated idle passes do not restart a
    // running animation. Stopping goes back to frame 0.
    if (run && !itsAnimating)
        itsHVIcon->Start();
    else if (!run && itsAnimating) {
        itsHVIcon->Stop();
        itsHVIcon->SetFrame(0);
        itsHVIcon->Refresh();
    }
    itsAnimating = run;
}

void CIntensifierPalette::ShowHighVoltage(bool on)
{
    itsOnButton->SetValue(on, false);
    itsOffButton->SetValue(!on, false);
}

void CIntensifierPalette::ShowStatus(CImageIntensifier& device)
{
    itsBoxes[kASCBox]->SetValue(device.GetASC() ? 1 : 0);
    itsBoxes[kGateBox]->SetValue(device.GetGate() ? 1 : 0);
    itsBoxes[kIlluminationBox]->SetValue(device.GetIllumination() ? 1 : 0);
    FollowBoxes();
    SInt32 first = 0, highVoltage = 0, bias = 0;
    double sensitivity = 0;
    // May throw. The slider, the buttons, the bias box and the icon are written only after it, so
    // they keep their last values when the read fails.
    device.GetStatus(first, sensitivity, highVoltage, bias);
    itsBoxes[kBiasBox]->SetValue(bias ? 1 : 0);
    itsSensitivity = sensitivity;
    itsSlider->SetValue(sensitivity);
    itsSlider->Refresh();
    // Zero is the code for high voltage on; any other value shows it as off.
    ShowHighVoltage(highVoltage == 0);
    // The fault sound plays once per fault: the flag is cleared only when the high voltage is seen
    // on again, not when the fault bits merely go away.
    if (highVoltage == 0)
        itsFaultSounded = false;
    else if ((highVoltage & CImageIntensifier::kFaultBits) && !itsFaultSounded) {
        itsFaultSounded = true;
        PlaySound(kFaultSound);
    }
    UpdateIcon();
}

void CIntensifierPalette::ShowLabel(short item)
{
    // Called on every idle pass, so the text is loaded and redrawn only when the item changes.
    if (item == itsLabelItem)
        return;
    itsLabelItem = item;
    Str255 text;
    ListText(GetModule(), short(gRB + 1), item).GetPStr(text);
    itsLabel->SetTextString(text);
    itsLabel->Refresh();
}

void CIntensifierPalette::FollowAnswers(CImageIntensifier& device)
{
    const bool silent = !device.Answers();
    // Only the step into silence starts the back-off here; later passes in the same silence leave
    // the tick alone. The label is set even without a change, since ShowNotReady may have left
    // another text.
    if (silent != itsSilent) {
        itsSilent = silent;
        if (silent)
            itsRetryTick = TickCount() + kSilentRetryTicks;
    }
    ShowLabel(silent ? kSilentItem : kHVLabelItem);
}

void CIntensifierPalette::ShowNotReady(CImageIntensifier* device)
{
    const bool noPort = !device || !device->GetQueue() || device->NotReadyError() == kErrSerialNoPort;
    ShowLabel(noPort ? kNoPortItem : kSilentItem);
}

bool CIntensifierPalette::StatusDue() const
{
    // The signed difference keeps working when the tick count wraps: with a retry at 100 and a
    // count of 0xFFFFFFF0 it is -116, so not yet due.
    return !itsSilent || SInt32(TickCount() - itsRetryTick) >= 0;
}

void CIntensifierPalette::Idle()
{
    CImageIntensifier* device = nullptr;
    try {
        // itsEnabled starts true, so the first pass forces the controls into the right state even
        // when the flag already agrees.
        const bool first = !itsUpdated;
        itsUpdated = true;
        device = gIntensifier ? gIntensifier->GetDevice() : nullptr;
        if (device && device->IsInitialised()) {
            if (!itsEnabled || first)
                SetContentEnabled(true);
            // Picks up an answer that a command got since the last pass; itsSilent is then false
            // and the status is due at once, without waiting for the back-off.
            FollowAnswers(*device);
            if (StatusDue()) {
                // Set before the request, so that a read that fails during a silence waits another
                // 1800 ticks, about 30 seconds. While the device answers, StatusDue ignores the
                // tick.
                itsRetryTick = TickCount() + kSilentRetryTicks;
                ShowStatus(*device);
            }
            FollowAnswers(*device);
        } else {
            if (itsEnabled || first)
                SetContentEnabled(false);
            ShowNotReady(device);
        }
    } catch (const toolbox::ThreadDisposal&) {
        // Must leave Idle; the catch-all below would otherwise swallow it.
        throw;
    } catch (...) {
        // The palette keeps what it showed; the next idle asks again, unless the device went silent.
        if (device && device->IsInitialised())
            FollowAnswers(*device);
    }
}

void CIntensifierPalette::SwitchHighVoltage(bool on)
{
    // The clicked button is already down when this runs. On failure only that one is raised, and
    // the other was not touched yet, so neither shows a state the device did not take.
    CClickIconPane* pressed = on ? itsOnButton : itsOffButton;
    try {
        if (on)
            PlaySound(kOnSound);
        Device().SetHV(on);
    } catch (...) {
        pressed->SetValue(false, false);
        throw;
    }
    (on ? itsOffButton : itsOnButton)->SetValue(false, false);
    UpdateIcon();
}

void CIntensifierPalette::SetSensitivity(double value)
{
    try {
        Device().SetSensitivity(value);
        itsSensitivity = value;
    } catch (...) {
        // itsSensitivity is the last value that the device took or reported, so the slider returns
        // to that.
        itsSlider->SetValue(itsSensitivity);
        itsSlider->Refresh();
        throw;
    }
}

void CIntensifierPalette::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == kClickIconClicked && (provider == itsOnButton || provider == itsOffButton)) {
        SwitchHighVoltage(provider == itsOnButton);
        return;
    }
    // The info pointer is read as a double; a null one goes to the base class with everything
    // else.
    if (provider == itsSlider && reason == 'SPVl' && info) {
        SetSensitivity(*static_cast<double*>(info));
        return;
    }
    CPIPalette::ProviderChanged(provider, reason, info);
}

void CIntensifierPalette::RunBox(short box)
{
    CCheckBox* check = itsBoxes[size_t(box)];
    // The box has already changed when its command arrives, so this is the wanted state and its
    // opposite is the one to restore on failure.
    const UInt8 on = check->GetValue() ? 1 : 0;
    CImageIntensifier& device = Device();
    try {
        switch (box) {
        case kASCBox:
            device.SetASC(on);
            break;
        case kBiasBox:
            device.SetBias(on);
            break;
        case kIlluminationBox:
            device.SetIllumination(on);
            break;
        case kGateBox:
            device.SetGate(on);
            break;
        default:
            device.SetBiasMode(on);
            break;
        }
    } catch (...) {
        check->SetValue(on ? 0 : 1);
        throw;
    }
    // Shows the mode the device object holds after the command, before FollowBoxes uses it to
    // enable or disable the bias box.
    if (box == kBiasModeBox)
        check->SetValue(device.GetBiasMode() ? 1 : 0);
    FollowBoxes();
}

void CIntensifierPalette::DoCommand(long command)
{
    // Inverse of the numbering in MakeBoxes: with gRB at 16200, command 16203 is box 3, the gate.
    // The range is checked as a long, before the cast to short could fold a distant command into
    // it.
    const long box = command - gRB;
    if (box >= 0 && box < kBoxCount)
        RunBox(short(box));
    else
        CPIPalette::DoCommand(command);
}
