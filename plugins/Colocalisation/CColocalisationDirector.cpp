/*
 * Runs the colocalisation window of one document: it builds the panes, hands the two selected
 * image layers to the analysis tool and shows the results as a merged preview, a graph and three
 * texts. Commands enter through DoCommand and changes elsewhere through ProviderChanged; both end
 * in Update methods that read the tool again. The tool member is the shared state: the graph pane
 * holds a reference to it, writes thresholds and region into it and then broadcasts. SetupDirector
 * has to follow construction, since the window, the buttons and the layer manager are set there.
 */
#include "CColocalisationDirector.h"

#include "CColocalisation.h"
#include "CColocalisationGraphPane.h"

#include "controls/CBevelButton.h"
#include "controls/CColourPane.h"
#include "controls/CColourPickerPane.h"
#include "controls/CStaticText.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CGWorldPreviewPane.h"
#include "foundation/AlertFunctions.h"
#include "foundation/CBureaucrat.h"
#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "plugin-host/CDirectedPluginWindow.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/BevelButtons.h"
#include "views/C3DPaneBorder.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CClipboard.h"
#include "views/CPrefsWindowSaver.h"
#include "views/CWindow.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

enum : long { kCloseCommand = 4, kCopyCommand = 19 };
// Counting and searching layers both use this one selector, so IsUpdateEnabled, XLayer and YLayer
// agree on which layers take part.
enum : long { kSelectedImageLayers = 0x80000001 };
enum : long { kGopherBecame = 'BUR0', kGopherResigned = 'BUR1', kLayerSelected = 'LHi+', kLayerDeselected = 'LHi-',
    kColourChanged = 'cOLR', kDocumentNamed = 'namd' };
constexpr short kMaskLayerType = 2;
constexpr short kHeaderHeight = 41;
constexpr short kFooterHeight = 17;
// Six lines of the statistics at the text font's line height, under their headings.
constexpr short kFrameHeight = 160;
// Below the statistics frame, and between it and the preview and the graph.
constexpr short kFrameBottomMargin = 32, kFrameGap = 17, kPanesTop = 56;
constexpr short kTextFont = 3;
constexpr short kTextSize = 10;
constexpr short kMinimumWidth = 650;
constexpr short kMinimumHeight = 500;
constexpr short kMaximumSide = 32000;
constexpr long kMaskNameLimit = 127;
constexpr RGBColor kNeonPink { 0xFFFF, 0x6E6E, 0xC7C7 };
const char* const kHeadings[3] = { "Whole Image Statistics", "Region of Interest Statistics", "Other Information" };

// Image type codes the analysis accepts: 5, 6 and 9 to 16. Codes 7 and 8 fall in the gap and are
// refused.
bool SuitableType(unsigned long type)
{
    return type == 5 || type == 6 || (type >= 9 && type <= 16);
}

// A null pane is passed over, because UpdateGopherState may be called while MakeWindow has made
// only some of the panes.
void SetBorder(CPane* pane, long flags)
{
    if (!pane)
        return;
    pane->SetBorder(new C3DPaneBorder(flags));
    pane->RefreshBorder();
}

} // namespace

// Only records the document. SetupDirector does the rest because it calls virtual methods, which
// during construction would not reach a subclass's overrides.
CColocalisationDirector::CColocalisationDirector(CBenchMainDocument* owner)
    : CDirector(owner)
    , document(owner)
{
}

CColocalisationDirector::~CColocalisationDirector()
{
    // The pane was given a plain pointer to the image that previewImage owns. Members are
    // destroyed after this body, so the pane has to let go of the image first.
    if (previewPane)
        previewPane->SetGWorld(nullptr);
}

// The order counts: UpdateButtonStates fails without a layer manager and sets the buttons
// MakeWindow creates, and the saved window state can only be restored to an existing window.
void CColocalisationDirector::SetupDirector()
{
    DependUpon(document);
    layerManager = document->GetLayerManager();
    if (!layerManager)
        Failure(kAssertionFailure, 0);
    DependUpon(layerManager);
    MakeWindow();
    RestoreDefaultWindowState();
    UpdateButtonStates();
    UpdateOtherStats();
    UpdateGopherState();
    CalcWindowMinMax();
}

