#pragma once

// The haze-removal dialog's preview: the focus layer with its haze removed, computed on a cooperative thread of
// the pane's own while the user changes the settings. It works on crops of the planes it needs, the pane's size
// plus a margin around the visible part, with an engine of its own. Each change raises a recalculation level that
// says how much is redone (copies, kernels, haze, removal, drawing), and the thread always goes on from the highest
// level pending. While the user drags the visible part, the unprocessed layer shows.

#include "controls/CStagedProcess.h"
#include "documents/CLayerPreviewPane.h"
#include "foundation/CPtrArray.h"
#include "foundation/CThread.h"

class CDeconvolver;
class CGWorld;
class CLayer;

enum : long { kHazePreviewDrawn = 'KRpc' };

class CKRVPreview : public CLayerPreviewPane, public CThread {
public:
    // What a change makes the thread redo.
    enum : long {
        kUpToDate = 0,
        kRedraw = 1,
        kRecalcRemoval = 2,
        kRecalcHaze = 3,
        kRecalcFilters = 4,
        kRecalcEverything = 5
    };
    // The failure that ends a stopped copying pass.
    enum : long { kCopyingStopped = 6 };

    CKRVPreview();
    CKRVPreview(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);
    ~CKRVPreview() override;

    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(const Rect* area) override;
    void CommonInit() override;

    // The pane owns the engine.
    virtual void SetDeconvolver(CDeconvolver* engine);
    virtual CDeconvolver* GetDeconvolver() const { return engine; }
    virtual void SetSourceLayers(CPtrArray<CLayer>* layers);
    virtual void SetFocusLayer(long n);
    virtual long GetFocusLayer() const { return focusLayer; }
    virtual void SetLayerRange(long above, long below);
    virtual void ForceFilterRecalc();
    // A level below the pending one changes nothing; otherwise it becomes pending and the running work stops.
    virtual void SetRecalcStage(long level);
    virtual CStagedProcess* GetStagedProcess() { return &progress; }
    // Stops the running work, then the thread.
    OSErr Stop() override;
    virtual void MakeBufferGWorld();
    virtual void MakeScaledGWorlds();
    virtual void DisposeScaledGWorlds();
    // One pass of the thread; failures end the pass and leave its level pending.
    void Do() override;
    virtual void DoYield();
    // Stops the engine and the copying and waits until both are idle.
    virtual void Abort();

    // The crops' size: the pane plus 40 pixels each way, within the first layer's bounds.
    Rect GetCropRect() const;
    // The part of the layer the crops cover.
    Rect GetVisibleRect() const;
    long GetRecalcStage() const { return level; }
    long GetFocusInCopies() const { return focusInCopies; }
    const CPtrArray<CGWorld>* GetCopies() const { return copies; }
    CGWorld* GetResultImage() const { return result; }
    bool IsCopying() const { return copying; }

private:
    // An image of size of layer's kind: deep grey, 8-bit grey with its colour table, else 32-bit.
    static CGWorld* ImageLike(CLayer* layer, const Rect& size);
    void DiscardCopies();
    // The pass's work at each level, ending at the level below it unless a change raised the level meanwhile.
    void WorkOnLevels(bool colour);
    void Lower(long from, long to);

    CPtrArray<CGWorld>* copies = nullptr;
    CPtrArray<CLayer>* sourceLayers = nullptr;
    long focusLayer = 0;
    long focusInCopies = 0;
    long layersAbove = 1;
    long layersBelow = 1;
    CDeconvolver* engine = nullptr;
    CGWorld* result = nullptr;
    bool clicking = false;
    volatile long level = kRecalcEverything;
    volatile bool stopRequest = false;
    volatile bool copying = false;
    CStagedProcess progress;
};

TCL_DECLARE_CLASS_INFO(CKRVPreview)
