#pragma once

// The select-special dialog of the layer palette: up to eight stages, each a row that picks layers by a
// property, and the And/Or that joins each row to the next. The dialog grows and shrinks by a row as stages are
// added and removed; its result is a tSelectInfo handle that the caller owns.

#include "controls/CQuorvexDLOGDirector.h"

struct tSelectInfo;
class CLSStagePane;
class CPane;

class CLMSelectionDirector : public CQuorvexDLOGDirector {
public:
    enum : long { kOK = 100, kCancel = 101, kAddStage = 8970, kRemoveStage = 8971 };
    // The dialog's items: the add and remove buttons, and the note below the stages that moves with them.
    enum : short { kAddItem = 3, kRemoveItem = 4, kNoteItem = 6, kStageHeight = 38 };

    // -108 without a window.
    CLMSelectionDirector(short dialogID, CDirectorOwner* owner);

    void DoCommand(long command) override;
    // Only the next stage number is taken.
    virtual void InstallStage(short stage);
    virtual void DeleteStage();
    // A new handle, the caller's; null when memory is short.
    virtual tSelectInfo** GetSelectionInfo();
    virtual void SetSelectionInfo(tSelectInfo** info);
    virtual void ExtendDialog();
    virtual void ReduceDialog();

    // Runs the dialog modally: the command that ended it.
    long DoModal();
    short GetStageCount() const { return stageCount; }
    CLSStagePane* GetStage(short stage);
    CPane* GetStageArea() const { return itsStageArea; }

private:
    void MoveItem(long id, short dv);
    void ShowItem(long id, Boolean show);

    CPane* itsStageArea;
    short stageCount;
};
