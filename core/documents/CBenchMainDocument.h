#pragma once

// The image document: one panorama with its layers, and the image file the document was opened from or saved to.
// Only what the layers and the file-filter manager need so far.

#include "foundation/CBetterString.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CBetterDocument.h"

class CCalibration;
class CDirectorOwner;
class CFile;
class CLayerManager;
class CLayerPanorama;
class CWindow;
class MFileSpec;

class CBenchMainDocument : public CBetterDocument {
public:
    enum : long { kSaveAsMultipleCommand = 1038 };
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

    // Crops every layer to the rectangle (image coordinates), which becomes the image frame.
    virtual void CropToRect(Rect* area);
    // The image size; SetSize gives the image frame the new size (mode: how layers follow, kept for them).
    virtual void GetSize(short* width, short* height) const;
    virtual void SetSize(short width, short height, short mode);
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
    // Reads the layers of the attached file again, as they were last saved.
    void DoRevert() override;
    // Save As Multiple (1038): the file-filter manager's Save dialog for several files, then the save.
    void DoCommand(long command) override;
    void UpdateMenus() override;
    // Tells the dependants of the key ('tKEY', 'KKEY'), then handles it as a document; a user's stop on the way
    // is no failure.
    void DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event) override;

private:
    CLayerPanorama* itsPanorama;
    CFile* itsLentFile;
    Handle itsDescription = nullptr;
    CBetterString itsName;
    Boolean itsChanged = false;
    unsigned long itsDefaultFileType = 0;
};
