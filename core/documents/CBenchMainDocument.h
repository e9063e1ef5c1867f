#pragma once

// The image document: one panorama with its layers, and the image file the document was opened from or saved to.
// Only what the layers and the file-filter manager need so far.

#include "foundation/CBetterString.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CBetterDocument.h"

#include <memory>
#include <vector>

class CCalibration;
class CImageSelection;
class CLayer;
class CDirectorOwner;
class CFile;
class CGetInfo;
class CLayerManager;
class CLayerPanorama;
class CWindow;
class MFileSpec;

class CBenchMainDocument : public CBetterDocument {
public:
    enum : long { kGetInfoCommand = 100, kSaveAsMultipleCommand = 1038, kInvertCommand = 2101 };
    // Crop confirmation, resize confirmation, and the question before a command changes every selected layer.
    enum : short { kCropAlertID = 293, kResizeAlertID = 298, kEverySelectedLayerAlertID = 1001 };
    // The document's texts, and those of inverting every selected layer.
    enum : short { kDocumentStrings = 136, kInvertLayersStrings = 160 };
    // Change codes: the application's for a reverted document, the document's own as it goes, and the layer
    // manager's after a new document, a resize and a revert.
    enum : long {
        kDocumentReverted = 'Doc=',
        kDocumentDestroyed = 'Doc&',
        kLayersMade = 'LayM',
        kLayersModified = 'LaXX',
        kLayersReverted = 'LaRV'
    };
    // Broadcast on every key-down: 'tKEY' with the character, then 'KKEY' with the event modifiers in the high
    // word and the character in the low one (the tool bars take their key shortcuts from it).
    enum : long { kKeyTyped = 'tKEY', kKeyWithModifiers = 'KKEY' };

    // An image of width by height pixels, owned by owner (null: none). The file given here is lent and stays the
    // caller's; a file attached later belongs to the document.
    CBenchMainDocument(CDirectorOwner* owner, short width, short height, CFile* file);
    ~CBenchMainDocument() override;

    CLayerManager* GetLayerManager() const;
    CLayerPanorama* GetPanorama() const { return itsPanorama; }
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
    // Whether the document holds changes not yet saved.
    void SetChanged(Boolean changed) override { itsChanged = changed; }
    Boolean GetChanged() override { return itsChanged; }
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
    // Tells the dependants of the key ('tKEY', 'KKEY'), then handles it as a document; a user's stop on the way
    // is no failure.
    void DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event) override;

private:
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

    CLayerPanorama* itsPanorama;
    CFile* itsLentFile;
    Handle itsDescription = nullptr;
    CGetInfo* itsGetInfo = nullptr;
    CBetterString itsName;
    Boolean itsChanged = false;
    unsigned long itsDefaultFileType = 0;
};
