#pragma once

// The sample of the area style dialog: a shape (the non-background pixels of a picture, centred) drawn as the area
// overlay would draw a measure of it, with its box, outline and tag in the overlay colour, and marching ants
// round the shape while the make-selection style is on.

#include "foundation/CRegion.h"
#include "foundation/TCL_CClassInfo.h"
#include "views/CPane.h"

#include "toolbox/quickdraw/Pictures.h"

class CROIFeedbackPreviewPane : public CPane {
public:
    CROIFeedbackPreviewPane();
    // Releases the picture.
    ~CROIFeedbackPreviewPane() override;

    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;

    virtual void SetTagPos(short position) { tagPosition = position; }
    virtual short GetTagPos() const { return tagPosition; }
    virtual void SetAnimate(unsigned char on) { animate = on; }
    virtual void SetMakeROI(unsigned char on) { makeSelection = on; }
    virtual void SetShowOutline(unsigned char on) { showOutline = on; }
    virtual void SetShowBox(unsigned char on) { showBox = on; }
    virtual void SetOverlayColour(const RGBColor& colour) { overlayColour = colour; }
    // The picture of that id becomes the sample shape; a missing one fails with the resource error (-192 when
    // none is told).
    virtual void LoadROIPict(short pictureID);
    // The ants' colours and pattern from the user's preferences, when they hold them.
    virtual void SetupColours();

    void Draw(const Rect* area) override;
    // Steps the ants round the shape at most every second tick.
    void Dawdle(SInt32* maxSleep) override;

    unsigned char GetMakeROI() const { return makeSelection; }
    unsigned char GetShowOutline() const { return showOutline; }
    unsigned char GetShowBox() const { return showBox; }
    const RGBColor& GetOverlayColour() const { return overlayColour; }
    const Pattern& GetAntsPattern() const { return antsPattern; }
    // The shape as drawn, in the pane's coordinates; empty without a picture.
    const CRegion& GetShape() const { return shape; }
    // Where the sample measure's box lies (before it is grown by a pixel).
    Rect BoxRect() const;
    // The tag's rectangle beside the box for the tag position; empty for no tag.
    Rect TagRect() const;
    // White for a dark overlay colour (0.3 red + 0.4 green + 0.3 blue at most 20480), else black.
    static RGBColor ContrastColour(const RGBColor& colour);

private:
    Rect PaneRect() const;
    // The picture's bounds centred in the pane.
    Rect PictureRect() const;

    short tagPosition = 5;
    unsigned char animate = 0;
    unsigned char makeSelection = 1;
    unsigned char showOutline = 1;
    unsigned char showBox = 1;
    PicHandle picture = nullptr;
    CRegion shape;
    UInt32 lastStep = 0;
    Pattern antsPattern {};
    RGBColor antsForeground = { 0, 0, 0 };
    RGBColor antsBackground = { 0xFFFF, 0xFFFF, 0xFFFF };
    RGBColor overlayColour = { 0xFFFF, 0, 0 };
};

TCL_DECLARE_CLASS_INFO(CROIFeedbackPreviewPane)
