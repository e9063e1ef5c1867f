#pragma once

// The paint plug-in's module: it keeps the current paint tool and the four paint colours, follows the front
// image document, shows each tool's option panes, and takes the image view's clicks for the current tool,
// refusing them on locked and deep-grey layers.

#include "CShapeDrag.h"
#include "PaintPrefRecord.h"
#include "PaintTools.h"

#include "automation/CAutoModule.h"
#include "documents/CLayerPanorama.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/ui/TextEdit.h"
#include "views/CView.h"

#include <vector>

class CBenchMainDocument;
class CDocument;
class CFillSelectorPane;
class CImageSelection;
class CPaintToolsPalette;
class CLayer;
class CView;

class CPaintToolsModule : public CAutoModule {
public:
    enum : OSType { kSignature = 'pTOL' };
    // A pane to show (true) or hide when the tool changes from one tool to another.
    struct PaneChange {
        OSType id;
        bool show;
    };

    explicit CPaintToolsModule(CPlugIn* plugIn);
    ~CPaintToolsModule() override;

    void AppStartingUp() override;
    // Saves the settings as the preference record when the application is about to close.
    short DispatchPlugMessage(short message, void* data) override;
    void DoCommand(long command) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    // A double click on a tool's button: the eraser clears the current layer to the back colour, the bucket opens
    // the gradient dialog and the line the line-size dialog.
    virtual void DoubleClickTool(short tool);
    // The whole current layer painted in the back colour, one undo step.
    virtual void EraseLayer();

    // The panes whose flags differ between the two tools.
    static std::vector<PaneChange> PaneChanges(short fromTool, short toTool);
    // Shows and hides the panes of the pane container as the tool changed; nothing when it did not.
    virtual void SetUpPaintPanes();
    // The click of the image view for the current tool; false when it was refused (locked or deep-grey layer).
    virtual bool HandleImageClick(const CLayerPanorama::ToolRecord& click);
    // Whether the tool may paint on the layer: not locked, and deep grey only for the density stamp.
    static bool AcceptsClicks(CLayer* layer, short tool);
    // Why the layer takes no paint from the tool, as an item of the refusal texts: 0 when it takes it.
    enum : short { kNoRefusal = 0, kLockedLayerRefusal = 1, kDeepLayerRefusal = 2, kNoLayerRefusal = 3 };
    static short RefusalReason(CLayer* layer, short tool);

    // ---- Services of the tools ----
    // The displayed colour at the image point becomes the line colour with Shift, the back colour with Option,
    // else the fore colour.
    virtual void DoSyringe(Point imagePoint, short modifiers);
    // The colour of the current port's pixel at the window point.
    virtual void GetClickedPixel(Point windowPoint, RGBColor* colour);
    // Pushes the chosen colours into the 'FORE', 'BACK' and 'LINE' panes.
    virtual void UpdateColours(bool fore, bool back, bool line);
    virtual bool IsThereSelection();
    // The host's undo step for the current tool, saving the current layer's image; false when refused.
    virtual bool PrepareUndo();

    // Prepares the image view and clips its port to the shown part of the image.
    virtual void SetClipToVisImage();
    // The edit recording: what is drawn on the image view's window between start and stop is recorded as a
    // picture with that frame (window coordinates), shown as it is drawn, and at the stop replayed into the
    // current layer, scaled from the window to the image, as one undo step. Suspended, drawing is not recorded.
    virtual void StartEditRecording(const Rect& frame);
    virtual void SuspendEditRecording();
    virtual void ResumeEditRecording();
    virtual void StopEditRecording();
    bool IsEditRecording() const { return itsRecording.picture != nullptr; }
    // The positions (window coordinates) for the image window's info bar and rulers: 'maus' with the current
    // and the start point, then 'mdrg' with the start, the current point and whether the mouse is still tracked.
    virtual void FeedbackMouseInfo(Point current, Point start, bool tracking);

    // ---- Cursors and the density stamp's button ----
    virtual short GetCursID(short modifiers) const;
    // The cursor of the current tool for the image view's cursor request.
    virtual void ChooseCursor(const CLayerPanorama::ToolRecord& record);
    virtual void ShowRefusalCursor();
    // Tells the user why the click painted nothing: in the session log, and in an alert the first time in a row
    // that the layer refuses for that reason (the clicks after it only beep).
    virtual void ReportRefusal(CLayer* layer, short reason);
    // Whether the density-calibration stamp can be used on the current layer; enables its button and shows its
    // panes accordingly.
    virtual bool UpdateDCalBtnState();
    bool DensityStampUsable();
    // The current layer's colour table (shallower than 16 bits) handed to the colour panes, or none.
    virtual void RefreshColourTables();

    // ---- Lines and shapes ----
    // Drags a line with the arrow-head pane's heads from the start; Option picks the line colour instead.
    virtual void LineDraw(Point imagePoint, short modifiers);
    // Drags a rectangle, oval, rounded rectangle or regular polygon, outlined or filled; Shift squares it, Control
    // centres it on the start, Option picks a colour instead.
    virtual void ElasticShapeDraw(Point imagePoint, short modifiers);
    virtual void IrregularPolyDraw(Point imagePoint, short modifiers);
    // The pen, corner size, polygon corners and colours a shape is drawn with.
    virtual CShapeDrag::Settings ShapeSettings() const;

