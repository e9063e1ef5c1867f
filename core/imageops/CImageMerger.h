#pragma once

// Merges source layers of one document into a destination layer: the average of the sources, the colour
// composite of the sources as displayed (per-channel maximum), or, when the destination and every source hold
// deep grey images of one size, the maximum-intensity projection of the deep values. The layers stay the
// caller's; the merger owns only its list.

#include "foundation/CCollaborator.h"
#include "foundation/CPtrArray.h"
#include "toolbox/quickdraw/QuickDraw.h"

class CGWorld;
class CLayer;

class CImageMerger : public CCollaborator {
public:
    CImageMerger();
    ~CImageMerger() override;
    CImageMerger(const CImageMerger&) = delete;
    CImageMerger& operator=(const CImageMerger&) = delete;

    // Sources are merged in the order added; a null layer is ignored.
    virtual void AddSrcLayer(CLayer* layer);
    // Forgets the sources and the destination, so that the merger can be filled again.
    virtual void FreeLayers();
    virtual void SetDestinationLayer(CLayer* layer);
    // Mode 0 averages; any other mode makes the deep projection when every layer is deep grey, else the colour
    // composite. -50 without sources or destination; failures inside a merge are raised.
    virtual short Merge(short mode);
    virtual short GetNumSrcLayers() const;

private:
    struct Accumulation;
    Accumulation StartAccumulation() const;
    void AverageMerge();
    void RGBMerge();
    void DeepMIPMerge();
    bool AllDeepGrey();
    CLayer* Source(long index) const;
    // Combines the work image into the accumulator: the first source replaces, later ones combine by mode.
    void Accumulate(CGWorld& accumulator, CGWorld& work, long index, short mode, bool lockDestination);
    // Copies a separate accumulator into the destination and gives it the sources' mean time stamp.
    void FinishMerge(CGWorld* separate, SInt64 timeSum);

    CPtrArray<CLayer>* srcLayers;
    CLayer* destLayer;
    short mergeMode;
};
