// A new, empty image document and its name.

#include "documents/CBenchMainDocument.h"
#include "documents/CDocumentFiler.h"
#include "image/CLayerManager.h"
#include "toolbox/base/TextUtils.h"
#include "views/BusyCursors.h"
#include "views/CApplication.h"
#include "views/CDecorator.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"

namespace {

// Builds a new image document in a fixed order: a free name first, then the window, which brings
// the panorama and layer manager, then the default layer, and last the placing and fitting. The
// window has to come before the layer because MakeWindow refuses a document that already has
// layers.
enum : short { kUntitledItem = 1 };

} // namespace

void CBenchMainDocument::NewFile(unsigned char quiet)
{
    Str255 base;
    GetIndString(base, kDocumentStrings, kUntitledItem);
    Str255 title;
    CBetterString(base).GetPStr(title);
    // Each round starts again from base, so a taken "X 2" is followed by "X 3", not "X 2 3".
    for (long number = 2; !TryWindowName(title); ++number) {
        CBetterString name(base);
        name += " ";
        name += number;
        name.GetPStr(title);
    }
    SetWatchCursor();
    ChangeName(title);
    MakeWindow(title);
    AddDefaultLayer();
    if (!quiet && gApplication)
        gApplication->BroadcastChange(kDocumentMade, this);
    // Sent for quiet documents too; quiet silences only the application's broadcast.
    GetLayerManager()->BroadcastChange(kLayersMade, nullptr);
    if (gDecorator)
        gDecorator->StaggerWindow(itsWindow);
    AutoFitToWindow();
    if (gDecorator)
        gDecorator->PlaceDocumentWindow(itsWindow);
}

Boolean CBenchMainDocument::TryWindowName(ConstStr255Param name)
{
    // Windows are numbered from 1. Without a desktop there is nothing to compare with, and the
    // name counts as free.
    for (long n = 1; gDesktop && n <= gDesktop->GetNumWindows(); ++n) {
        Str255 title;
        if (CWindow* window = gDesktop->NthWindow(n)) {
            window->GetElementName(title);
            if (EqualString(title, name, false, false))
                return false;
        }
    }
    return true;
}
