#pragma once

// The image document: one image window with its frame and layer panorama, the layers, the image file the
// document was opened from or saved to, the calibration and the scale bar. A document made for tests and tools
// without a window has a panorama of its own and no frame.

#include "documents/CBetterDocument.h"
#include "foundation/CBetterString.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"
#include "toolbox/storage/MacMemory.h"

#include <memory>
#include <vector>

class C3DWindowFrame;
class CCalibration;
class CImageSelection;
class CLayer;
class CDirectorOwner;
class CFile;
class CGetInfo;
class CLayerManager;
class CLayerPanorama;
class CScaleBarOverlay;
class CWindow;
class MFileSpec;
struct ResizeInfo;

class CBenchMainDocument : public CBetterDocument {
public:
    enum : long {
        kGetInfoCommand = 100,
        kChangeDepthCommand = 1003,
        kContrastEnhanceCommand = 1023,
        kEditPaletteCommand = 1028,
        kSaveAsMultipleCommand = 1038,
        kColourBalanceCommand = 1053,
        kShowHideScaleBarCommand = 1057,
        kScaleBarOptionsCommand = 1058,
        kResizeCommand = 2051,
        kCalibrateCommand = 2052,
        kShowHideRulersCommand = 2053,
        kInvertCommand = 2101
    };
    // The image window's template, and its smallest and largest size.
    enum : short { kImageWindowID = 134, kMinWindowWidth = 400, kMinWindowHeight = 319, kMaxWindowSide = 2048 };
    // The size asked for a resized image, and the palette editor.
    enum : short { kResizeDialogID = 525, kEditPaletteDialogID = 542 };
    // Crop confirmation, resize confirmation, and the question before a command changes every selected layer.
    enum : short { kCropAlertID = 293, kResizeAlertID = 298, kEverySelectedLayerAlertID = 1001 };
    // The document's texts, and those of inverting every selected layer.
    enum : short { kDocumentStrings = 136, kInvertLayersStrings = 160 };
    // Change codes: the application's for a reverted document, the document's own as it goes, and the layer
    // manager's after a new document, a resize and a revert.
    enum : long {
        kDocumentActivated = 'Doc+',
        kDocumentDeactivated = 'Doc-',
        kDocumentReverted = 'Doc=',
        kDocumentDestroyed = 'Doc&',
        kLayersMade = 'LayM',
        kLayersModified = 'LaXX',
        kLayersReverted = 'LaRV'
    };
    // Broadcast on every key-down: 'tKEY' with the character, then 'KKEY' with the event modifiers in the high
    // word and the character in the low one (the tool bars take their key shortcuts from it).
    enum : long { kKeyTyped = 'tKEY', kKeyWithModifiers = 'KKEY' };

    // A document of the application, without window, panorama or layers until NewFile (or the file-filter
    // manager, through the application) makes its window.
    explicit CBenchMainDocument(Boolean printable);
    // A document without a window: an image of width by height pixels, owned by owner (null: none). The file
    // given here is lent and stays the caller's; a file attached later belongs to the document.
    CBenchMainDocument(CDirectorOwner* owner, short width, short height, CFile* file);
    // Hides the window, tells of its end ('Doc&'), leaves the application's window list and deletes the window
    // with its frame, panorama and layers.
    ~CBenchMainDocument() override;

    // The current (last activated) image document, or null.
    static CBenchMainDocument* sCurrentDoc;
    // The document whose image view shows the layers, or null.
    static CBenchMainDocument* Of(const CLayerManager* manager);
    // Answers the live video frame's width and height, or false without live video; the plug-in host installs
    // the acquisition manager's answer. New documents take that size when the new-image preference asks for it.
    // Answers the source it replaces.
    typedef Boolean (*VideoFrameSizeSource)(SInt16* width, SInt16* height);
    static VideoFrameSizeSource SetVideoFrameSizeSource(VideoFrameSizeSource source);

