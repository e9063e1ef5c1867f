/*
 * Drives one video digitizer component as a frame grabber. Construction opens it, reads its name
 * and abilities, picks a pixel depth, selects the first input and standard, and then reads the
 * rectangles that depend on them. Previews and single frames both go through one grab routine,
 * which scales the request up by the sub-sample factor, locks the target image and has the
 * digitizer play a frame into it. Changes of input or standard are wrapped in a scope that saves
 * and restores the capture state. Digitizer errors mostly become raised failures, while queries
 * about optional abilities just treat an error as a missing ability.
 */
#include "CVDIGFrameGrabber.h"

#include "CCaptureHub.h"
#include "app/CSessionLog.h"
#include "foundation/AlertFunctions.h"
#include "foundation/CStringTable.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWorld.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/VideoUtilities.h"

#include <cmath>
#include <exception>
#include <memory>

namespace {

enum : SInt32 { kDepth32 = 0x20, kGrey2 = 0x40, kGrey4 = 0x80, kGrey8 = 0x100 };
enum : short { kOtherInputName = 4, kStandardCount = 3, kLogWarning = 512 };
// One bit per input, all set: the inputs are listed without asking which of them are usable.
constexpr unsigned long kEveryInput = 0xFFFFFFFF;

using Getter = VideoDigitizerError (*)(VideoDigitizerComponent, unsigned short*);
using Setter = Getter;
struct PictureControl {
    Getter get;
    Setter set;
};
// Indexed by control id minus 1, so the order must match the ids in the header: hue is third
// because kHueControl is 3.
const PictureControl kControls[] = { { VDGetBrightness, VDSetBrightness }, { VDGetContrast, VDSetContrast },
    { VDGetHue, VDSetHue }, { VDGetSharpness, VDSetSharpness }, { VDGetSaturation, VDSetSaturation } };

void Check(VideoDigitizerError result)
{
    if (result != noErr)
        Failure(result, 0);
}

bool IsPictureControl(long id)
{
    return id >= CVDIGFrameGrabber::kFirstPictureControl && id <= CVDIGFrameGrabber::kLastPictureControl;
}

// The id must be a picture control, as nothing is checked here; callers test it with
// IsPictureControl or loop over the valid range.
const PictureControl& ControlOf(long id)
{
    return kControls[id - CVDIGFrameGrabber::kFirstPictureControl];
}

// The half range of the shown value: hue runs from -180 to 180, the others from -50 to 50.
double HalfRange(long id)
{
    return id == CVDIGFrameGrabber::kHueControl ? 180.0 : 50.0;
}

// A text of the module's list gRB + list.
CBetterString ModuleString(short list, short index)
{
    if (gCaptureHub)
        return gCaptureHub->ModuleText(list, index, {});
    CBetterString text;
    text.LoadIndString(short(gRB + list), index);
    return text;
}

// The grey depth codes of new images for the digitizer's grey DMA depths.
short ImageDepth(SInt32 dmaDepth)
{
    switch (dmaDepth) {
    case kGrey2:
        return 0x82;
    case kGrey4:
        return 0x84;
    case kGrey8:
        return 0x88;
    default:
        // Other codes equal their depth in bits, as 0x20 is 32, and pass through unchanged.
        return short(dmaDepth);
    }
}

// From sub-sampled to full digitizer coordinates: with factor 2, 320 by 240 becomes 640 by 480.
// The products must fit 16 bits.
Rect Scaled(Rect r, TVideoSize factor)
{
    return Rect { SInt16(r.top * factor), SInt16(r.left * factor), SInt16(r.bottom * factor),
        SInt16(r.right * factor) };
}

// The opposite of Scaled, with fractions dropped: an edge at 485 becomes 242 with factor 2.
Rect Reduced(Rect r, TVideoSize factor)
{
    return Rect { SInt16(r.top / factor), SInt16(r.left / factor), SInt16(r.bottom / factor),
        SInt16(r.right / factor) };
}

// The capture state saved around a change of the digitizer's input or standard, brought back however the change
// ends.
class CaptureStateScope {
public:
    explicit CaptureStateScope(CFrameGrabber& grabber)
        : grabber(grabber)
    {
        grabber.SaveCaptureState(&state);
    }
    // May throw, so that a failed restore after a successful change reaches the caller. During
    // unwinding a second exception would end the program, so there it is swallowed.
    ~CaptureStateScope() noexcept(false)
    {
        if (std::uncaught_exceptions() > pending) {
            try {
                grabber.RestoreCaptureState(&state);
            } catch (...) {
                // The first failure is the one reported.
            }
            return;
        }
        grabber.RestoreCaptureState(&state);
    }
    CaptureStateScope(const CaptureStateScope&) = delete;
    CaptureStateScope& operator=(const CaptureStateScope&) = delete;

private:
    CFrameGrabber& grabber;
    TCaptureState state {};
    // The count at construction is the baseline: only an exception begun since then marks the
    // change as failed, even if the scope was opened while another was already in flight.
    int pending = std::uncaught_exceptions();
};

} // namespace

