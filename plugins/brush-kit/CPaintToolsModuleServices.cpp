// The services the paint tools share: the clip to the shown image, the edit recording (drawing on the window
// recorded as a picture and replayed into the layer), the position feedback for the info bar and rulers, the
// tools' cursors and the colour panes' tables that follow the current layer.

#include "CColourSelectorPane.h"
#include "CDensityStamp.h"
#include "CPaintToolsModule.h"
#include "CPaintToolsPalette.h"

#include "controls/CToolBarPane.h"

#include "documents/CBenchMainDocument.h"
#include "foundation/AlertFunctions.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CDensityCalibration.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/ImageKinds.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/PictureRecording.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"

namespace {

// Keeps the image view's port, the single edit recording and the option panes in step with the
// current tool and layer. A recording belongs to the port that is current when it starts, so the
// view must be prepared first; the position feedback suspends it around its broadcasts, and the
// stop replays the picture into the layer. DensityStampUsable decides both the stamp's cursor and
// its button, and a refresh of the colour tables ends by bringing that button up to date.
constexpr short kOptionKey = 0x800;
// This and the next number are offsets added to GetResBase(), not resource IDs in themselves.
constexpr short kRefusalCursorOffset = 23;
constexpr short kRefusalTexts = 2;
constexpr short kRefusalLogLevel = 512;
constexpr OSType kColourPanes[] = { 'FORE', 'BACK', 'LINE', 'FGCL' };
constexpr OSType kDensityStampPanes[] = { 'CLBL', 'FGCL', 'MLCB' };

// The port's pen and colours, put back when it goes.
class DrawingState {
public:
    DrawingState()
    {
        GetPort(&mPort);
        GetPenState(&mPen);
        GetForeColor(&mFore);
        GetBackColor(&mBack);
    }
    ~DrawingState()
    {
        // The port goes first, because the pen and colour calls act on whichever port is current
        // and it may have changed since the constructor ran.
        SetPort(mPort);
        SetPenState(&mPen);
        RGBForeColor(&mFore);
        RGBBackColor(&mBack);
    }
    DrawingState(const DrawingState&) = delete;
    DrawingState& operator=(const DrawingState&) = delete;

private:
    GrafPtr mPort = nullptr;
    PenState mPen {};
    RGBColor mFore {};
    RGBColor mBack {};
};

} // namespace

void CPaintToolsModule::SetClipToVisImage()
{
    CLayerPanorama* panorama = Panorama();
    if (!panorama)
        return;
    panorama->Prepare(true);
    Rect frame;
    panorama->GetImageDestFrame(&frame);
    toolbox::OwnedRegion visible;
    toolbox::OwnedRegion image;
    GetClip(visible.get());
    RectRgn(image.get(), &frame);
    // Intersecting with the clip already in force can only narrow it: a clip of 200 by 300 and an
    // image frame of 150 by 400 from the same corner leave 150 by 300.
    SectRgn(visible.get(), image.get(), visible.get());
    SetClip(visible.get());
}

// ---- Edit recording ------------------------------------------------------------------------------------------

void CPaintToolsModule::StartEditRecording(const Rect& frame)
{
    // Recordings do not nest: a second start leaves the first one running, with its own frame and
    // port.
    if (itsRecording.picture)
        return;
    GetPort(&itsRecording.port);
    itsRecording.picture = OpenPicture(&frame);
    if (!itsRecording.picture)
        return;
    // What is drawn shows on the window while it is recorded.
    ShowPen();
}

void CPaintToolsModule::SuspendEditRecording()
{
    if (!itsRecording.picture || itsRecording.suspended || !itsRecording.port)
        return;
    // QuickDraw records into the picture handle held by the port, so with null in its place
    // drawing still reaches the window but not the picture. The test for suspended above keeps a
    // second call from overwriting the saved handle with that null.
    itsRecording.savedHandle = SwapPortPicSaveHandle(itsRecording.port, nullptr);
    itsRecording.suspended = true;
}