void CColocalisationDirector::MakeWindow()
{
    auto* window = new CDirectedPluginWindow(gRB, false, this);
    itsWindow = window;
    if (gColocalisation && gColocalisation->GetPlugIn())
        window->SetPlugIn(gColocalisation->GetPlugIn());
    // The title the window was created with is kept before SetupWinTitle replaces it; it becomes
    // the fixed ending of each later title.
    Str255 title;
    GetWTitle(window->GetMacWindow(), title);
    windowTitle = CBetterString(title);
    SetupWinTitle();
    LongRect interior;
    window->GetInterior(&interior);
    const short width = short(interior.right - interior.left);
    const short height = short(interior.bottom - interior.top);
    MakeHeader(width);
    // The preview and the graph share the width. For a 650 pixel window half is 325 and each pane
    // is 301 wide: the preview spans 16 to 317 and the graph 333 to 634, which leaves 16 pixels
    // between them and at the right edge. A height of 500 leaves 500 - 32 - 160 - 17 - 56 = 235
    // for both.
    const short half = short(width >> 1);
    const short panesHeight = short(height - kFrameBottomMargin - kFrameHeight - kFrameGap - kPanesTop);
    previewPane = new CGWorldPreviewPane(window, this, nullptr, CGWorldPreviewPane::kFit, 0, 0, short(half - 24),
        panesHeight, 16, kPanesTop, sizFIXEDLEFT, sizELASTIC);
    previewPane->SetCanBeGopher(true);
    graphPane = new CColocalisationGraphPane(tool, window, this, short(half - 24), panesHeight, short(half + 8),
        kPanesTop, sizELASTIC, sizELASTIC);
    // DoCopy picks its content by the current gopher, so this makes the graph the first choice in
    // a new window.
    graphPane->BecomeGopher(true);
    MakeStatistics(width, height);
    auto* footer = new CColourPane(window, this, short(width - 13), kFooterHeight, -1, short(height - kFooterHeight),
        sizELASTIC, sizFIXEDBOTTOM, false);
    (void)footer;
}

void CColocalisationDirector::MakeHeader(short width)
{
    // Two pixels wider than the window and placed at -1, so the pane's left, top and right edges
    // lie just outside the visible area.
    auto* header = new CColourPane(itsWindow, this, short(width + 2), kHeaderHeight, -1, -1, sizELASTIC, sizFIXEDTOP, false);
    header->SetWantsClicks(true);
    ControlButtonContentInfo content {};
    content.contentType = kControlContentCIconRes;
    updateButton = new CBevelButton(0, header, this, 24, 24, 16, 9);
    content.u.resID = short(gRB + 1);
    updateButton->SetContentInfo(content);
    // Button commands are gRB plus an offset from the header; DoCommand compares with the same
    // sums, so both places must change together.
    updateButton->SetControlCmd(gRB + kUpdateCommandOffset);
    overlayButton = new CBevelButton(0, header, this, 24, 24, 48, 9);
    content.u.resID = short(gRB + 2);
    overlayButton->SetContentInfo(content);
    overlayButton->SetControlCmd(gRB + kOverlayCommandOffset);
    overlayColour = new CColourPickerPane(header, this, 48, 22, 80, 10, sizFIXEDLEFT, sizFIXEDTOP);
    // The colour has to be set before the first UpdatePreview reads it. MakeOverlay falls back on
    // the same pink when there is no picker.
    overlayColour->SetColour(&kNeonPink);
}

