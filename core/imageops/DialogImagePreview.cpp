/*
 * Works out where an image goes in a dialog item and draws it there. PlacePreview turns a menu
 * entry into a source and a destination rectangle by arithmetic alone, and DrawPreviewItem copies
 * from one to the other in the current port.
 */
#include "imageops/DialogImagePreview.h"

#include "image/CGWorld.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <algorithm>

namespace {

enum : short { kFitEntry = 1, kActualSizeEntry = 2, kDoubleSizeEntry = 4, kFourfoldEntry = 5 };

short Magnification(short modeEntry)
{
    switch (modeEntry) {
    case kActualSizeEntry:
        return 1;
    case kDoubleSizeEntry:
        return 2;
    case kFourfoldEntry:
        return 4;
    default:
        // Zero is no magnification but the sign for PlacePreview to fit the whole image.
        return 0;
    }
}

Rect Sized(int left, int top, int width, int height)
{
    return Rect { SInt16(top), SInt16(left), SInt16(top + height), SInt16(left + width) };
}

} // namespace

PreviewPlacement PlacePreview(const Rect& image, const Rect& box, short modeEntry)
{
    const int iw = image.right - image.left, ih = image.bottom - image.top;
    const int bw = box.right - box.left, bh = box.bottom - box.top;
    const short magnification = Magnification(modeEntry);
    if (magnification == 0) {
        // The smaller ratio keeps the whole image inside the box in proportion: 400 x 200 in a 100
        // x 100 box gives 0.25, so it is drawn 100 x 50, starting 25 below the top. The inner max
        // calls prevent division by zero.
        const double scale = std::min(double(bw) / std::max(iw, 1), double(bh) / std::max(ih, 1));
        const int width = std::max(1, int(iw * scale)), height = std::max(1, int(ih * scale));
        return { image, Sized(box.left + (bw - width) / 2, box.top + (bh - height) / 2, width, height) };
    }
    // Takes only the image pixels that fit once magnified: at 4, a box 100 wide shows at most 25
    // columns.
    const int width = std::min(iw, bw / magnification), height = std::min(ih, bh / magnification);
    const Rect from = Sized(image.left + (iw - width) / 2, image.top + (ih - height) / 2, width, height);
    // An image smaller than the box sits at its top left here, whereas a fitted one is centred.
    return { from, Sized(box.left, box.top, width * magnification, height * magnification) };
}

void DrawPreviewItem(DialogRef dialog, short item, const CGWorld* image, const PreviewPlacement& placement)
{
    Rect box = ItemBox(dialog, item);
    EraseRect(&box);
    if (image) {
        GrafPtr port;
        GetPort(&port);
        image->CopyOut(port, &placement.from, &placement.to, srcCopy, nullptr);
    }
    FrameRect(&box);
}

Rect ItemBox(DialogRef dialog, short item)
{
    Rect box {};
    GetDialogItem(dialog, item, nullptr, nullptr, &box);
    return box;
}

void InstallUserItem(DialogRef dialog, short item, UserItemProcPtr proc)
{
    DialogItemType kind;
    Handle handle;
    Rect box;
    GetDialogItem(dialog, item, &kind, &handle, &box);
    // itemDisable is a flag added to the item's type, so it is masked off for the test, while the
    // unmasked kind is written back to keep it. Items of another type are left alone.
    if ((kind & ~itemDisable) == userItem)
        SetDialogItem(dialog, item, kind, Handle(NewUserItemUPP(proc)), &box);
}
