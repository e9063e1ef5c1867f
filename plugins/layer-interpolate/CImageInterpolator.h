#pragma once

// Inserts N new layers between two layers A and B of one document: layer k holds A + k (B - A) / (N + 1), pixel
// by pixel and channel by channel in single precision, and a time stamp k steps of (tB - tA) / (N + 1) after A's.
// One interpolator serves one pair. Its caller keeps A and B locked for reading and drives it in this order:
// CreateNewLayers; then, for each channel (1, 2 and 3 for colour deeper than 8 bits, else 0 once), BuildOffset
// and DoInterpolation for k = 0 ... N - 1; DeleteUndrawnLayers when the run is cancelled or fails.

#include "foundation/CBetterString.h"
#include "foundation/CCollaborator.h"
#include "foundation/CPtrArray.h"
#include "toolbox/base/MacTypes.h"

#include <functional>
#include <memory>

class CDeepGrayGWorld;
class CFPImage;
class CGWorld;
class CLayer;
class CLayerManager;

class CImageInterpolator : public CCollaborator {
public:
    // A null layer manager fails with -108.
    CImageInterpolator(CLayerManager* manager, short count);
    ~CImageInterpolator() override;
    CImageInterpolator(const CImageInterpolator&) = delete;
    CImageInterpolator& operator=(const CImageInterpolator&) = delete;

    // Makes the N layers directly below A, named from the base name, the series number and k, with their times.
    virtual void CreateNewLayers(const CLayer* a, const CLayer* b, short series);
    // The increment of one step for the channel: (B - A) / (N + 1).
    virtual void BuildOffset(const CLayer* a, const CLayer* b, short channel);
    // Writes new layer step + 1 for the channel; nothing when skip is set.
    virtual void DoInterpolation(const CLayer* a, short skip, short step, short channel);
    // Removes the new layers not completely written.
    virtual void DeleteUndrawnLayers();

    virtual void Interpolate8Bit(CGWorld* source, short step);
    virtual void InterpolateDeep(CDeepGrayGWorld* source, short step);
    virtual void InterpolateThousands(CGWorld* source, short step, short channel);
    virtual void InterpolateMillions(CGWorld* source, short step, short channel);

    // The whole calling order for one pair (A and B locked for reading meanwhile): the layers, then each channel's
    // offset and steps. stepDone is asked after every step; a false answer cancels the run (for colour, at the end
    // of a channel's steps), and the layers not completely written are removed. A failure removes them too and
    // is raised again. True when every layer was written.
    bool InterpolatePair(const CLayer* a, const CLayer* b, short series, const std::function<bool()>& stepDone);

    short GetDrawnCount() const { return drawn; }
    // The new layers in the order made (position 1 next to A); null after DeleteUndrawnLayers.
    CPtrArray<CLayer>* GetNewLayers() const { return newLayers.get(); }

    // The name of new layer k of a series.
    static CBetterString LayerName(const CBetterString& base, short series, short k);

private:
    enum class Path { kEightBit, kDeep, kThousands, kMillions };
    Path PathOf(const CLayer* a) const;
    // The values of the channel of a layer's image, as the path reads them.
    void ReadChannel(CFPImage& into, const CLayer* layer, short channel) const;
    // One step of any path: the running values advanced and written into new layer step + 1.
    void Step(CGWorld* source, short step, short channel, Path path);
    void WriteInto(CLayer* layer, short channel, Path path);
    // Runs work with the running values and the offset locked, given their first values.
    void WithFloatsLocked(const std::function<void(float* values, float* steps)>& work);
    // The deep image of a layer, which must be as large as the running values (else -50).
    CDeepGrayGWorld* DeepImageOfRunningSize(const CLayer* layer) const;
    // The deep path's offset in one pass over B's values and A's running values.
    void BuildDeepOffset(const CLayer* b);
    // The deep path's step in one pass: the running values advanced, written into the layer and shown.
    void AdvanceIntoDeep(CLayer* layer);
    void DropImages();

    std::unique_ptr<CPtrArray<CLayer>> newLayers;
    std::unique_ptr<CFPImage> offset;
    std::unique_ptr<CFPImage> running;
    short layerDepth = 0;
    short drawn = 0;
    short count = 0;
    CLayerManager* manager = nullptr;
};