    // Null while the document has no panorama.
    CLayerManager* GetLayerManager() const;
    CLayerPanorama* GetPanorama() const { return itsPanorama; }
    C3DWindowFrame* GetWindowFrame() const { return itsFrame; }
    CScaleBarOverlay* GetScaleBar() const { return itsScaleBar; }
    // The layer manager's top layer, or null.
    CLayer* GetCurrentLayer() const;

    // The image window (from 'WIND' 134, named when name is not null) with its frame, panorama, calibration
    // and scale bar, registered with the application. Failure -50 when the document has a window or layers.
    virtual void MakeWindow(ConstStr255Param name);
    // The largest zoom of 100 % and its halvings at which the whole image fits the largest window the screen
    // under the window allows; then the window takes the size that shows it.
    virtual void AutoFitToWindow();
    // Activation makes the document current and tells the palettes ('Doc+'); deactivation tells them it is no
    // longer ('Doc-').
    void Activate() override;
    void Deactivate() override;
    // A document with layers asks first whether to save its changes; false when the user cancels.
    Boolean Close(Boolean quitting) override;
    // The calibration of the document's image view.
    CCalibration* GetCalibration() const;
    // The document's description text, kept in its file; the document owns the handle (null: none).
    void SetDescription(char* text, long length);
    Handle GetDescription() const { return itsDescription; }
    // length: the description's size in bytes; that many are copied into buffer unless it is null.
    void GetDescription(char* buffer, long* length) const;

    // Brings the document's Get Info window to the front, made first when there is none.
    virtual void OpenGetInfoWindow();
    CGetInfo* GetGetInfo() const { return itsGetInfo; }
    // The Get Info window is closing: the document no longer has one.
    void ForgetGetInfo(CGetInfo* info);

    // Crops every layer to the rectangle (image coordinates) cut to the image and to an even width, which
    // becomes the image frame. Asked first on the main thread (alert 293); a rectangle that leaves nothing is
    // refused with a beep and changes nothing.
    virtual void CropToRect(Rect* area);
    // The image size; SetSize gives every layer and the image frame the new size (mode: how layers follow).
    virtual void GetSize(short* width, short* height) const;
    virtual void SetSize(short width, short height, short mode);
    // Inverts the current layer, or every selected layer but video layers (allSelected): their failures are
    // logged one by one and told in one alert afterwards. colourTable inverts the colour table of 4- and 8-bit
    // layers instead of their pixels.
    virtual void DoInvert(Boolean colourTable, Boolean allSelected);
    // The invert command as the modifiers held ask: Command with selected layers means every selected layer,
    // after alert 1001; Option means the colour table.
    void InvertCommand(UInt32 modifiers);
    // Gives the layers read from a file after the first `before` ids of their own: a format without layer
    // numbers gives them all 0, and ids must be unique within a document. Read into an empty document, layers
    // keep their file's numbers where they are unique; read into one with layers, they are numbered after them.
    void NumberReadLayers(long before);
    // The type of the attached image file ('Liff' without one).
    virtual void GetFileType(unsigned long* type);
    // The type saving starts from: the attached image file's, or 'Liff' when no filter saves that type (or there
    // is no image file).
    virtual void SetDefaultFileType();
    unsigned long GetDefaultFileType() const { return itsDefaultFileType; }
    // Whether the document holds changes not yet saved: its own, or a description edited in its Get Info window.
    void SetChanged(Boolean changed) override { itsChanged = changed; }
    Boolean GetChanged() override;
    // Names the document only: its file keeps its name.
    void ChangeName(ConstStr255Param name) override;
    const CBetterString& GetName() const { return itsName; }
    // An empty document: named by STR# 136 item 1, followed by " 2", " 3" ... until no window or image document
    // bears the name; unless quiet, the application tells of the new document ('Doc!'). The window is not shown.
    virtual void NewFile(unsigned char quiet);
    void NewFile() override { NewFile(false); }
    // True when no window and no other image document bears the name (case and diacritical marks ignored).
    virtual Boolean TryWindowName(ConstStr255Param name);
    // The window showing the document, which the document then owns (null: none).
    void SetWindow(CWindow* window) { itsWindow = window; }

