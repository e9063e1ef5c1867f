/*
 * Shows progress as a bar, drawn either by a short-lived Appearance control or by filling with
 * pixel patterns. Callers, a new maximum and a followed process all lead to SetValue, which clamps
 * the value, shows or hides the pane and updates the window at once, so the bar moves even while a
 * long operation keeps the program from its event loop. Draw picks the method from the value, the
 * height and the system, and drawing the stripe is also what moves it on.
 */
#include "controls/CProgressBarPane.h"

#include "controls/CStagedProcess.h"
#include "foundation/Failure.h"
#include "foundation/GraphicsUtilities.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/ui/Controls.h"
#include "views/CDrawingEnvironment.h"
#include "views/CWindow.h"
#include "views/RedrawPane.h"

#include <algorithm>
#include <climits>

TCL_DEFINE_CLASS_INFO(CProgressBarPane)

namespace {

// A pane lower than this is drawn with the patterns even where the Appearance Manager is present.
enum : short { kLeastAppearanceHeight = 13 };
enum : UInt32 { kStripeTicks = 3 };
enum : UInt16 { kRowBytesMask = 0x3FFF }; // the two top bits are flags

PixPatHandle LoadPattern(long id)
{
    return GetPixPat(short(id));
}

} // namespace

CProgressBarPane::CProgressBarPane()
{
    CommonInit();
}

CProgressBarPane::CProgressBarPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, long maximum, long donePattern, long toDoPattern, long stripePattern)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY)
{
    // Has to come first: it clears the maximum, and it nulls the handles that DisposePatterns
    // would otherwise find uninitialised if a pattern fails to load.
    CommonInit();
    this->maximum = maximum;
    LoadPatterns(short(stripePattern), short(donePattern), short(toDoPattern));
}

CProgressBarPane::~CProgressBarPane()
{
    DisposePatterns();
}

void CProgressBarPane::CommonInit()
{
    value = 0;
    maximum = 0;
    stripePattern = nullptr;
    donePattern = nullptr;
    toDoPattern = nullptr;
    nextStripeTime = 0;
    stagedProcess = nullptr;
    autoHide = false;
}

void CProgressBarPane::LoadPatterns(short stripeID, short doneID, short toDoID)
{
    try {
        stripePattern = LoadPattern(stripeID);
        donePattern = LoadPattern(doneID);
        toDoPattern = LoadPattern(toDoID);
    } catch (...) {
        // Frees the patterns loaded before the failure. When the constructor is the caller this is
        // their one release, because the destructor does not run for an object whose constructor
        // throws.
        DisposePatterns();
        throw;
    }
}

void CProgressBarPane::DisposePatterns()
{
    // Each handle is nulled after disposal, so a later call, such as the destructor's after a
    // failed reload, does not dispose it twice.
    for (PixPatHandle* pattern : { &stripePattern, &donePattern, &toDoPattern }) {
        if (*pattern)
            DisposePixPat(*pattern);
        *pattern = nullptr;
    }
}

void CProgressBarPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPane::IViewTemp(enclosure, supervisor, viewTemplate);
    DisposePatterns();
    // The template holds done, to-do and stripe in that order from byte 22, while LoadPatterns
    // takes the stripe first.
    LoadPatterns(toolbox::LoadSignedBE16(viewTemplate + 26), toolbox::LoadSignedBE16(viewTemplate + 22),
        toolbox::LoadSignedBE16(viewTemplate + 24));
    maximum = toolbox::LoadSignedBE32(viewTemplate + 28);
}

long CProgressBarPane::GetValue() const
{
    return value;
}

void CProgressBarPane::SetValue(long newValue)
{
    // Limited at the top alone, because a negative value means an unknown amount. With a maximum
    // of 100, 130 becomes 100 and -1 stays -1.
    newValue = std::min(newValue, maximum);
    if (newValue != value) {
        value = newValue;
        if (autoHide && Idle()) {
            // The area is marked for redrawing while the pane is still visible, so what it covered
            // gets drawn; the other branch shows the pane first for the same reason.
            Refresh();
            Hide();
        } else {
            Show();
            Refresh();
        }
        if (CWindow* window = GetWindow()) {
            window->Update();
            // Moves the buffered drawing to the screen now instead of at the next pass through the
            // event loop.
            QDFlushPortBuffer(window->GetMacPort(), nullptr);
        }
    }
    // Repeating the same negative value is no change for the test above, so the redraw that moves
    // the stripe is made here.
    if (value < 0)
        RedrawPane(this);
}

// The bar's proportion changes with the maximum even when the value stays, so a new maximum redraws.
void CProgressBarPane::SetMaxValue(long newMaximum)
{
    if (newMaximum != maximum) {
        maximum = newMaximum;
        Refresh();
    }
    // Clamps the present value again: 80 under a new maximum of 50 becomes 50. A value that still
    // fits leaves the redraw to the Refresh above.
    SetValue(value);
}

void CProgressBarPane::SetStageProcess(const CStagedProcess* process)
{
    // Following a process means hearing its broadcasts, which changes its list of dependants, not its stages.
    stagedProcess = const_cast<CStagedProcess*>(process);
    if (stagedProcess) {
        DependUpon(stagedProcess);
        SetMaxValue(100);
    }
}

