#pragma once

#include "views/CPane.h"

class CImageSampleLinear;
class CImageSampleList;

// Draws a list of samples as coloured curves, step lines or solid bars on a background colour that a click
// lets the user pick.
class CImageSampleGraphPane : public CPane {
public:
    enum LineMode : int { kPolyline = 0, kStepLine = 1, kSolidBars = 2 };
    enum : int { kAllLines = 0xFFFF };

    CImageSampleGraphPane();
    CImageSampleGraphPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
        short vEncl, SizingOption hSizing, SizingOption vSizing);
    ~CImageSampleGraphPane() override;

    virtual void DrawLine(CImageSampleLinear* sample);
    virtual void DrawBarLine(CImageSampleLinear* sample);
    virtual void DrawSolidBar(CImageSampleLinear* sample);
    // Broadcasts 'GPNC' with the stored colour.
    virtual void SetBackColour(const RGBColor* colour);
    virtual RGBColor GetBackColour() const;
    // Takes the list (deleting the one shown before) without redrawing.
    virtual void UseThisList(CImageSampleList* list);
    virtual CImageSampleList* List() const;
    virtual void SetLineMode(int mode);
    virtual int GetLineMode() const;
    // Bit i shows sample i of the list.
    virtual void SetLineMask(int mask);
    virtual int GetLineMask() const;
    virtual int CountLines() const;
    virtual void SetLogscaling(int on);
    virtual int GetLogscaling() const;
    // The list is deleted when the pane is hidden.
    virtual void SetAutoDisposeData(bool on);
    virtual bool GetAutoDisposeData() const;
    // The value drawn for index i: with log scaling small counts are lifted and large ones flattened.
    virtual int GetValue(CImageSampleLinear* sample, int index) const;
    // The first sample's top value, 0 without samples.
    virtual int GetMaxValue() const;

    // Then line mode (22), line mask (24), background red, green and blue (26-30), log scaling (32) and
    // auto-dispose (33).
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void Hide() override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void SetupThemeState() override;
    void Draw(const Rect* area) override;

private:
    void CommonInit();
    // The row of a value drawn in a pane of height h against the top m.
    static short RowOf(long long value, int h, int m);
    bool Drawable(CImageSampleLinear* sample) const;

    CImageSampleList* sampleList;
    RGBColor backColour;
    int backColourItem;
    int lineMask;
    bool logScaling;
    bool autoDisposeData;
    int lineMode;
};

TCL_DECLARE_CLASS_INFO(CImageSampleGraphPane)
