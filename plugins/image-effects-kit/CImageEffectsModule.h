#pragma once

// The image-effects plug-in's module: four commands in the host's menu 400 that flip the floating selection,
// the current layer (with an undo step) or, with the command key and after asking, every selected unlocked
// layer, and turn a selection a quarter turn either way about its centre.

#include "automation/CAutoModule.h"

// Commands, from the resource base.
enum : short {
    kFlipHorizontalOffset = 2,
    kFlipVerticalOffset = 3,
    kRotateClockwiseOffset = 4,
    kRotateAnticlockwiseOffset = 5,
    kMarkChangedOffset = 6
};
// Flip directions as CGWorld::Flip takes them, and the rotation codes.
enum : short { kFlipVertical = 0, kFlipHorizontal = 1, kRotateClockwise = 128, kRotateAnticlockwise = 129 };
// Texts, from the resource base: the menu items, the undo step's name (entry 2), the progress of many layers.
enum : short { kEffectsMenuTexts = 0, kEffectsUndoNames = 1, kEffectsProgressTexts = 2 };

class CBenchMainDocument;
class CGWorld;
class CImageSelection;
class CLayer;
class CLayerManager;
class CLayerPanorama;

class CImageEffectsModule : public CAutoModule {
public:
    explicit CImageEffectsModule(CPlugIn* plugIn);
    ~CImageEffectsModule() override;

    void DoCommand(long command) override;
    void UpdateMenus() override;
    void MakeMenus() override;

    virtual void DoFlip(short direction);
    virtual void DoOrthogRotate(short code);
    virtual bool PrepareStdUndo(short stringList, short entry, long value);
    virtual void RotateRgn(RgnHandle region, short code);

    // The number of selected, unlocked layers of the front document.
    long CountSelectedUnlocked() const;
    // Whether the command key is held (the multi-layer flip).
    virtual bool CommandKeyDown() const;

protected:
    CBenchMainDocument* Document() const { return reinterpret_cast<CBenchMainDocument*>(info.words[0]); }
    CLayer* CurrentLayer() const { return reinterpret_cast<CLayer*>(info.words[2]); }
    CLayerManager* Manager() const { return reinterpret_cast<CLayerManager*>(info.words[4]); }
    CLayerPanorama* View() const { return reinterpret_cast<CLayerPanorama*>(info.words[5]); }
    CImageSelection* Selection() const { return reinterpret_cast<CImageSelection*>(info.words[6]); }

private:
    void FlipSelectedLayers(short direction);
    void FlipSelection(short direction);
    void FlipCurrentLayer(short direction);
    bool SelectionIsDeep() const;
    // The selection's floating pixels, lifted first when there are none.
    CGWorld* FloatingPixels() const;
    void RefreshView() const;

    tImageDocInfo info {};
};
