/*
 * Declares the digitizer calls, the codes and records they exchange, and the base class that a
 * digitizer implements. A program calls the VD functions with a component instance; each checks
 * its required pointers and forwards to the virtual method of the matching name, while the ten
 * picture control calls meet in GetControl and SetControl. A digitizer derives from VideoDigitizer
 * and overrides only what it supports, since the base answers everything else with an error.
 */
#pragma once

// The video digitizer calls of QuickTime over components of type 'vdig' registered in this process
// (Components.h). Each call reaches the instance's toolbox::VideoDigitizer; a call the digitizer does not
// implement answers digiUnimpErr, and an instance that is not an open digitizer badComponentType.

#include "toolbox/events/Components.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

// Only another name for ComponentInstance, so the compiler accepts an instance of any component
// here; whether it is a digitizer is found out at run time, in each call.
typedef ComponentInstance VideoDigitizerComponent;
typedef ComponentResult VideoDigitizerError;

enum : OSType { videoDigitizerComponentType = 'vdig' };
enum : OSErr { digiUnimpErr = -2201, badComponentType = -3005 };

// Input and output capability flags.
enum : SInt32 {
    // Single bits, to be combined with or: NTSC and PAL together make 3. The three input standards
    // use the bit whose number is the standard's own value below, so palIn (1) goes with 1L << 1.
    digiInDoesNTSC = 1L << 0,
    digiInDoesPAL = 1L << 1,
    digiInDoesSECAM = 1L << 2,
    digiOutDoes32 = 1L << 5,
    digiOutDoesQuarter = 1L << 13,
    digiOutDoesSixteenth = 1L << 14
};
// Input standards and formats.
enum : short { ntscIn = 0, palIn = 1, secamIn = 2 };
// A separate numbering from the input standards, with the same values: 1 is sVideoIn here but
// palIn there, so the two must not be mixed.
enum : short { compositeIn = 0, sVideoIn = 1, rgbComponentIn = 2 };

// Filled in by the digitizer. VDGetDigitizerInfo does not clear it first, so a field that the
// implementation leaves alone keeps what the caller had in it.
struct DigitizerInfo {
    short vdigType;
    SInt32 inputCapabilityFlags;
    SInt32 outputCapabilityFlags;
    SInt32 inputCurrentFlags;
    SInt32 outputCurrentFlags;
    short slot;
    GDHandle gdh;
    GDHandle maskgdh;
    short minDestHeight;
    short minDestWidth;
    short maxDestHeight;
    short maxDestWidth;
    short blendLevels;
    SInt32 reserved;
};

struct MatrixRecord {
    SInt32 matrix[3][3];
};

VideoDigitizerError VDGetDigitizerInfo(VideoDigitizerComponent ci, DigitizerInfo* info);
// Both pointers are required; paramErr is answered when either is null.
VideoDigitizerError VDGetDMADepths(VideoDigitizerComponent ci, SInt32* depthArray, SInt32* preferredDepth);
VideoDigitizerError VDGetNumberOfInputs(VideoDigitizerComponent ci, short* inputs);
VideoDigitizerError VDGetInputFormat(VideoDigitizerComponent ci, short input, short* format);
VideoDigitizerError VDSetInput(VideoDigitizerComponent ci, short input);
VideoDigitizerError VDGetInput(VideoDigitizerComponent ci, short* input);
VideoDigitizerError VDSetInputStandard(VideoDigitizerComponent ci, short inputStandard);
VideoDigitizerError VDGetActiveSrcRect(VideoDigitizerComponent ci, short inputStd, Rect* activeRect);
VideoDigitizerError VDGetMaxSrcRect(VideoDigitizerComponent ci, short inputStd, Rect* maxSrcRect);
VideoDigitizerError VDGetVBlankRect(VideoDigitizerComponent ci, short inputStd, Rect* vBlankRect);
VideoDigitizerError VDSetDigitizerRect(VideoDigitizerComponent ci, Rect* digitizerRect);
// dest and destRect are required, while m and mask may be null and reach the digitizer that way.
VideoDigitizerError VDSetPlayThruDestination(
    VideoDigitizerComponent ci, PixMapHandle dest, Rect* destRect, MatrixRecord* m, RgnHandle mask);
