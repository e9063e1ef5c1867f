#pragma once

// The airbrush pane of the paint palette ('AIRB'): the spray's radius, flow and mode, and the spraying itself
// into the current port for the airbrush tool: a colour disc through a mask of grey rings, or a splatter of drops.

#include "views/CPane.h"

#include <memory>

class CGWorld;

class CAirbrushPickerPane : public CPane {
public:
    enum : short { kDiscMode = 1, kSplatterMode, kRandomSplatterMode, kBlendMode, kLightenMode, kDarkenMode };
    enum : short { kSmallestRadius = 4, kLargestRadius = 29, kLargestFlow = 100 };

    CAirbrushPickerPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing = sizFIXEDSTICKY, SizingOption vSizing = sizFIXEDSTICKY);
    ~CAirbrushPickerPane() override;

    virtual void GetAirParams(short* radius, short* flow, short* mode) const;
    // Values out of range change nothing.
    virtual void SetAirParams(short radius, short flow, short mode);
    // One spray at p into the current port, clipped to the spray's circle.
    virtual void Airbrush(Point p);
    // Rebuilds the colour disc and the spray mask for the radius, flow and colour.
    virtual void SetUpOSPorts();
    // The ticks the airbrush tool waits between sprays: (100 - flow) / 16.
    virtual short FlowToTicks() const { return TicksForFlow(itsFlow); }
    static short TicksForFlow(short flow) { return short((100 - flow) / 16); }
    virtual void SplatterPaint(const Rect* r);
    virtual void AirPaint(const Rect* r, short mode);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void Draw(const Rect* area) override;

private:
    short itsRadius = 20;
    short itsFlow = 50;
    short itsMode = kDiscMode;
    RGBColor itsColour { 0, 0, 0 };
    std::unique_ptr<CGWorld> itsDisc;
    std::unique_ptr<CGWorld> itsMask;
};
