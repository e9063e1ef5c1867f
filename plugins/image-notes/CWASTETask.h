#pragma once

// The undo task of a styled-text pane: the engine keeps its last action, the task names it and has the engine
// undo or redo it.

#include "foundation/CTask.h"

class CWASTEText;

class CWASTETask : public CTask {
public:
    explicit CWASTETask(CWASTEText* pane);
    ~CWASTETask() override;
    CWASTETask(const CWASTETask&) = delete;
    CWASTETask& operator=(const CWASTETask&) = delete;

    // The undo text's index for the engine's last action: typing 1, cut 2, paste 4, clear 5, style 6, drag 7.
    short GetNameIndex() const override;
    void Undo() override;
    Boolean IsUndone() const override;
    // The pane is going away.
    void ForgetPane() { pane = nullptr; }

private:
    CWASTEText* pane;
};
