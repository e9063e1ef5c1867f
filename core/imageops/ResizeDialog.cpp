#include "imageops/ResizeDialog.h"

#include "foundation/CApplication.h"
#include "views/CToolboxDialogDirector.h"
#include "views/DialogUtils.h"

namespace {

enum : short { kWidthField = 4, kHeightField = 6 };

class CResizeDirector : public CToolboxDialogDirector {
public:
    CResizeDirector(short dialogID, const ResizeInfo& info)
        : CToolboxDialogDirector(dialogID, gApplication, nullptr, nullptr)
        , itsSize(info)
    {
        SetRDFields(itsDialog, info.width, info.height);
    }

    void DoCommand(long command) override
    {
        if (command != kOKCommand) {
            CToolboxDialogDirector::DoCommand(command);
            return;
        }
        CommitEdits();
        long width = GetItemValue(itsDialog, kWidthField);
        long height = GetItemValue(itsDialog, kHeightField);
        if (!InRange(width) || !InRange(height)) {
            SysBeep(1);
            SelectDialogItemText(itsDialog, InRange(width) ? kHeightField : kWidthField, 0, 32767);
            return;
        }
        itsSize.width = short(width);
        itsSize.height = short(height);
        EndDialog(kOKCommand, true);
    }

    const ResizeInfo& GetSize() const { return itsSize; }

private:
    static bool InRange(long value) { return value >= 1 && value <= 32767; }

    ResizeInfo itsSize;
};

} // namespace

Boolean ResizeDialog(short dialogID, ResizeInfo* info, Boolean)
{
    CResizeDirector dialog(dialogID, *info);
    if (dialog.DoModalDialog(kOKCommand) != kOKCommand)
        return false;
    *info = dialog.GetSize();
    return true;
}
