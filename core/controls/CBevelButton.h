#pragma once

#include "foundation/TCL_CClassInfo.h"
#include "toolbox/ui/BevelButtons.h"
#include "views/CControl.h"

// An Appearance bevel button: text, a colour icon or a picture, with alignments, offsets and an optional pop-up
// menu, all kept by the Control Manager as data tags of the button part. The behaviour-and-content word is handed
// to the Control Manager as the control's minimum whenever the control is made.
class CBevelButton : public CControl {
public:
    // An empty bevel button (behaviour word 0), for templates.
    CBevelButton();
    CBevelButton(short behaviour, CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
        short vEncl);

    virtual void CommonInit();
    // Failures carry the Control Manager's error.
    virtual void SetCurrentMenuItem(short item);
    virtual short GetCurrentMenuItem();
    // Makes the control again over the frame, keeping its value.
    virtual void MakeControl();

    // The plain pane template, then the control.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;

    void SetContentInfo(ControlButtonContentInfo& info);
    void GetContentInfo(ControlButtonContentInfo& info);
    void SetTransform(short transform);
    short GetTransform();
    void SetTextAlignment(short alignment);
    short GetTextAlignment();
    void SetTextOffset(short offset);
    short GetTextOffset();
    void SetGraphicAlignment(short alignment);
    short GetGraphicAlignment();
    void SetGraphicOffset(Point offset);
    void GetGraphicOffset(Point& offset);
    void SetTextPlacement(short placement);
    short GetTextPlacement();
    void SetCenterPopupGlyph(Boolean centre);
    Boolean GetCenterPopupGlyph();

private:
    template <class T> void SetTag(ControlDataTag tag, T value);
    template <class T> T GetTag(ControlDataTag tag);

    short behaviour;
};

TCL_DECLARE_CLASS_INFO(CBevelButton)
