/*
 * Runs the size dialog modally, handing it each item hit until one ends it, and copies its result
 * to the caller only after acceptance.
 */
#include "imageops/ResizeDialog.h"

#include "imageops/CResizeDialog.h"
#include "views/QXModalDialog.h"

Boolean ResizeDialog(short dialogID, ResizeInfo* info, Boolean newImage)
{
    CResizeDialog dialog(dialogID, *info, newImage);
    if (!dialog.IsMade())
        return false;
    dialog.Show();
    for (;;) {
        DialogItemIndex hit = 0;
        QXModalDialog(nullptr, &hit);
        if (hit > 0 && dialog.ItemHit(hit))
            break;
    }
    if (!dialog.Accepted())
        return false;
    *info = dialog.GetResult();
    return true;
}