    using CBetterDocument::DoSaveAs;
    using CBetterDocument::PickFileName;
    // Saving goes through the file-filter manager, which writes the layers by the chosen format.
    Boolean DoSave() override;
    Boolean DoSaveAs(const MFileSpec& spec, unsigned long type) override;
    Boolean PickFileName(MFileSpec& spec, unsigned long* type) override;
    // Reads the layers of the attached file again, as they were last saved. A failed read leaves the document
    // as it was: its layers, ids, image frame and changed state.
    void DoRevert() override;
    // Reads the document's file into the document in place of its layers; the file's reader is closed when the
    // read fails. Failure -108 without a file.
    virtual void OpenFileToWindow();
    // The default layer of a new document: an image layer that leaves the changed state alone.
    virtual void AddDefaultLayer();
    // Save As Multiple (1038): the file-filter manager's Save dialog for several files, then the save.
    void DoCommand(long command) override;
    void UpdateMenus() override;
    // Tells the dependants of the key ('tKEY', 'KKEY'); '+' or '=' zooms in, '-' or '_' out, '0' or ')' shows
    // 100 %, page up and page down select the layer above and below; other keys go to the document base. A
    // user's stop on the way is no failure.
    void DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event) override;
    // Only page up and page down repeat.
    void DoAutoKey(char theChar, UInt8 keyCode, EventRecord* event) override;
    // The image depth dialog for the top layer or the selected layers.
    virtual void DoChangeDepth();
    // The contrast dialog for 8-bit and deep grey layers.
    virtual void DoContrastEnhance();
    // The colour balance dialog for 16- and 32-bit colour layers.
    virtual void DoColourBalance();
    // The palette editor for the top layer's colour table.
    virtual void DoEditPalette();
    // Asks the new size (dialog 525) and resizes every layer after alert 298.
    void ResizeCommand();
    // Alert 298 first; any answer but item 1 leaves the image alone. The resize cannot be undone.
    virtual void DoReSize(const ResizeInfo& size);

private:
    void TakeEditedDescription();
    // Takes every layer out of the document for a revert and puts them back, with the ids, current layer,
    // image frame and changed state of before, unless dropped once the file was read.
    class SetAside {
    public:
        explicit SetAside(CBenchMainDocument* document);
        ~SetAside();
        SetAside(const SetAside&) = delete;
        SetAside& operator=(const SetAside&) = delete;
        // The read succeeded: the layers set aside are deleted.
        void Drop();

    private:
        CBenchMainDocument* itsDocument;
        CLayerManager* manager;
        CLayer* current;
        long nextID;
        Boolean changed;
        Rect frame;
        std::vector<std::unique_ptr<CLayer>> layers;
        Boolean restore = true;
    };

    void CropSelection(CImageSelection* selection, RgnHandle region, Point origin, const Rect& frame);
    void LoadDeferredLayers();
    Boolean HasLayers() const;
    // The image size of a new document: 512 by 384, the new-image preference's, or the live video frame's when
    // the preference's standard size is the video frame.
    static Rect NewImageFrame();
    void EnableImageCommands();
    // Names the command by an entry of the document's texts (an empty entry leaves the name).
    void SetItemText(long command, short index);
    void UpdateInvertItem(CLayer* top);
    // The calibration dialog, started from the last straight line measured.
    void CalibrateCommand();
    // A zoom key as the zoom menu's item (0: none).
    static short ZoomItemOfKey(char theChar);
    void SendToPanorama(long reason, long value);

    CLayerPanorama* itsPanorama;
    // The panorama of a document without a window, which the document owns; a window's belongs to its frame.
    Boolean ownsPanorama = false;
    C3DWindowFrame* itsFrame = nullptr;
    CScaleBarOverlay* itsScaleBar = nullptr;
    std::unique_ptr<CCalibration> itsCalibration;
    CFile* itsLentFile;
    Handle itsDescription = nullptr;
    CGetInfo* itsGetInfo = nullptr;
    CBetterString itsName;
    Boolean itsChanged = false;
    unsigned long itsDefaultFileType = 0;
};
