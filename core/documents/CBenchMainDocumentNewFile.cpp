// A new, empty image document and its name.

#include "documents/CBenchMainDocument.h"
#include "files/CFileFilterManager.h"
#include "foundation/CApplication.h"
#include "foundation/CDesktop.h"
#include "toolbox/base/TextUtils.h"
#include "views/CWindow.h"

namespace {

enum : short { kDocumentTexts = 136, kUntitledItem = 1 };

} // namespace

void CBenchMainDocument::NewFile(unsigned char quiet)
{
    Str255 base;
    GetIndString(base, kDocumentTexts, kUntitledItem);
    Str255 title;
    CBetterString(base).GetPStr(title);
    for (long number = 2; !TryWindowName(title); ++number) {
        CBetterString name(base);
        name += " ";
        name += number;
        name.GetPStr(title);
    }
    ChangeName(title);
    if (!quiet && gApplication)
        gApplication->BroadcastChange(kDocumentMade, this);
}

Boolean CBenchMainDocument::TryWindowName(ConstStr255Param name)
{
    for (long n = 1; gDesktop && n <= gDesktop->GetNumWindows(); ++n) {
        Str255 title;
        if (CWindow* window = gDesktop->NthWindow(n)) {
            window->GetElementName(title);
            if (EqualString(title, name, false, false))
                return false;
        }
    }
    CPtrArray<CDirector>* directors = gApplication ? gApplication->GetDirectors() : nullptr;
    for (long n = 1; directors && n <= directors->GetNumItems(); ++n) {
        auto* document = dynamic_cast<CBenchMainDocument*>(directors->NthItem(n));
        if (!document || document == this)
            continue;
        Str255 other;
        document->GetName().GetPStr(other);
        if (EqualString(other, name, false, false))
            return false;
    }
    return true;
}
