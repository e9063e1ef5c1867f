#pragma once

#include "views/CPanorama.h"

// Stacks turn-down panes one under another and keeps its bounds to their total height; an Option-click on one
// triangle ('TDal') opens or closes every pane.
class CTurnDownPanorama : public CPanorama {
public:
    CTurnDownPanorama(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);

    // Places the subviews one under another from the top and broadcasts 'CHSZ'.
    virtual void CalcList();
    virtual void CalcBounds();
    virtual void TurnDownAll(unsigned char open);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void AddSubview(CView* view) override;
    void RemoveSubview(CView* view) override;
    void Draw(const Rect* area) override;

    long GetTotalHeight() const { return totalHeight; }

private:
    long totalHeight;
};