void CPaintToolsModule::ResumeEditRecording()
{
    // Doing nothing unless suspended lets the stop and the feedback call this without asking
    // whether a recording is open. One resume ends the suspension, however many suspends were
    // asked for.
    if (!itsRecording.suspended)
        return;
    SwapPortPicSaveHandle(itsRecording.port, itsRecording.savedHandle);
    itsRecording.savedHandle = nullptr;
    itsRecording.suspended = false;
}

void CPaintToolsModule::StopEditRecording()
{
    if (!itsRecording.picture)
        return;
    // ClosePicture needs the port's picture handle back in place.
    ResumeEditRecording();
    PicHandle picture = itsRecording.picture;
    // Set up before the early returns, so that each of them frees the picture and clears the
    // record for the next start. On the full path the later guard runs first, and the layer is
    // finished before the picture goes.
    ScopeGuard kill([&] {
        KillPicture(picture);
        itsRecording = EditRecording {};
    });
    {
        GrafPtr current;
        GetPort(&current);
        SetPort(itsRecording.port);
        // Balances the ShowPen of the start. OpenPicture takes the pen level from 0 to -1 and
        // ShowPen back to 0; this makes it -1 again and ClosePicture returns it to 0.
        HidePen();
        ClosePicture();
        SetPort(current);
    }
    Rect frame;
    QDGetPictureBounds(picture, &frame);
    CLayerPanorama* panorama = Panorama();
    CLayer* layer = CurrentLayer();
    if (EmptyRect(&frame) || !panorama || !layer)
        return;
    // The picture keeps its window-sized frame, and DrawPicture scales it to the mapped one. At
    // double magnification a 400 pixel wide frame becomes 200, and an 11 pixel square covers about
    // 5.5 image pixels.
    panorama->MapRectToImage(&frame);
    PrepareUndo();
    if (!layer->PrepareToDrawToImage())
        return;
    ScopeGuard finish([&] { layer->FinishDrawing(); });
    DrawPicture(picture, &frame);
}

// ---- Position feedback -----------------------------------------------------------------------------------------

void CPaintToolsModule::FeedbackMouseInfo(Point current, Point start, bool tracking)
{
    CLayerPanorama* panorama = Panorama();
    if (!panorama)
        return;
    SuspendEditRecording();
    ScopeGuard resume([&] { ResumeEditRecording(); });
    // Declared after the resume guard and so destroyed before it: port, pen and colours are put
    // back while the recording is still suspended.
    DrawingState state;
    panorama->MapPointToImage(&current, true);
    panorama->MapPointToImage(&start, true);
    // The receivers of 'maus' read the current point first.
    Point pair[2] = { current, start };
    panorama->BroadcastChange(CLayerPanorama::kMouseMoved, pair);
    CLayerPanorama::ZoomDragRecord drag { start, current, Boolean(tracking) };
    panorama->BroadcastChange(CLayerPanorama::kZoomDrag, &drag);
}

// ---- Cursors ---------------------------------------------------------------------------------------------------

short CPaintToolsModule::GetCursID(short modifiers) const
{
    // Option is the one modifier that counts here; Shift and Control leave the cursor as it is.
    return ToolCursorID(itsTool, (modifiers & kOptionKey) != 0);
}

void CPaintToolsModule::SetCursorByID(short id)
{
    CPlugLoader own(this);
    // An ID of 0, a missing resource and a handle whose data has been purged all end in the arrow.
    if (CursHandle cursor = id ? GetCursor(id) : nullptr; cursor && *cursor)
        SetCursor(*cursor);
    else
        InitCursor();
}

void CPaintToolsModule::ChooseCursor(const CLayerPanorama::ToolRecord& record)
{
    if (!IsPaintTool(itsTool) || !itsPanes || !itsPanes->ReallyVisible())
        return;
    // The stamp can stay the current tool after a change of layer, so its usability is asked again
    // for each cursor request.
    if (itsTool == kDensityStampTool && !DensityStampUsable()) {
        InitCursor();
        return;
    }
    SetCursorByID(GetCursID(record.modifiers));
}

