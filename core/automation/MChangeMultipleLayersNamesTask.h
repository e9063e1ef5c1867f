#pragma once

// The undoable renaming of several layers of one document, as the layer naming dialog makes it during one
// visit. Each layer has one record: its id and the name to give it next (its earlier name after a rename), so
// that a layer renamed twice gets its first name back on undo. Undo and redo exchange the names of the layers
// that still exist; a layer that is destroyed takes its record along, and the task goes with its last record.

#include "foundation/CBetterString.h"
#include "views/CBetterTask.h"

#include <vector>

class CLayerManager;

enum : short { kRenameLayersTaskName = 10 }; // item of the application's task names

class MChangeMultipleLayersNamesTask : public CBetterTask {
public:
    explicit MChangeMultipleLayersNamesTask(CLayerManager& manager);

    // Renames the layer of that id (which must exist) and records its name before the first rename.
    void ChangeALayerName(SInt32 layerID, const CBetterString& name);
    long CountRecords() const { return long(records.size()); }

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void Do() override;
    void Undo() override;
    void Redo() override;

private:
    struct Record {
        SInt32 layerID;
        CBetterString name;
    };

    CLayerManager& itsManager;
    std::vector<Record> records;
};
