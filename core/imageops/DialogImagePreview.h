#pragma once

// The image previews of the image dialogs, drawn in a user item of the dialog: the whole image fitted in, or a
// part of it from its centre at one, two or four screen pixels per image pixel, as the preview modes menu's
// entries choose (1 fit, 2 actual size, 4 double, 5 fourfold; any other entry fits).

#include "toolbox/quickdraw/QuickDrawTypes.h"
#include "toolbox/ui/Dialogs.h"

class CGWorld;

// Where a part of the image (from) is drawn in the box (to).
struct PreviewPlacement {
    Rect from;
    Rect to;
};

PreviewPlacement PlacePreview(const Rect& image, const Rect& box, short modeEntry);
// Erases the item, draws the part of the image placed there and frames the item; nothing but the frame without
// an image. The caller's port is the dialog's.
void DrawPreviewItem(DialogRef dialog, short item, const CGWorld* image, const PreviewPlacement& placement);
// The item's rectangle in the dialog.
Rect ItemBox(DialogRef dialog, short item);
// Makes item (a user item) draw with proc.
void InstallUserItem(DialogRef dialog, short item, UserItemProcPtr proc);