void CPaintToolsModule::ShowRefusalCursor()
{
    SetCursorByID(short(GetResBase() + kRefusalCursorOffset));
}

void CPaintToolsModule::ReportRefusal(CLayer* layer, short reason)
{
    if (!GetPlugIn())
        return;
    // Compared before the fields are overwritten. Only the last pair is remembered: reasons 1, 1,
    // 2, 1 on the same layer alert on the first, third and fourth click, and all four are logged.
    const bool told = layer == itsRefusedLayer && reason == itsRefusal;
    itsRefusedLayer = layer;
    itsRefusal = reason;
    CBetterString text;
    {
        CPlugLoader own(this);
        text = CBetterString(short(GetResBase() + kRefusalTexts), reason);
    }
    AddSessionLogLine(text, kRefusalLogLevel);
    if (told)
        return;
    Str255 message;
    text.GetPStr(message);
    ParamText(message, nullptr, nullptr, nullptr);
    ShowCursor();
    NoteAlert(kMessageAlertID, nullptr);
}

// ---- Colour tables ---------------------------------------------------------------------------------------------

void CPaintToolsModule::RefreshColourTables()
{
    CTabHandle table = nullptr;
    CBenchMainDocument* document = FrontDocument();
    CLayerManager* layers = document ? document->GetLayerManager() : nullptr;
    CLayer* layer = CurrentLayer();
    // An 8-bit layer supplies a table; at 16 bits or more, or without a layer, the panes are
    // handed null.
    if (layers && layers->CountLayers() > 0 && layer && layer->GetLayerDepth() < 16)
        table = layer->GetLayerColourTable();
    // The table is owned here and disposed of on the way out, so a handle to it must not be used
    // after this method returns.
    ScopeGuard dispose([&] {
        if (table)
            DisposeCTable(table);
    });
    for (OSType id : kColourPanes) {
        if (auto* pane = FindPane<CColourSelectorPane>(id))
            pane->SetColourTable(table);
    }
    RefreshToolBar();
}

// ---- The density stamp's button ----------------------------------------------------------------------------------

bool CPaintToolsModule::DensityStampUsable()
{
    CBenchMainDocument* document = FrontDocument();
    CLayerManager* layers = document ? document->GetLayerManager() : nullptr;
    CLayer* current = CurrentLayer();
    if (!layers || !current)
        return false;
    CLayer* image = CDensityStamp::ImageLayerFor(layers, current);
    CGWorld* world = image ? image->GetImage() : nullptr;
    // The depth tested is that of the image layer found for the current one, not of the current
    // layer itself. A non-null world also proves that image is not null for the calibration below.
    if (!world || (world->GetDepth() != 8 && !IsDeepGrayGW(world)))
        return false;
    const CDensityCalibration* calibration = image->GetDensityCalibration();
    return calibration && calibration->IsCalibrated();
}

bool CPaintToolsModule::UpdateDCalBtnState()
{
    const bool usable = DensityStampUsable();
    if (CToolBarPane* bar = itsPalette ? itsPalette->GetToolBar() : nullptr)
        bar->EnableToolCmd(kDensityStampTool, usable);
    // The button needs a usable stamp, the panes also need it to be the current tool: with the
    // pencil chosen on a calibrated layer, the button is enabled and the panes are hidden.
    const bool shown = usable && itsTool == kDensityStampTool;
    for (OSType id : kDensityStampPanes) {
        if (CView* pane = itsPanes ? itsPanes->FindViewByID(long(id)) : nullptr) {
            if (shown)
                pane->Show();
            else
                pane->Hide();
        }
    }
    return usable;
}

void CPaintToolsModule::RefreshToolBar()
{
    // The button's state is settled first, so that the bar is redrawn with it.
    UpdateDCalBtnState();
    if (CToolBarPane* bar = itsPalette ? itsPalette->GetToolBar() : nullptr)
        bar->Refresh();
}
