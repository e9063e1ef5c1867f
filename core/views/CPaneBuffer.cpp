#include "views/CPaneBuffer.h"

#include "foundation/Failure.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "views/COffscreenBuffer.h"
#include "views/CPane.h"
#include "views/CWindow.h"

CPaneBuffer::CPaneBuffer(CPane* aPane, Rect* anArea)
    : pane(aPane)
    , image(nullptr)
    , area {}
    , portBounds {}
    , savedPort(nullptr)
    , savedDevice(nullptr)
    , savedWindowPort(nullptr)
    , portState {}
    , textMode(0)
    , capturing(false)
{
    if (!aPane || !anArea)
        Failure(memFullErr, 0);
    area = *anArea;
    // The area is in the pane's QuickDraw coordinates: the port must be set up for the pane before its bounds
    // are taken, or the copy at the end would land elsewhere.
    pane->Prepare(false);
    CGrafPtr port = pane->GetMacPort();
    if (port)
        GetPortBounds(port, &portBounds);
    CWindow* window = pane->GetWindow();
    if (window && port && !pane->IsPrinting() && !IsPortOffscreen(port) && !QDIsPortBuffered(port))
        image = window->GetPaneBufferImage(portBounds);
    StartCapture();
    EraseRect(&area);
}

CPaneBuffer::~CPaneBuffer()
{
    EndCapture();
}

void CPaneBuffer::StartCapture()
{
    environment.Save();
    if (!image || capturing)
        return;
    SavePortState(&portState);
    textMode = GetPortTextMode(portState.port);
    image->Lock();
    image->MakeCurrent(&savedPort, &savedDevice);
    // The off-screen port starts with the window port's drawing state; RestorePortState makes its saved port
    // current, so the image's port is made current again after it.
    GrafPtr offscreen = image->GetPort();
    portState.port = offscreen;
    RestorePortState(&portState);
    TextMode(textMode);
    savedWindowPort = pane->GetWindow()->ExchangeMacPort(offscreen);
    capturing = true;
    pane->Prepare(true);
}

void CPaneBuffer::EndCapture()
{
    if (image && capturing) {
        capturing = false;
        SetOrigin(portBounds.left, portBounds.top);
        SetGWorld(savedPort, savedDevice);
        image->Unlock();
        CWindow* window = pane->GetWindow();
        window->ExchangeMacPort(savedWindowPort);
        pane->Prepare(true);
        ForeColor(blackColor);
        BackColor(whiteColor);
        image->CopyOut(GetPortBitMapForCopyBits(savedWindowPort), area, area, srcCopy);
        CView::ForceNextPrepare();
    }
    environment.Restore();
}
