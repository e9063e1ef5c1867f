#pragma once

// The undoable change of one property of a layer. Each value field holds the value to set next: the new
// value before Do, the old one after it, so that Do exchanges them both ways.

#include "toolbox/quickdraw/QuickDrawTypes.h"
#include "views/CBetterTask.h"

class CGWorld;
class CLayer;

// The properties a change-layer task exchanges.
enum : short {
    kChangeLayerType = 0,
    kChangeLayerName = 1,
    kChangeMarkerColour = 2,
    kChangeOpacity = 4,
    kChangeTransparency = 6
};

class CChangeLayerTask : public CBetterTask {
public:
    // Named by item nameBase + kind of the task-name list; value points to the new value of the kind's type
    // (short, Str255, RGBColor, short, Boolean). -108 when the layer is null.
    CChangeLayerTask(CLayer* layer, short nameBase, short kind, const void* value);
    ~CChangeLayerTask() override;
    CChangeLayerTask(const CChangeLayerTask&) = delete;
    CChangeLayerTask& operator=(const CChangeLayerTask&) = delete;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void Do() override;
    void Undo() override;
    void Redo() override;
    // Keeps a copy of the layer's whole image, replacing any kept before.
    virtual void CaptureLayerImage();

    CGWorld* GetSavedImage() const { return savedImage; }

private:
    void ExchangeType();
    void RedrawLayerView() const;

    SInt16 typeValue;
    SInt16 changeKind;
    SInt16 opacityValue;
    Boolean transparencyValue;
    CLayer* itsLayer;
    CGWorld* savedImage;
    RGBColor markerColourValue;
    Str255 nameValue;
};