// Lays out three columns inside the frame. With a window width of 650, f is 570 and t is 190, so
// the columns are 206, 174 and 174 wide and start at 16, 206 and 396. Index n ties a heading to
// its text here, in kHeadings and in shownTexts.
void CColocalisationDirector::MakeStatistics(short width, short height)
{
    statisticsFrame = new CPane(itsWindow, this, short(width - 32), kFrameHeight, 16,
        short(height - kFrameBottomMargin - kFrameHeight), sizELASTIC, sizFIXEDBOTTOM);
    // Taking clicks and being able to become gopher is what lets the user choose the statistics as
    // the thing to copy.
    statisticsFrame->SetWantsClicks(true);
    statisticsFrame->SetCanBeGopher(true);
    const short f = short(width - 32 - 48);
    const short t = short(f / 3);
    const short widths[3] = { short(t + 16), short(t - 16), short(t - 16) };
    const short lefts[3] = { 16, short(t + 16), short(2 * f / 3 + 16) };
    for (short n = 0; n < 3; ++n) {
        headings[n] = new CStaticText(statisticsFrame, this, widths[n], 14, lefts[n], 16, sizFIXEDSTICKY, sizFIXEDSTICKY, -1);
        headings[n]->SetFontNumber(kTextFont);
        headings[n]->SetFontSize(kTextSize);
        headings[n]->SetFontStyle(bold);
        headings[n]->SetTextPtr(kHeadings[n], long(std::strlen(kHeadings[n])));
        texts[n] = new CStaticText(statisticsFrame, this, widths[n], short(kFrameHeight - 56), lefts[n], 42, sizFIXEDSTICKY,
            sizELASTIC, -1);
        texts[n]->SetFontNumber(kTextFont);
        texts[n]->SetFontSize(kTextSize);
    }
}

// Builds the title afresh from the document's name and the stored ending, so repeated renaming
// does not pile up old names.
void CColocalisationDirector::SetupWinTitle()
{
    if (!itsWindow)
        return;
    CBetterString title(document->GetName());
    title += " ";
    title += windowTitle;
    Str255 text;
    title.GetPStr(text);
    ChangeName(text);
}

// Registers the window at most once. The flag is set only after the plug-in has been told, so a
// call made before the window or the plug-in exists does no harm and can be repeated.
void CColocalisationDirector::RegisterWindow()
{
    if (registered || !itsWindow || !gColocalisation)
        return;
    gColocalisation->RegisterWindow(itsWindow);
    registered = true;
}

// Saves under gRB, the number RestoreDefaultWindowState reads with; the two have to stay the same.
void CColocalisationDirector::SaveDefaultWindowState()
{
    if (itsWindow)
        CPrefsWindowSaver().SaveWindow(itsWindow, gRB);
}

void CColocalisationDirector::RestoreDefaultWindowState()
{
    if (itsWindow)
        CPrefsWindowSaver().RestoreWindow(itsWindow, gRB);
}

void CColocalisationDirector::CalcWindowMinMax()
{
    if (!itsWindow)
        return;
    // A Rect lists top, left, bottom, right, so the smallest height comes before the smallest
    // width. The upper limit of 32000 stays within QuickDraw's signed 16-bit coordinates.
    const Rect limits { kMinimumHeight, kMinimumWidth, kMaximumSide, kMaximumSide };
    itsWindow->SetSizeRect(&limits);
}

// ---- Layers and analysis ---------------------------------------------------------------------------------

CLayer* CColocalisationDirector::XLayer() const
{
    return layerManager ? layerManager->GetLayerBelow(nullptr, kSelectedImageLayers) : nullptr;
}

// A null x has to stop here: passed on, it would start the search at the top again and return the
// X layer as Y.
CLayer* CColocalisationDirector::YLayer(CLayer* x) const
{
    return x && layerManager ? layerManager->GetLayerBelow(x, kSelectedImageLayers) : nullptr;
}

// True only for exactly two selected image layers that share one accepted type code. Two layers of
// type 9 pass; a 5 with a 6 does not, though each is accepted by itself.
bool CColocalisationDirector::IsUpdateEnabled() const
{
    if (!layerManager || layerManager->CountLayers(kSelectedImageLayers) != 2)
        return false;
    CLayer* x = XLayer();
    CLayer* y = YLayer(x);
    if (!x || !y)
        return false;
    // Both layers stay locked until the return value has been worked out. The false asks for
    // reading; MakeOverlay passes true where it writes.
    CLayerLocker lockX(x, false), lockY(y, false);
    return x->GetImageTypeCode() == y->GetImageTypeCode() && SuitableType(x->GetImageTypeCode());
}

// The update button depends on the layer selection, the overlay button and its colour on the
// region drawn on the graph, so this runs after a change to either.
void CColocalisationDirector::UpdateButtonStates()
{
    if (!layerManager)
        Failure(kAssertionFailure, 0);
    if (updateButton)
        updateButton->SetEnabled(IsUpdateEnabled());
    const bool region = !tool.GetROI().Empty();
    if (overlayButton)
        overlayButton->SetEnabled(region);
    if (overlayColour)
        overlayColour->SetEnabled(region);
}

