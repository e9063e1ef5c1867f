#pragma once

// A video digitizer component (type 'vdig': a frame-grabber card or a video camera with a digitizer driver) as a
// frame grabber: previews and single frames played through into images, inputs, video standards and the five
// picture controls the digitizer answers. All access goes through the platform's video digitizer calls; a grab
// the digitizer reports as failed is raised, never answered with whatever the image held before.

#include "plugin-host/CFrameGrabber.h"
#include "toolbox/events/VideoDigitizer.h"

class CVDIGFrameGrabber : public CFrameGrabber {
public:
    // The picture controls: brightness, contrast, hue, sharpness, saturation.
    enum : long { kFirstPictureControl = 1, kHueControl = 3, kLastPictureControl = 5 };
    // The module's texts (lists from its resource base): the name prefix, input names, standard names, errors.
    enum : short { kNameTexts = 1, kNamePrefix = 2, kInputTexts = 2, kStandardTexts = 3, kErrorTexts = 5 };
    enum : short { kErrorLead = 1, kNoErrorText = 2 };

    // Opens the component (none: -108) and reads its identity, depths and rectangles; a digitizer that fails a
    // call on the way is closed again and the failure raised. A null component gives a grabber without a
    // digitizer, on which every operation does nothing or answers 0.
    explicit CVDIGFrameGrabber(ComponentRecord* component);
    ~CVDIGFrameGrabber() override;

    // The grabber's own image of the requested rectangle, in the digitizer's preferred depth.
    CGWorld* CapturePreview(Rect* requested) override;
    void TearDownPreview() override;
    void CaptureFrame(CGWorld* image, Rect* source, Rect* destination) override;
    void GetInputList(CStringTable* inputs, unsigned long* enabled) override;
    void SetInput(short input) override;
    short GetInput() override;
    void GetInputStandardList(CStringTable* standards, unsigned long* enabled) override;
    void SetInputStandard(short standard) override;
    short GetInputStandard() override;
    short GetBestDepth() override { return 0; }
    short GetFastestDepth() override { return 0; }
    void MakeControls(CPane* enclosure) override;
    std::set<long> GetListOfControls(bool forUserData) override;
    double GetControlValue(long id) override;
    void SetControlValue(long id, double value) override;
    // The digitizer's rectangles for the present standard, divided by the sub-sample factor.
    void CalcRects() override;
    // The last failure, with the framework's text for it, in the session log.
    virtual void LogVDIGError();

    // The digitizer's 16-bit value of a picture control and the value shown for it, both ways.
    static long ShownValue(long id, unsigned short value);
    static unsigned short DigitizerValue(long id, double shown);

    SInt32 GetPreferredDepth() const { return preferredDepth; }
    CGWorld* GetPreviewImage() const { return previewImage; }

private:
    void ChoosePreferredDepth(SInt32 outputFlags);
    // Grabs one frame into image through the play-through rectangle, asking the digitizer for digitizerRect
    // (already scaled by the sub-sample factor); clears the image first unless the frame covers it.
    void GrabInto(CGWorld& image, Rect digitizerRect, Rect playThrough, bool clearUncovered);
    bool ControlAnswers(long id);

    VideoDigitizerComponent digitizer = nullptr;
    SInt32 preferredDepth = 0;
    short digitizerStandard = palIn;
    short inputStandard = 1;
    CGWorld* previewImage = nullptr;
};
