#pragma once

// The measurement module with automation: besides the module's own work it runs the runner's seven old-style
// measurement tasks (measure objects, measure mask objects, capture, extract, count, find, clear), their set-up
// panels and descriptions. Each task works on the runner's target document through its measurement director.

#include "CMeasurements.h"

class CBenchMainDocument;
class CMeasureDirector;

// The old-style tasks, by their numbers.
enum : long {
    kMeasureObjectsTask = 1,
    kMeasureMaskTask = 2,
    kCaptureMeasureTask = 3,
    kExtractMeasureTask = 4,
    kCountMeasuresTask = 5,
    kFindMeasureTask = 6,
    kClearMeasuresTask = 7
};

// The objects record of tasks 1 and 2 (14 bytes) and the table record of tasks 4 to 7 (10 bytes), big-endian.
struct TObjectsTaskRecord {
    enum : long { kSize = 14 };
    UInt32 finderFlags = 0;
    UInt16 allSelected = 0;
    // A missing or short record gives the defaults.
    static TObjectsTaskRecord Read(Handle record);
    void Write(Handle record) const;
};
struct TTableTaskRecord {
    enum : long { kSize = 10 };
    UInt16 table = 2;
    static TTableTaskRecord Read(Handle record);
    void Write(Handle record) const;
};

class CAdvMeasurements : public CMeasurements {
public:
    explicit CAdvMeasurements(CPlugIn* plugIn);

    // An older measurement plug-in beside this one is noted in the session log.
    void AppStartingUp() override;

    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoClickSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;

    virtual void AutoDoMeasureObjects(taskExecuteRec* task);
    virtual void AutoDoMeasureMask(taskExecuteRec* task);
    virtual void AutoDoCaptureMeasure(taskExecuteRec* task);
    virtual void AutoDoExtractMeasure(taskExecuteRec* task);
    virtual void AutoDoCountMeasures(taskExecuteRec* task);
    virtual void AutoDoFindMeasure(taskExecuteRec* task);
    virtual void AutoDoClearMeasures(taskExecuteRec* task);
    // The runner's target when it is an image document, else null.
    virtual CBenchMainDocument* GetTargetDoc(taskExecuteRec* task);
    // Item index of the module's string list (resource base + list) to the runner: kind 4 a warning, 5 an error.
    virtual void TraceAutoMessage(taskExecuteRec* task, short index, short list, short kind);

private:
    // The target document's director; null without a target, -108 when the document has none.
    CMeasureDirector* TaskDirector(taskExecuteRec* task);
    std::string TableName(short table);
};