void CColocalisationDirector::UpdateColocalisation()
{
    // The command can arrive without a click on the button, so the condition is tested again. When
    // it fails, the earlier results stay and only the first text is refreshed, which can then say
    // what is needed.
    if (!IsUpdateEnabled() || (updateButton && !updateButton->GetEnabled())) {
        UpdateImageStats();
        return;
    }
    CLayer* x = XLayer();
    CLayer* y = YLayer(x);
    CLayerLocker lockX(x, false), lockY(y, false);
    // The images are handed over and analysed while both locks are held. The tool has to be
    // updated before the calls below, which only show its results.
    tool.SetImages(*x->GetImage(), *y->GetImage());
    tool.Update();
    UpdatePreview();
    // The names are kept from this moment, so a mask made later is named after the layers that
    // were analysed, even if the selection has changed since.
    x->GetLayerName(xLayerName);
    y->GetLayerName(yLayerName);
    if (graphPane) {
        CBetterString label = xLayerName;
        label += " (x)";
        graphPane->SetXLabel(label);
        label = yLayerName;
        label += " (y)";
        graphPane->SetYLabel(label);
        graphPane->Refresh();
    }
    UpdateImageStats();
    UpdateROIStats();
    UpdateOtherStats();
}

// Recomputes after a threshold has moved, using the images already set in the tool; the layer
// selection is not looked at again.
void CColocalisationDirector::UpdateThresholds()
{
    tool.Update();
    UpdatePreview();
    if (graphPane)
        graphPane->Refresh();
    UpdateImageStats();
    UpdateROIStats();
    UpdateOtherStats();
    if (itsWindow) {
        // While a handle is dragged the graph pane stays in its own mouse loop, so no ordinary
        // update would be served. Drawing and flushing here lets the window follow the drag.
        itsWindow->Update();
        QDFlushPortBuffer(itsWindow->GetMacPort(), nullptr);
    }
}

void CColocalisationDirector::UpdatePreview()
{
    if (!overlayColour || !previewPane)
        return;
    RGBColor colour;
    overlayColour->GetColour(&colour);
    std::unique_ptr<CGWorld> made(tool.MakePreview(colour));
    // The pane is pointed at the new image before the assignment below frees the old one; the
    // other way round it would briefly hold a dangling pointer.
    previewPane->SetGWorld(made.get());
    previewImage = std::move(made);
}

void CColocalisationDirector::SetStatisticsText(short n, const CBetterString& text)
{
    if (!texts[n])
        return;
    // The text is kept with its tabs for Copy, which GetCopiedStatistics reads back through
    // GetStatisticsText.
    shownTexts[size_t(n)] = text;
    // The static text has no tab stops: on screen a tab is a gap; Copy keeps the tabs.
    std::string shown(text.View());
    std::replace(shown.begin(), shown.end(), '\t', ' ');
    texts[n]->SetTextPtr(shown.c_str(), long(shown.size()));
    texts[n]->Refresh();
}

CBetterString CColocalisationDirector::GetStatisticsText(short n) const
{
    return shownTexts[size_t(n)];
}

// What the window needs to show anything: the plug-in's text for the update that cannot run.
CBetterString CColocalisationDirector::NeedsText() const
{
    // The loader is held while the message is read, as the graph pane does around its own
    // resources.
    CPlugLoader own(gColocalisation);
    Str255 text;
    GetErrorMsgText(gRB, 0, text);
    return CBetterString(text);
}

// Three outcomes: figures when the tool has valid statistics, the message about what is needed
// when there are none and no update can run, and an empty text when an update could run but has
// not.
void CColocalisationDirector::UpdateImageStats()
{
    const CColocalisationTool::Statistics& s = tool.GetStatistics();
    CBetterString text;
    if (s.valid) {
        text += "Total Pixels:\t";
        text += long(s.totalPixels);
        text += "\rPixels over Threshold:\t";
        text += long(s.overThreshold);
        text += "\t(";
        // The share is converted to double before dividing: 2500 of 10000 pixels gives 25. With no
        // pixels at all, 0 / 0 is not a number and ends as a dash below.
        text += double(s.overThreshold) / double(s.totalPixels) * 100.0;
        text += "%)\rPearson's Correlation:\t";
        text += s.pearson;
        text += "\rOverlap Coefficient (R):\t";
        text += s.overlapR;
        text += "\rOverlap Coefficient (kx):\t";
        text += s.overlapKx;
        text += "\rOverlap Coefficient (ky):\t";
        text += s.overlapKy;
        text += "\r";
        // Replace is called until it finds nothing more, as several values can be undefined at
        // once. The dash does not contain the searched text, so the loop ends.
        while (text.Replace("NAN", "-")) {
        }
    } else if (!IsUpdateEnabled()) {
        text = NeedsText();
    }
    SetStatisticsText(0, text);
}

