#pragma once

#include "views/CWindow.h"

// The base of the system's own windows. It answers its structure and content regions even while hidden, its
// title-bar height, border thicknesses and global position, and its zoom box zooms to the ideal size that its
// content asks for (the union of its subviews' best sizes).
class CBetterWindow : public CWindow {
public:
    CBetterWindow(short windowID, Boolean floating, CDirector* supervisor);

    // Fill region (global coordinates) with the window's content or structure; also for a hidden window. A null
    // region fails with -108.
    virtual void GetContentRegion(RgnHandle region);
    virtual void GetStructureRegion(RgnHandle region);
    virtual short GetTitleBarHeight();
    // Top: the title-bar height; left, bottom and right: the border widths.
    virtual void GetBorderThicknesses(Rect* thicknesses);
    // The global position of the port's top-left.
    virtual void GetGlobalPosition(short* h, short* v);
    // The ideal-size zoom: zooms out to the best size unless that equals the remembered zoom rectangle, in which
    // case part is honoured.
    virtual void LLZoom(short part);

    // The union of the subviews' best sizes; {0, 0, 10000, 10000} when there are none or it is empty.
    void BestDataSize(Rect* size) override;
    void Zoom(short part) override;

protected:
    Rect rememberedZoomRect;

private:
    void GetRegion(WindowRegionCode code, RgnHandle region);
};