VideoDigitizerError VDGrabOneFrame(VideoDigitizerComponent ci);
VideoDigitizerError VDGetBrightness(VideoDigitizerComponent ci, unsigned short* brightness);
// The setters read the new value through the pointer, as do those for the other controls, and
// leave the caller's variable as it was.
VideoDigitizerError VDSetBrightness(VideoDigitizerComponent ci, unsigned short* brightness);
VideoDigitizerError VDGetContrast(VideoDigitizerComponent ci, unsigned short* contrast);
VideoDigitizerError VDSetContrast(VideoDigitizerComponent ci, unsigned short* contrast);
VideoDigitizerError VDGetHue(VideoDigitizerComponent ci, unsigned short* hue);
VideoDigitizerError VDSetHue(VideoDigitizerComponent ci, unsigned short* hue);
VideoDigitizerError VDGetSharpness(VideoDigitizerComponent ci, unsigned short* sharpness);
VideoDigitizerError VDSetSharpness(VideoDigitizerComponent ci, unsigned short* sharpness);
VideoDigitizerError VDGetSaturation(VideoDigitizerComponent ci, unsigned short* saturation);
VideoDigitizerError VDSetSaturation(VideoDigitizerComponent ci, unsigned short* saturation);

namespace toolbox {

// A video digitizer component's instance: every call it does not override answers digiUnimpErr.
class VideoDigitizer : public ComponentImplementation {
public:
    // The picture controls by number: brightness, contrast, hue, sharpness, saturation.
    enum Control { kBrightness, kContrast, kHue, kSharpness, kSaturation };

    // Called through the VD functions, the pointers of the Get methods are never null, so an
    // override may write through them at once. Code that calls a method directly must keep to the
    // same rule.
    virtual VideoDigitizerError GetDigitizerInfo(DigitizerInfo*) { return digiUnimpErr; }
    virtual VideoDigitizerError GetDMADepths(SInt32*, SInt32*) { return digiUnimpErr; }
    virtual VideoDigitizerError GetNumberOfInputs(short*) { return digiUnimpErr; }
    virtual VideoDigitizerError GetInputFormat(short, short*) { return digiUnimpErr; }
    virtual VideoDigitizerError SetInput(short) { return digiUnimpErr; }
    virtual VideoDigitizerError GetInput(short*) { return digiUnimpErr; }
    virtual VideoDigitizerError SetInputStandard(short) { return digiUnimpErr; }
    virtual VideoDigitizerError GetActiveSrcRect(short, Rect*) { return digiUnimpErr; }
    virtual VideoDigitizerError GetMaxSrcRect(short, Rect*) { return digiUnimpErr; }
    virtual VideoDigitizerError GetVBlankRect(short, Rect*) { return digiUnimpErr; }
    virtual VideoDigitizerError SetDigitizerRect(const Rect&) { return digiUnimpErr; }
    // The matrix and the region are the two arguments that an override has to test for null
    // itself.
    virtual VideoDigitizerError SetPlayThruDestination(PixMapHandle, const Rect&, MatrixRecord*, RgnHandle)
    {
        return digiUnimpErr;
    }
    virtual VideoDigitizerError GrabOneFrame() { return digiUnimpErr; }
    // One pair of methods serves all five controls, so an override must switch on the number and
    // should answer digiUnimpErr for a control it lacks, as the base does.
    virtual VideoDigitizerError GetControl(Control, unsigned short*) { return digiUnimpErr; }
    virtual VideoDigitizerError SetControl(Control, unsigned short) { return digiUnimpErr; }
};

} // namespace toolbox