void CColocalisationDirector::UpdateROIStats()
{
    const CColocalisationTool::Statistics& s = tool.GetStatistics();
    CBetterString text;
    if (s.valid && !tool.GetROI().Empty()) {
        text += "Selected Pixels:\t";
        text += long(s.selectedPixels);
        text += "\t(";
        // Measured against the pixels over threshold, not the whole image: 500 selected of 2500
        // gives 20 percent.
        text += double(s.selectedPixels) / double(s.overThreshold) * 100.0;
        text += "%)\rColocalization Coefficient (Mx):\t";
        text += s.mx;
        text += "\rColocalization Coefficient (My):\t";
        text += s.my;
        text += "\r";
        while (text.Replace("NAN", "-")) {
        }
    }
    SetStatisticsText(1, text);
}

// Shows the thresholds at all times, and the image values under the mouse only while it is over
// the graph. It also runs when the pointer has left, which removes those two lines.
void CColocalisationDirector::UpdateOtherStats()
{
    if (!texts[2] || !graphPane)
        return;
    CBetterString text("X Thresholds:\t");
    text += long(tool.fXMinThreshold);
    text += " - ";
    text += long(tool.fXMaxThreshold);
    text += "\rY Thresholds:\t";
    text += long(tool.fYMinThreshold);
    text += " - ";
    text += long(tool.fYMaxThreshold);
    text += "\r";
    UInt32 x = 0, y = 0;
    if (graphPane->GetXMouseValue(x) && graphPane->GetYMouseValue(y)) {
        text += "X Image Index at mouse:\t";
        text += long(x);
        text += "\rY Image Index at mouse:\t";
        text += long(y);
        text += "\r";
    }
    SetStatisticsText(2, text);
}

void CColocalisationDirector::MakeOverlay()
{
    std::unique_ptr<CGWorld> mask(tool.MakeOverlay(tool.GetROI()));
    if (!mask || !layerManager)
        return;
    Rect bounds;
    mask->GetSize(&bounds);
    // The layer stays in the unique_ptr until AddLayer takes it, so a failure while copying or
    // naming frees it.
    auto layer = std::make_unique<CLayer>(layerManager, kMaskLayerType, short(1));
    {
        // The inner block ends the write lock before the layer is named and handed to the manager.
        CLayerLocker lock(layer.get(), true);
        layer->GetImage()->CopyIn(mask.get(), &bounds, &bounds, srcCopy, nullptr);
    }
    RGBColor colour = kNeonPink;
    if (overlayColour)
        overlayColour->GetColour(&colour);
    layer->SetMarkerColour(&colour);
    CBetterString name = xLayerName;
    name += " / ";
    name += yLayerName;
    name += " (Colocalized)";
    if (name.length() > kMaskNameLimit)
        name.Trunc(kMaskNameLimit, 0);
    layer->SetLayerName(name);
    // release empties the unique_ptr, so the plain pointer needed for selecting is taken first.
    CLayer* added = layer.get();
    layerManager->AddLayer(layer.release());
    layerManager->SelectLayerAndRefresh(added);
}

// ---- Copy ------------------------------------------------------------------------------------------------

void CColocalisationDirector::PutOnClipboard(OSType type, Handle data)
{
    // This method takes over the handle from its callers, so without a clipboard it has to dispose
    // of it here.
    if (!gClipboard) {
        DisposeHandle(data);
        return;
    }
    // Emptying first keeps data of another type from an earlier copy from remaining beside the new
    // data.
    gClipboard->EmptyScrap();
    gClipboard->PutData(type, data);
}

