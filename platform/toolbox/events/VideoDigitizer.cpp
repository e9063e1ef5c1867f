/*
 * Forwards the C-style VD calls to the C++ object behind a component instance. Each call checks
 * its required pointers, then OnDigitizer finds the VideoDigitizer and runs a small lambda on it,
 * whose result goes back to the caller unchanged. Calls with one required pointer go through
 * WithArgument, and the picture controls share GetControl and SetControl, which add the control's
 * number. No state is kept here.
 */
#include "toolbox/events/VideoDigitizer.h"

#include "toolbox/base/MacErrors.h"

namespace {

using toolbox::VideoDigitizer;

// The call on the instance's digitizer; badComponentType when it is none; paramErr for a missing argument.
template <class Call> VideoDigitizerError OnDigitizer(VideoDigitizerComponent ci, Call call)
{
    // The cast gives null both for a null implementation and for a component of another kind, so
    // the two end in the same error. It needs VideoDigitizer to stay a polymorphic class derived
    // from what ImplementationOf returns.
    auto* digitizer = dynamic_cast<VideoDigitizer*>(toolbox::ImplementationOf(ci));
    return digitizer ? call(*digitizer) : VideoDigitizerError(badComponentType);
}

// The argument is tested before the instance, so a null argument answers paramErr even when the
// instance is no digitizer either. The lambda gets a reference and need not test for null again.
template <class T, class Call> VideoDigitizerError WithArgument(VideoDigitizerComponent ci, T* argument, Call call)
{
    if (!argument)
        return paramErr;
    return OnDigitizer(ci, [&](VideoDigitizer& digitizer) { return call(digitizer, *argument); });
}

} // namespace

VideoDigitizerError VDGetDigitizerInfo(VideoDigitizerComponent ci, DigitizerInfo* info)
{
    return WithArgument(ci, info, [](VideoDigitizer& d, DigitizerInfo& i) { return d.GetDigitizerInfo(&i); });
}

VideoDigitizerError VDGetDMADepths(VideoDigitizerComponent ci, SInt32* depthArray, SInt32* preferredDepth)
{
    // Two required pointers do not fit WithArgument, so both are tested here, before the instance
    // is looked at.
    if (!depthArray || !preferredDepth)
        return paramErr;
    return OnDigitizer(ci, [&](VideoDigitizer& d) { return d.GetDMADepths(depthArray, preferredDepth); });
}

VideoDigitizerError VDGetNumberOfInputs(VideoDigitizerComponent ci, short* inputs)
{
    return WithArgument(ci, inputs, [](VideoDigitizer& d, short& n) { return d.GetNumberOfInputs(&n); });
}

VideoDigitizerError VDGetInputFormat(VideoDigitizerComponent ci, short input, short* format)
{
    // The input number is passed on without a range check; judging it is up to the digitizer.
    return WithArgument(ci, format, [input](VideoDigitizer& d, short& f) { return d.GetInputFormat(input, &f); });
}

VideoDigitizerError VDSetInput(VideoDigitizerComponent ci, short input)
{
    return OnDigitizer(ci, [input](VideoDigitizer& d) { return d.SetInput(input); });
}

VideoDigitizerError VDGetInput(VideoDigitizerComponent ci, short* input)
{
    return WithArgument(ci, input, [](VideoDigitizer& d, short& n) { return d.GetInput(&n); });
}

VideoDigitizerError VDSetInputStandard(VideoDigitizerComponent ci, short inputStandard)
{
    return OnDigitizer(ci, [inputStandard](VideoDigitizer& d) { return d.SetInputStandard(inputStandard); });
}

VideoDigitizerError VDGetActiveSrcRect(VideoDigitizerComponent ci, short inputStd, Rect* activeRect)
{
    return WithArgument(ci, activeRect, [inputStd](VideoDigitizer& d, Rect& r) { return d.GetActiveSrcRect(inputStd, &r); });
}

VideoDigitizerError VDGetMaxSrcRect(VideoDigitizerComponent ci, short inputStd, Rect* maxSrcRect)
{
    return WithArgument(ci, maxSrcRect, [inputStd](VideoDigitizer& d, Rect& r) { return d.GetMaxSrcRect(inputStd, &r); });
}