void CProgressBarPane::SetAutoHide(unsigned char flag)
{
    autoHide = flag;
    if (autoHide && Idle())
        Hide();
    else
        Show();
}

void CProgressBarPane::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason != kStagedProgressValue) {
        CPane::ProviderChanged(provider, reason, info);
        return;
    }
    if (stagedProcess && provider == stagedProcess)
        SetValue(*static_cast<SInt32*>(info));
}

void CProgressBarPane::Draw(const Rect*)
{
    if (!ReallyVisible())
        return;
    // A negative value goes to the classic drawing, which has the stripe.
    if (HasAppearanceManager() && value >= 0 && height >= kLeastAppearanceHeight) {
        DrawUsingAppearanceManager();
        return;
    }
    CDrawingEnvironment saved;
    Rect r {};
    FrameToQDR(&frame, &r);
    FrameRect(&r);
    InsetRect(&r, 1, 1);
    DrawClassic(r);
}

void CProgressBarPane::DrawClassic(Rect r)
{
    if (value < 0) {
        if (stripePattern) {
            CycleStripe();
            FillCRect(&r, stripePattern);
        } else {
            // Without a stripe pattern each draw inverts the bar, so repeated calls make it blink
            // as a sign of activity.
            InvertRect(&r);
        }
        return;
    }
    // Value 30 of 120 in a bar 200 pixels wide fills 50. A maximum of 0 gives an empty bar and
    // avoids the division.
    long filled = maximum > 0 ? long(double(value) / double(maximum) * double(r.right - r.left)) : 0;
    SInt16 x = SInt16(std::min<long>(r.left + filled, r.right));
    Rect toDo = { r.top, x, r.bottom, r.right };
    Rect done = { r.top, r.left, r.bottom, x };
    try {
        // A missing pattern is raised as a failure so that it shares the fallback below with a
        // fill that fails: the rest is erased and the done part painted in the pen's pattern. Both
        // parts are drawn again there, even if one had succeeded.
        if (!toDoPattern)
            Failure(memFullErr, 0);
        FillCRect(&toDo, toDoPattern);
        if (filled >= 1) {
            if (!donePattern)
                Failure(memFullErr, 0);
            FillCRect(&done, donePattern);
        }
    } catch (const CException&) {
        EraseRect(&toDo);
        if (filled > 0)
            PaintRect(&done);
    }
}

// The control exists only while it draws. It lives in window coordinates, so the port's origin goes back to
// the window's top left meanwhile; the next view to draw prepares the port again.
void CProgressBarPane::DrawUsingAppearanceManager()
{
    CDrawingEnvironment saved;
    Rect r {};
    FrameToWindR(&frame, &r);
    // Values beyond 16 bits are scaled down together, keeping the bar's proportion.
    long shownMaximum = std::min<long>(maximum, SHRT_MAX);
    // Value 50000 of 100000 becomes 16383 of 32767. The product is taken in floating point, so it
    // cannot overflow a long.
    long shownValue = maximum > SHRT_MAX ? long(double(value) * SHRT_MAX / double(maximum)) : value;
    WindowRef window = GetMacWindow();
    SetOrigin(0, 0);
    ClipRect(&r);
    const unsigned char noTitle[1] = { 0 };
    // Made invisible, so that its highlighting is set before ShowControl draws it for the first
    // time.
    ControlRef control = NewControl(
        window, &r, noTitle, false, SInt16(shownValue), 0, SInt16(shownMaximum), kControlProgressBarProc, 0);
    if (control) {
        HiliteControl(control, IsActive() ? 0 : kControlInactivePart);
        ShowControl(control);
        // Disposing of a visible control erases it; with an empty clip region the erasing reaches
        // no pixels and the picture of the bar stays.
        Rect nothing = { 0, 0, 0, 0 };
        ClipRect(&nothing);
        DisposeControl(control);
        // Showing and disposing of a control can mark its area for update. Validating it, with one
        // more pixel on each side, keeps this draw from calling for another.
        InsetRect(&r, -1, -1);
        ValidWindowRect(window, &r);
    }
    CView::ForceNextPrepare();
}

void CProgressBarPane::CycleStripe()
{
    UInt32 now = TickCount();
    // After a move at tick 100 nextStripeTime is 103, so the next move comes at tick 104 at the
    // earliest.
    if (!stripePattern || now <= nextStripeTime)
        return;
    nextStripeTime = now + kStripeTicks;
    PixPat& pattern = **stripePattern;
    if (!pattern.patMap || !pattern.patData)
        return;
    long rowBytes = UInt16((**pattern.patMap).rowBytes) & kRowBytesMask;
    long length = GetHandleSize(pattern.patData);
    if (rowBytes > 0 && length > rowBytes) {
        char* data = *pattern.patData;
        // Each pass moves the first row to the end and the others up by one. No row is lost, so
        // the stripe runs round without a break.
        for (int step = 0; step < 2; ++step)
            std::rotate(data, data + rowBytes, data + length);
    }
    // QuickDraw keeps an expanded copy of a pattern; without this call it could go on drawing the
    // rows as they were before the move.
    PixPatChanged(stripePattern);
}
