#include "image/CDumper.h"

#include "foundation/CRect.h"
#include "foundation/Failure.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "views/CApplication.h"
#include "views/CPicture.h"
#include "views/CWindow.h"
#include "views/SafePort.h"

CDumper::CDumper(const CGWorld* image, const char* title)
    : CDocument(false)
{
    MakeWindow(image, title);
}

CDumper::CDumper(const CLayer* layer, const char* title)
    : CDocument(false)
{
    const CGWorld* image = layer ? layer->GetImage() : nullptr;
    // Failing here destroys the document base, which takes the dumper out of the application again.
    FailIfNull(image);
    MakeWindow(image, title);
}

CDumper::~CDumper()
{
    if (itsWindow) {
        itsWindow->Hide();
        if (gApplication)
            gApplication->UnregisterWindow(itsWindow);
    }
}

void CDumper::MakeWindow(const CGWorld* image, const char* title)
{
    CGrafPtr savedPort;
    GDHandle savedDevice;
    GetGWorld(&savedPort, &savedDevice);
    try {
        MakeSafePortCurrent();
        BuildWindow(image, title);
    } catch (...) {
        // A debugging aid must never disturb what the caller was doing: the dumper is left without a window.
        delete itsWindow;
        itsWindow = nullptr;
    }
    SetGWorld(savedPort, savedDevice);
}

void CDumper::BuildWindow(const CGWorld* image, const char* title)
{
    itsWindow = new CWindow(kWindowID, false, this);
    itsWindow->eraseOnUpdate = true;
    itsWindow->bufferedUpdate = false;

    CRect bounds;
    image->GetSize(&bounds);
    // The window takes the image's size, however small.
    Rect limits;
    itsWindow->GetSizeRect(&limits);
    limits.top = limits.left = 1;
    itsWindow->SetSizeRect(&limits);
    itsWindow->ChangeSize(bounds.Width(), bounds.Height());

    auto* pane = new CPicture(itsWindow, this, bounds.Width(), bounds.Height(), 0, 0);
    pane->SetMacPicture(image->MakePicture(nullptr));

    Str255 caption;
    CopyCStringToPascal(title ? title : "Dump", caption);
    itsWindow->SetTitle(caption);

    if (gApplication)
        gApplication->RegisterWindow(itsWindow);
}