    // ---- Freehand tools: points in image pixels ----
    virtual void PencilDraw(Point start, short modifiers);
    virtual void PaintBrushDraw(Point start, short modifiers);
    virtual void EraserDraw(Point start, short modifiers);
    virtual void AirbrushDraw(Point start, short modifiers);

    // ---- Stamps ----
    // The density calibration's legend of the image layer under the current one, dragged into place; onto a
    // transparent layer above it with the 'MLCB' box ticked or Option held.
    virtual void DoDCalStamp(Point imagePoint, short modifiers);

    // ---- The text tool: the box in window coordinates ----
    // Starts a box, clicks into the text typed, or places it with a click outside its box.
    virtual void ProcessTextClick(Point imagePoint, short modifiers);
    // Drags the box from the window point; a styled record inside it when it is not empty.
    virtual void StartTextEditing(Point windowPoint);
    // The box a click without a drag opens at the point (window coordinates).
    Rect ClickTextBox(Point windowPoint);
    // Places the typed text as the image view's floating selection, with its shadow in the line colour and its
    // characters in the fore colour or the fill pane's fill; the selection tool becomes the view's tool.
    virtual void FinishTextEditing();
    // Discards the typed text.
    virtual void KillTextEditing();
    bool TextEditingActive() const;
    // Types the key and raises the silent failure, so that the key goes no further; Escape places the text.
    virtual void TextKey(char key);
    // Draws the typed text over the image just drawn in the update rectangle, and frames the box.
    virtual void UpdateTextEditing(const Rect& update);
    // The text pane's font, style or size (TextEdit style mode) for all the text, or its justification.
    virtual void UpdateTextAttrs(short mode);
    void Idle() override;
    // Re-renders the layers over the part of area inside the text record's view: what lies under typed text.
    void RenderUnderText(const Rect& area);
    TEHandle GetTextRecord() const { return itsText; }
    const Rect& GetTextBox() const { return itsTextBox; }

    // ---- Fills ----
    // Fills the area of the clicked pixel's colour as the fill pane says; alert 2603 when there is none.
    virtual void BucketDraw(Point imagePoint, short modifiers);
    // Fills the image view's selection as the fill pane says, centred on the selection's bounds.
    virtual void BucketFillSelection();

    CLayerPanorama* Panorama();
    CLayer* CurrentLayer();
    short GetCurrentTool() const { return itsTool; }
    short GetPreviousTool() const { return itsPreviousTool; }
    const RGBColor& GetForeColour() const { return itsFore; }
    const RGBColor& GetBackColour() const { return itsBack; }
    const RGBColor& GetLineColour() const { return itsLine; }
    ShiftConstraint& Constraint() { return itsConstraint; }
    // The view whose sub-views are the option panes, found by their ids (the palette's main pane).
    // Its colour panes are followed from then on.
    void SetPaneContainer(CView* container);
    template <class P> P* FindPane(OSType id) const;

    // The settings of the preference record, read at start-up (none when there was no usable record).
    const std::optional<PaintPrefs>& LoadedPrefs() const { return itsPrefs; }
    // Reads the record: the paint colours now, the panes' settings once the palette is made.
    void LoadPrefs();
    void SavePrefs();

private:
    struct EditRecording {
        PicHandle picture = nullptr;
        GrafPtr port = nullptr;
        Handle savedHandle = nullptr;
        bool suspended = false;
    };

    void SetCursorByID(short id);
    void RefreshToolBar();
    void SetUpDependency(CDocument* document);
    void TearDownDependency(CDocument* document);
    CBenchMainDocument* FrontDocument();
    void ColourChosen(CCollaborator* pane, const RGBColor& colour);
    // The image view's port made current, clipped to the visible image when asked.
    void PrepareTextPort(bool clipToImage);
    // The tool bar shows no tool, no paint tool is current and the image view takes viewTool.
    void ChooseNoTool(short viewTool);
    // While a box is open its document takes the keys, then gives them back to the image's selection.
    void TakeKeysForText();
    void GiveKeysBack();

    // The image document activated last, while it stays active: palettes in front of it hide it from the host.
    CBenchMainDocument* itsDocument = nullptr;
    CPaintToolsPalette* itsPalette = nullptr;
    CView* itsPanes = nullptr;
    short itsPreviousTool = 0;
    short itsTool = 0;
    RGBColor itsFore { 0, 0, 0 };
    RGBColor itsBack { 65535, 65535, 65535 };
    RGBColor itsLine { 32768, 32768, 32768 };
    RGBColor itsStampText { 65535, 65535, 65535 };
    CLayer* itsRefusedLayer = nullptr;
    short itsRefusal = 0;
    ShiftConstraint itsConstraint;
    std::optional<PaintPrefs> itsPrefs;
    EditRecording itsRecording;
    Rect itsTextBox {};
    TEHandle itsText = nullptr;
    // The document that took the keys for the open box; only compared with the gopher until it is the gopher.
    CBenchMainDocument* itsTypingDocument = nullptr;
};

// The text tool's drawing procedures on a port, and their removal.
void InstallTextProcs(GrafPtr port);
void RemoveTextProcs(GrafPtr port);

template <class P> P* CPaintToolsModule::FindPane(OSType id) const
{
    return itsPanes ? dynamic_cast<P*>(itsPanes->FindViewByID(long(id))) : nullptr;
}

extern CPaintToolsModule* gPaintModule;

enum : short { kNothingToFillAlert = 2603 };