VideoDigitizerError VDGetVBlankRect(VideoDigitizerComponent ci, short inputStd, Rect* vBlankRect)
{
    return WithArgument(ci, vBlankRect, [inputStd](VideoDigitizer& d, Rect& r) { return d.GetVBlankRect(inputStd, &r); });
}

VideoDigitizerError VDSetDigitizerRect(VideoDigitizerComponent ci, Rect* digitizerRect)
{
    // The caller's rectangle is only read: the digitizer's method takes it as a const reference,
    // though the parameter here is a plain pointer.
    return WithArgument(ci, digitizerRect, [](VideoDigitizer& d, Rect& r) { return d.SetDigitizerRect(r); });
}

// Needs dest and destRect; the first is tested here, the second in WithArgument. The matrix and
// the mask are passed on even when null, so an implementation must be ready for that.
VideoDigitizerError VDSetPlayThruDestination(
    VideoDigitizerComponent ci, PixMapHandle dest, Rect* destRect, MatrixRecord* m, RgnHandle mask)
{
    if (!dest)
        return paramErr;
    return WithArgument(
        ci, destRect, [&](VideoDigitizer& d, Rect& r) { return d.SetPlayThruDestination(dest, r, m, mask); });
}

VideoDigitizerError VDGrabOneFrame(VideoDigitizerComponent ci)
{
    // With no argument to test, the only error added here is badComponentType.
    return OnDigitizer(ci, [](VideoDigitizer& d) { return d.GrabOneFrame(); });
}

namespace {

// Common path of the five picture control getters; the digitizer writes the value straight into
// the caller's variable.
VideoDigitizerError GetControl(VideoDigitizerComponent ci, VideoDigitizer::Control control, unsigned short* value)
{
    return WithArgument(ci, value, [control](VideoDigitizer& d, unsigned short& v) { return d.GetControl(control, &v); });
}

// Common path of the five setters. They take a pointer, but the digitizer gets a copy of the
// value, so it cannot report back through it a setting that it rounded or limited. A null pointer
// answers paramErr.
VideoDigitizerError SetControl(VideoDigitizerComponent ci, VideoDigitizer::Control control, unsigned short* value)
{
    return WithArgument(ci, value, [control](VideoDigitizer& d, unsigned short& v) { return d.SetControl(control, v); });
}

} // namespace

VideoDigitizerError VDGetBrightness(VideoDigitizerComponent ci, unsigned short* brightness)
{
    return GetControl(ci, VideoDigitizer::kBrightness, brightness);
}

VideoDigitizerError VDSetBrightness(VideoDigitizerComponent ci, unsigned short* brightness)
{
    return SetControl(ci, VideoDigitizer::kBrightness, brightness);
}

VideoDigitizerError VDGetContrast(VideoDigitizerComponent ci, unsigned short* contrast)
{
    return GetControl(ci, VideoDigitizer::kContrast, contrast);
}

VideoDigitizerError VDSetContrast(VideoDigitizerComponent ci, unsigned short* contrast)
{
    return SetControl(ci, VideoDigitizer::kContrast, contrast);
}

VideoDigitizerError VDGetHue(VideoDigitizerComponent ci, unsigned short* hue)
{
    return GetControl(ci, VideoDigitizer::kHue, hue);
}

VideoDigitizerError VDSetHue(VideoDigitizerComponent ci, unsigned short* hue)
{
    return SetControl(ci, VideoDigitizer::kHue, hue);
}

VideoDigitizerError VDGetSharpness(VideoDigitizerComponent ci, unsigned short* sharpness)
{
    return GetControl(ci, VideoDigitizer::kSharpness, sharpness);
}

VideoDigitizerError VDSetSharpness(VideoDigitizerComponent ci, unsigned short* sharpness)
{
    return SetControl(ci, VideoDigitizer::kSharpness, sharpness);
}

VideoDigitizerError VDGetSaturation(VideoDigitizerComponent ci, unsigned short* saturation)
{
    return GetControl(ci, VideoDigitizer::kSaturation, saturation);
}

VideoDigitizerError VDSetSaturation(VideoDigitizerComponent ci, unsigned short* saturation)
{
    return SetControl(ci, VideoDigitizer::kSaturation, saturation);
}
