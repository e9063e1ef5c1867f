#pragma once

// The undoable creation of a layer: undo takes the layer out of its manager without deleting it, redo puts
// it back; a task dropped in its undone state deletes the layer that no manager holds any more.

#include "views/CBetterTask.h"

class CLayer;
class CLayerManager;

class CCreateLayerTask : public CBetterTask {
public:
    CCreateLayerTask(short nameIndex, short layerType, short depth, CLayerManager* manager, ConstStr255Param name);
    ~CCreateLayerTask() override;
    CCreateLayerTask(const CCreateLayerTask&) = delete;
    CCreateLayerTask& operator=(const CCreateLayerTask&) = delete;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    // The manager makes the layer; -108 when it cannot.
    void Do() override;
    void Undo() override;
    void Redo() override;

    CLayer* GetLayer() const { return createdLayer; }

private:
    void RedrawLayerView() const;

    SInt16 layerType;
    SInt16 depth;
    CLayerManager* itsManager;
    CLayer* createdLayer;
    Str255 layerName;
};
