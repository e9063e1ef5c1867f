#pragma once

// The camera control pane of an exposure time in milliseconds. It has two faces the user swaps with an icon: a
// time editor (hours, minutes, seconds, milliseconds) with arrows, and a slider whose full scale is picked from a
// pop-up (100 ms to one hour) with the exposure in words. A second icon asks for an automatic exposure; a double
// click on the time editor opens a dialog for typing the time. The shown face is remembered between runs.

#include "plugin-host/CVideoControlPane.h"

class CClickIconPane;
class CMicroPopupPane;
class CNeoArrowButton;
class CSlider;
class CStaticText;
class CTimeEdit;

class CVideoExposurePane : public CVideoControlPane {
public:
    enum : short { kHeight = 70 };
    enum : long { kTimeDialogCommand = 10902 };

    CVideoExposurePane(CView* enclosure, CBureaucrat* supervisor, short width);
    ~CVideoExposurePane() override;

    // Asks every module for an automatic exposure.
    virtual void DoAutoExposure();
    virtual void SwapPanes();
    virtual void UpdateExposureLabel();
    virtual void UpdateSliderRange();
    // t milliseconds as hours, minutes, seconds and milliseconds, each as decimal text.
    virtual void MillSecondsToString(long t, char* h, char* m, char* s, char* ms);
    // The value in words: "12 ms", "1.500 s", "001:02:03.456".
    virtual void BuildString(CBetterString& text);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;
    void SetStep(double v) override;
    void SetMin(double v) override;
    void SetMax(double v) override;
    void GrabberToControl() override;

    double SliderToValue();
    void ValueToSlider(double v);
    double SliderQuantize(double v);
    double TimeEditToValue();
    void ValueToTimeEdit(double v);
    static CBetterString AddZeros(const CBetterString& text, short length);

    bool SliderFaceShown();
    CTimeEdit* GetTimeEdit() const { return timeEdit; }
    CSlider* GetSlider() const { return slider; }
    CMicroPopupPane* GetScalePopup() const { return scalePopup; }
    CStaticText* GetLabel() const { return label; }

private:
    void RunTimeDialog();

    CClickIconPane* swapIcon = nullptr;
    CTimeEdit* timeEdit = nullptr;
    CNeoArrowButton* arrows = nullptr;
    CSlider* slider = nullptr;
    CMicroPopupPane* scalePopup = nullptr;
    CStaticText* label = nullptr;
    CClickIconPane* autoIcon = nullptr;
    CPane* timeFace = nullptr;
    CPane* sliderFace = nullptr;
    bool updatingSlider = false;
    bool updatingTime = false;
    double sliderScale = 10;
};
