#pragma once

// The base of the documents that live in one file: opening a file into the document, saving into the same file,
// choosing a new file with the file-filter manager's Save dialog, reverting, and keeping the print settings
// ('PREC' 129), the page format ('PREC' 130) and the window's position ('wPoz' 128) in the saved file's
// resources. Subclasses read and write the contents through ReadDocument and WriteDocument; the file object
// (a CBetterDataFile) belongs to the document.
//
// Every save writes by a safe save: the new contents go into a temporary file that replaces the real one only
// once it is complete, so a failing write leaves the old file as it was, is passed on as a failure and leaves
// the document changed.

#include "views/CDocument.h"

#include <functional>

class CBetterDataFile;

class CBetterDocument : public CDocument {
public:
    enum : short { kPrintSettingsID = 129, kPageFormatID = 130, kWindowPositionID = 128 };
    enum : char { kBackspace = 8 };
    enum : long { kClearCommand = 21 };

    explicit CBetterDocument(unsigned char printable);

    // A document stays until it is closed, even when it has no window and its last dialog goes.
    void RemoveDirector(CDirector* director) override { CDirectorOwner::RemoveDirector(director); }
    void DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event) override;
    void NewFile() override { }
    // Reads the file into the document; a failure leaves the document without a file and passes on.
    void OpenFile(const MFileSpec& spec) override;
    void ReadDocument() override { }
    void MakePrinter() override;
    Boolean DoSave() override;
    Boolean DoSaveAs(const MFileSpec& spec) override { return DoSaveAs(spec, NewFileType()); }
    void DoRevert() override;
    Boolean DoSaveFileAs() override;

    // Saves into the file (type: not used here). A failure keeps the document's former file.
    virtual Boolean DoSaveAs(const MFileSpec& spec, unsigned long type);
    // The file-filter manager's Save dialog; true with the chosen file in spec (the type is left alone).
    virtual Boolean PickFileName(MFileSpec& spec, unsigned long* type);
    // '????': no particular type.
    virtual unsigned long NewFileType() { return 0x3F3F3F3F; }
    virtual void SetSaveFileTitle(short first, short second);
    // The file's MFileSpec; spec is left as it is without a file.
    virtual void GetMacFile(MFileSpec& spec);
    // Reads the resources kept with the file; a fork that cannot be read is no error.
    virtual void ReadResources();
    virtual void ReadPrintResource();
    virtual void ReadWinPosResource();
    virtual void ReadUserResource() { }
    virtual void WriteDocument() { }
    // Writes the resources kept with the file; a failure here is dropped, the contents being saved already.
    virtual void WriteResources();
    virtual void WritePrintResource();
    virtual void WriteWinPosResource();
    virtual void WriteUserResource() { }

    short GetSaveFileTitle(int which) const { return which == 0 ? saveFileTitle[0] : saveFileTitle[1]; }

protected:
    CBetterDataFile* GetDataFile() const;

private:
    // Writes the contents and the resources into the document's file, which exists on disk.
    void WriteSafely();
    void ShowProxy();
    // Runs the steps with the file's resource fork open and current (writing: made first when missing); a fork
    // that cannot be opened skips them, a failure is dropped, and the current resource file is put back.
    void WithResourceFork(signed char permission, const std::function<void()>& steps);

    short saveFileTitle[2] = { -1, -1 };
};