CVDIGFrameGrabber::CVDIGFrameGrabber(ComponentRecord* component)
{
    SetPlugIn(gCaptureHub ? gCaptureHub->GetPlugIn() : nullptr);
    if (!component)
        return;
    digitizer = OpenComponent(component);
    if (!digitizer)
        Failure(memFullErr, 0);
    // A constructor that throws never has its destructor run, so this guard closes the component
    // on the way out; on a normal exit it does nothing.
    ScopeGuard closeOnFailure([this] {
        if (std::uncaught_exceptions() > 0) {
            CloseComponent(digitizer);
            digitizer = nullptr;
        }
    });
    Handle componentName = NewHandle(255);
    FailIfNull(componentName);
    ScopeGuard disposeName([componentName] { DisposeHandle(componentName); });
    ComponentDescription description {};
    Check(GetComponentInfo(component, &description, componentName, nullptr, nullptr));
    name = ModuleString(kNameTexts, kNamePrefix);
    // Appending may allocate memory, which can move an unlocked handle's block while its
    // characters are being read.
    HLock(componentName);
    name += CBetterString(reinterpret_cast<ConstStr255Param>(*componentName));
    HUnlock(componentName);

    DigitizerInfo info {};
    Check(VDGetDigitizerInfo(digitizer, &info));
    // A quarter of the area is half of each side, hence sub-sampling by 2; a sixteenth is a
    // quarter of each side, hence by 4.
    flags = ((info.outputCapabilityFlags & digiOutDoesQuarter) ? long(kSubSampleBy2) : 0L)
        | ((info.outputCapabilityFlags & digiOutDoesSixteenth) ? long(kSubSampleBy4) : 0L);
    manufacturer = description.componentManufacturer;
    cardID = description.componentSubType;
    ChoosePreferredDepth(info.outputCapabilityFlags);
    {
        // The block ends the scope, and so restores the state, before SetInputStandard opens a
        // scope of its own.
        CaptureStateScope scope(*this);
        Check(VDSetInput(digitizer, 0));
    }
    SetInputStandard(1);
    // Comes last because the rectangles are asked for by the standard that was just set.
    CalcRects();
}

CVDIGFrameGrabber::~CVDIGFrameGrabber()
{
    delete previewImage;
    if (digitizer)
        CloseComponent(digitizer);
}

void CVDIGFrameGrabber::ChoosePreferredDepth(SInt32 outputFlags)
{
    SInt32 supported = 0;
    // A digitizer that cannot list its depths is judged by its output flags instead. Without a
    // preferred depth, 32 bits are taken if supported, otherwise 8-bit grey, which ImageDepth
    // turns into 0x88.
    if (VDGetDMADepths(digitizer, &supported, &preferredDepth) != noErr) {
        preferredDepth = 0;
        supported = (outputFlags & digiOutDoes32) ? kDepth32 : 0;
    }
    if (preferredDepth == 0)
        preferredDepth = (supported & kDepth32) ? kDepth32 : kGrey8;
}

void CVDIGFrameGrabber::CalcRects()
{
    if (!digitizer)
        return;
    // Read afresh from the digitizer on each call, so that repeated calls never divide an already
    // reduced rectangle again.
    Check(VDGetActiveSrcRect(digitizer, digitizerStandard, &frameRect));
    Check(VDGetMaxSrcRect(digitizer, digitizerStandard, &maxRect));
    Check(VDGetVBlankRect(digitizer, digitizerStandard, &vblRect));
    const TVideoSize factor = GetSubSample();
    frameRect = Reduced(frameRect, factor);
    maxRect = Reduced(maxRect, factor);
    vblRect = Reduced(vblRect, factor);
}

