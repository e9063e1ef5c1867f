#pragma once

// The undo of the slices the dialog adds to a document: an edit of the layer manager's list that holds every slice
// added to it. Undo takes them out through the manager, so that its current layer and the rest of what it knows
// of its layers stay right and everyone hears of the removals; Redo puts them back where they were. A task that
// goes away holding its slices deletes them as layers.

#include "views/CListEditTask.h"

#include <vector>

class CLayer;
class CLayerManager;

class CSliceLayersTask : public CListEditTask {
public:
    // Named by entry index of string list listID.
    CSliceLayersTask(CLayerManager* manager, short listID, short index);
    ~CSliceLayersTask() override;
    CSliceLayersTask(const CSliceLayersTask&) = delete;
    CSliceLayersTask& operator=(const CSliceLayersTask&) = delete;

    // A layer of the manager's list, after it was added.
    void AddItemToTask(void* item) override;
    void TaskToList() override;
    void ListToTask() override;
    bool HasItems() const { return !slices.empty(); }
    // The first slice added, null before any.
    CLayer* FirstLayer() const { return slices.empty() ? nullptr : slices.front(); }

private:
    void RedrawDocument() const;

    CLayerManager* itsManager;
    std::vector<CLayer*> slices;
};
