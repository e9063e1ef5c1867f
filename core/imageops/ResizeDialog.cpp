#include "imageops/ResizeDialog.h"

#include "foundation/CApplication.h"
#include "image/CGWorld.h"
#include "views/CToolboxDialogDirector.h"
#include "views/DialogUtils.h"

#include <algorithm>

namespace {

enum : short { kWidthField = 4, kHeightField = 6 };

class CResizeDirector : public CToolboxDialogDirector {
public:
    CResizeDirector(short dialogID, const ResizeInfo& info)
        : CToolboxDialogDirector(dialogID, gApplication, nullptr, nullptr)
        , itsSize(info)
    {
        SetRDFields(itsDialog, info.width, info.height);
        SelectDialogItemText(itsDialog, kWidthField, 0, 32767);
    }

    void DoCommand(long command) override
    {
        if (command != kOKCommand) {
            CToolboxDialogDirector::DoCommand(command);
            return;
        }
        CommitEdits();
        long width = BoundedItem(kWidthField);
        long height = BoundedItem(kHeightField);
        if (width < 0 || height < 0) {
            SysBeep(1);
            SelectDialogItemText(itsDialog, width < 0 ? kWidthField : kHeightField, 0, 32767);
            return;
        }
        itsSize.width = short(width);
        itsSize.height = short(height);
        EndDialog(kOKCommand, true);
    }

    const ResizeInfo& GetSize() const { return itsSize; }

private:
    // The field's size, or -1 when it lies outside 1 to the largest image side and the field has been set to
    // the nearer end.
    long BoundedItem(short item)
    {
        long value = GetItemValue(itsDialog, item);
        long bounded = std::clamp(value, 1L, long(CGWorld::GetMaximumImageDimension()));
        if (bounded == value)
            return value;
        SetItemValue(itsDialog, item, bounded);
        return -1;
    }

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