void CVDIGFrameGrabber::GrabInto(CGWorld& image, Rect digitizerRect, Rect playThrough, bool clearUncovered)
{
    Check(VDSetDigitizerRect(digitizer, &digitizerRect));
    // The digitizer writes straight into the image's pixels, so they must stay locked until the
    // grab has ended, on the failure path as well.
    image.Lock();
    try {
        Check(VDSetPlayThruDestination(digitizer, image.GetPixMap(false), &playThrough, nullptr, nullptr));
        Rect bounds;
        image.GetSize(&bounds);
        // A 320 by 240 frame in a 640 by 480 image would leave old pixels around it, so the image
        // is cleared before the grab.
        if (clearUncovered && !RectInRect(&bounds, &playThrough))
            image.Clear();
        Check(VDGrabOneFrame(digitizer));
    } catch (...) {
        image.Unlock();
        // Logged before anything else can replace the last error, then raised again unchanged for
        // the caller.
        LogVDIGError();
        throw;
    }
    image.Unlock();
}

// The grabber keeps ownership: the returned image lasts until the next preview, TearDownPreview or
// destruction. Without a rectangle the present preview image, if any, is returned and nothing is
// grabbed.
CGWorld* CVDIGFrameGrabber::CapturePreview(Rect* requested)
{
    if (!digitizer || !requested)
        return previewImage;
    delete previewImage;
    previewImage = nullptr;
    // A failed grab leaves no preview image: the caller never sees an earlier frame as the new one.
    auto image = std::make_unique<CGWorld>(requested, ImageDepth(preferredDepth), nullptr, 0);
    // No clearing is needed, since the frame is played into the very rectangle the image was made
    // from.
    GrabInto(*image, Scaled(*requested, GetSubSample()), *requested, false);
    previewImage = image.release();
    return previewImage;
}

void CVDIGFrameGrabber::TearDownPreview()
{
    delete previewImage;
    previewImage = nullptr;
    CFrameGrabber::TearDownPreview();
}

void CVDIGFrameGrabber::CaptureFrame(CGWorld* image, Rect* source, Rect* destination)
{
    if (!digitizer || !image)
        return;
    Rect digitizerRect, playThrough;
    // The rectangles count only as a pair; if either is missing, both are worked out from the
    // image's size.
    if (source && destination) {
        digitizerRect = *source;
        playThrough = *destination;
    } else {
        Rect bounds;
        image->GetSize(&bounds);
        MakeTargetRects(&bounds, &digitizerRect, &playThrough);
    }
    GrabInto(*image, Scaled(digitizerRect, GetSubSample()), playThrough, true);
}

void CVDIGFrameGrabber::GetInputList(CStringTable* inputs, unsigned long* enabled)
{
    if (!digitizer || !inputs)
        return;
    try {
        short last = 0;
        Check(VDGetNumberOfInputs(digitizer, &last));
        // The digitizer reports its highest input index, counted from 0, so an answer of 2 means
        // three inputs.
        for (short input = 0; input <= last; ++input) {
            short format = 0;
            Check(VDGetInputFormat(digitizer, input, &format));
            // Text lists count from 1, so format 0 takes entry 1; a format outside the known range
            // takes the entry for other inputs.
            const short entry = format >= compositeIn && format <= rgbComponentIn ? short(format + 1) : short(kOtherInputName);
            CBetterString text = ModuleString(kInputTexts, entry);
            if (OSErr err = ResError(); err != noErr)
                Failure(err, 0);
            inputs->Add(new CBetterString(text));
        }
        if (enabled)
            *enabled = kEveryInput;
    } catch (const CException&) {
        // The inputs named so far stay listed.
    }
}

void CVDIGFrameGrabber::SetInput(short input)
{
    if (!digitizer)
        return;
    CaptureStateScope scope(*this);
    // Callers count inputs from 1 and the digitizer from 0; GetInput adds the 1 back, which leaves
    // 0 to mean no digitizer.
    Check(VDSetInput(digitizer, short(input - 1)));
}

short CVDIGFrameGrabber::GetInput()
{
    if (!digitizer)
        return 0;
    short input = 0;
    Check(VDGetInput(digitizer, &input));
    return short(input + 1);
}

