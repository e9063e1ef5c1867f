#pragma once

// The undoable edit of a layer's pixels: the task keeps the layer's whole image from before the edit and
// swaps it with the layer's current image on every undo and redo. It goes away with its layer.

#include "views/CBetterTask.h"

class CGWorld;
class CLayer;

class CImageEditTask : public CBetterTask {
public:
    // -108 when the layer is null.
    CImageEditTask(ConstStr255Param name, CLayer* layer);
    CImageEditTask(short stringListID, short index, CLayer* layer);
    ~CImageEditTask() override;
    CImageEditTask(const CImageEditTask&) = delete;
    CImageEditTask& operator=(const CImageEditTask&) = delete;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void Undo() override;
    Boolean CanUndo() const override;
    // The layer becomes owner and provider; its image is saved (none when memory is short: cannot undo).
    void InitTask() override;

    CLayer* GetLayer() const { return itsLayer; }
    CGWorld* GetSavedImage() const { return savedImage; }

protected:
    // Swaps the layer's image with the saved one when the layer can be drawn into.
    void SwapImages();
    void RedrawLayerView() const;

    CGWorld* savedImage;
    CLayer* itsLayer;
    Boolean canUndo;
};