// Each part is a heading, a blank line and its text. Filled texts end in a return, so the one
// added between parts leaves a blank line; an empty text leaves just its heading.
CBetterString CColocalisationDirector::GetCopiedStatistics() const
{
    CBetterString text;
    for (short n = 0; n < 3; ++n) {
        if (n > 0)
            text += "\r";
        text += kHeadings[n];
        text += "\r\r";
        text += GetStatisticsText(n);
    }
    return text;
}

void CColocalisationDirector::DoCopy()
{
    // The second half of each test matters when there is no gopher: a null gopher would otherwise
    // match a pane that does not exist.
    if (gGopher == previewPane && previewPane) {
        if (!previewImage)
            return;
        PicHandle picture = previewImage->MakePicture(nullptr);
        if (!picture)
            Failure(kAssertionFailure, 0);
        PutOnClipboard('PICT', reinterpret_cast<Handle>(picture));
    } else if (gGopher == graphPane && graphPane) {
        PicHandle picture = graphPane->MakeGraphPicture();
        if (!picture)
            Failure(kAssertionFailure, 0);
        PutOnClipboard('PICT', reinterpret_cast<Handle>(picture));
    } else if (gGopher == statisticsFrame && statisticsFrame) {
        const CBetterString text = GetCopiedStatistics();
        // The handle is exactly as long as the text, with no closing zero, since the clipboard
        // knows the length from the handle.
        Handle data = NewHandle(Size(text.length()));
        FailIfNull(data);
        std::memcpy(*data, text.View().data(), size_t(text.length()));
        PutOnClipboard('TEXT', data);
    }
}

// Compares each pane with gGopher itself, so one call corrects all three borders, whichever pane
// gained or lost the focus.
void CColocalisationDirector::UpdateGopherState()
{
    SetBorder(previewPane, gGopher == previewPane ? 0x480 : 0x80);
    SetBorder(graphPane, gGopher == graphPane ? 0x480 : 0x80);
    SetBorder(statisticsFrame, gGopher == statisticsFrame ? 0x500 : 0x100);
}

// ---- Commands and changes --------------------------------------------------------------------------------

void CColocalisationDirector::DoCommand(long command)
{
    if (command == kCloseCommand) {
        if (itsWindow)
            itsWindow->UserClose();
    } else if (command == kCopyCommand) {
        DoCopy();
    } else if (command == gRB + kUpdateCommandOffset) {
        UpdateColocalisation();
    } else if (command == gRB + kOverlayCommandOffset) {
        MakeOverlay();
    } else if (gColocalisation) {
        // Commands not known here go to the plug-in instead of the base class.
        gColocalisation->DoCommand(command);
    }
}

void CColocalisationDirector::UpdateMenus()
{
    CDirector::UpdateMenus();
    if (gBartender) {
        gBartender->EnableCmd(kCopyCommand);
        gBartender->EnableCmd(kCloseCommand);
    }
    if (gColocalisation)
        gColocalisation->UpdateMenus();
}

// Nothing is disposed, so thresholds, region and statistics are still there when the window is
// shown again.
void CColocalisationDirector::CloseWind(CWindow* window)
{
    if (window)
        window->Hide();
    Deactivate();
}

// The document decides about quitting, and its answer is passed back unchanged.
Boolean CColocalisationDirector::Quit()
{
    return document->Quit();
}

// Chooses by reason alone and refreshes just what depends on it; unknown reasons go to the base
// class.
void CColocalisationDirector::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    switch (reason) {
    case kGopherBecame:
    case kGopherResigned:
        UpdateGopherState();
        return;
    case kROIChanged:
        // The graph pane has already stored the region in the tool before it broadcasts, so
        // reading the tool is enough here.
        UpdateButtonStates();
        UpdatePreview();
        UpdateROIStats();
        return;
    case kThresholdChanged:
        UpdateThresholds();
        return;
    case kMousePositionChanged:
        UpdateOtherStats();
        return;
    case kLayerSelected:
    case kLayerDeselected:
        // A new selection changes only what may be computed. The figures on display stay until the
        // user asks for an update.
        UpdateButtonStates();
        return;
    case kColourChanged:
        UpdatePreview();
        return;
    case kDocumentNamed:
        SetupWinTitle();
        return;
    default:
        CDirector::ProviderChanged(provider, reason, info);
    }
}