void CVDIGFrameGrabber::GetInputStandardList(CStringTable* standards, unsigned long* enabled)
{
    if (standards) {
        CPlugLoader own(GetPlugIn());
        standards->LoadStrings(short(gRB + kStandardTexts));
    }
    if (!enabled)
        return;
    *enabled = 0;
    DigitizerInfo info {};
    if (!digitizer || VDGetDigitizerInfo(digitizer, &info) != noErr)
        return;
    // Bit n stands for standard n + 1: input flags with bits 0 and 2 set enable standards 1 and 3.
    // The mask was cleared beforehand, so a failed query enables none.
    for (short n = 0; n < kStandardCount; ++n) {
        if (info.inputCapabilityFlags & (1L << n))
            *enabled |= 1UL << n;
    }
}

void CVDIGFrameGrabber::SetInputStandard(short standard)
{
    if (!digitizer)
        return;
    CaptureStateScope scope(*this);
    // Remembered even when outside 1 to 3, in which case the digitizer keeps its standard.
    // digitizerStandard follows only after the digitizer has accepted the change, because
    // CalcRects relies on it.
    inputStandard = standard;
    if (standard >= 1 && standard <= kStandardCount) {
        Check(VDSetInputStandard(digitizer, short(standard - 1)));
        digitizerStandard = short(standard - 1);
    }
}

short CVDIGFrameGrabber::GetInputStandard()
{
    return inputStandard;
}

// A trial read: an error means the digitizer lacks the control and is not raised. MakeControls and
// GetListOfControls both use it, so they offer the same set.
bool CVDIGFrameGrabber::ControlAnswers(long id)
{
    unsigned short value = 0;
    return digitizer && ControlOf(id).get(digitizer, &value) == noErr;
}

void CVDIGFrameGrabber::MakeControls(CPane* enclosure)
{
    for (long id = kFirstPictureControl; id <= kLastPictureControl; ++id) {
        if (ControlAnswers(id))
            MakeStandardControl(enclosure, id);
    }
}

std::set<long> CVDIGFrameGrabber::GetListOfControls(bool)
{
    std::set<long> controls;
    for (long id = kFirstPictureControl; id <= kLastPictureControl; ++id) {
        if (ControlAnswers(id))
            controls.insert(id);
    }
    return controls;
}

long CVDIGFrameGrabber::ShownValue(long id, unsigned short value)
{
    const double half = HalfRange(id);
    // Maps 0 to 65535 onto the shown range and rounds: for brightness 0 gives -50, 32768 gives 0
    // and 65535 gives 50.
    return std::lround(double(value) * 2.0 * half / 65535.0 - half);
}

unsigned short CVDIGFrameGrabber::DigitizerValue(long id, double shown)
{
    const double half = HalfRange(id);
    // Truncates, so a shown 0 gives 32767, which ShownValue rounds back to 0. The shown value must
    // lie within the control's range, as the result keeps only 16 bits.
    return static_cast<unsigned short>(long(std::trunc((shown + half) * 65535.0 / (2.0 * half))));
}

double CVDIGFrameGrabber::GetControlValue(long id)
{
    if (!digitizer || !IsPictureControl(id))
        return 0;
    unsigned short value = 0;
    Check(ControlOf(id).get(digitizer, &value));
    return double(ShownValue(id, value));
}

void CVDIGFrameGrabber::SetControlValue(long id, double value)
{
    if (digitizer && IsPictureControl(id)) {
        unsigned short digitizerValue = DigitizerValue(id, value);
        // A refused value raises here, before the base class is told of it. Ids that are not
        // picture controls go to the base class alone.
        Check(ControlOf(id).set(digitizer, &digitizerValue));
    }
    CFrameGrabber::SetControlValue(id, value);
}

void CVDIGFrameGrabber::LogVDIGError()
{
    CBetterString message;
    {
        CPlugLoader own(GetPlugIn());
        if (CPlugInManager* manager = ApplicationPlugInManager())
            manager->LoadPluginAtEndOfChain();
        message = ModuleString(kErrorTexts, kErrorLead);
        Str255 text = { 0 };
        GetErrorMsgText(short(gLastError), gLastMessage, text);
        // The first byte of a Pascal string is its length; 0 means no text was found, and a stock
        // text stands in. The error number follows in brackets either way.
        message += text[0] ? CBetterString(text) : ModuleString(kErrorTexts, kNoErrorText);
    }
    message += " (";
    message += CBetterString(long(gLastError));
    message += ")";
    if (gSessionLog)
        gSessionLog->AddMessage(message, kLogWarning);
}
