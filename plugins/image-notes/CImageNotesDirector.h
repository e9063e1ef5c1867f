#pragma once

// The notes of one image document: the notes window (its own menu bar of fonts, sizes, styles, colours and
// editing over a scrolling styled-text pane), edits marking the document changed, saving and printing through
// the document, the notes as a LIFF block and the window's place in the file's resource fork, and the notes
// exported as plain text. It lives as long as its document; closing the window only hides it.

#include "views/CDirector.h"
#include "views/CPrinter.h"

#include <string>

class CBenchMainDocument;
class CBetterString;
class CImageNotesPane;
class CMiniMBarPane;
class CStream;
class MFileSpec;
struct LiffBlockRecord;
struct LiffResourceRecord;

enum : short { kNotesBlockTag = 75 };
// Commands of the notes window, counted from the resource base.
enum : short {
    kNotesSizeFirst = 20,
    kNotesSizeLast = 27,
    kNotesSmaller = 28,
    kNotesLarger = 29,
    kNotesPlain = 30,
    kNotesBold = 31,
    kNotesExtend = 37,
    kNotesBlack = 50,
    kNotesYellow = 56
};

class CImageNotesDirector : public CDirector {
public:
    explicit CImageNotesDirector(CBenchMainDocument* document);
    ~CImageNotesDirector() override;

    virtual void SetupDirector();
    virtual void MakeWindow();
    virtual void SetupWinTitle();
    virtual void UpdateFontMenu();
    virtual void UpdateSizeMenu();
    virtual void UpdateStyleMenu();
    virtual void UpdateColorMenu();
    virtual void WriteImageNotesToLiff(LiffBlockRecord* record);
    // A damaged block fails and leaves the notes as they were.
    virtual void ReadImageNotesFromLiff(const LiffBlockRecord* record);
    virtual void SaveWindowPos();
    virtual void RestoreWindowPos();
    virtual void AppendTextToPane(const CBetterString* text);
    virtual void RegisterWindow();
    virtual void SaveDefaultWindowState();
    virtual void RestoreDefaultWindowState();
    virtual void DoPageSetup();
    virtual void DoPrint();
    virtual void ActivateNotes();
    virtual void DeactivateNotes();

    void PutImageNotesAsText(CStream& stream);
    // Replaces the file through a safe save: a failure keeps the old file whole.
    void SaveImageNotesAsText(const MFileSpec& file);
    void SaveImageNotesAsText();
    Boolean PickFileName(MFileSpec& file, const unsigned long* type);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void Notify(CTask* task) override;
    void DoCommand(long command) override;
    void UpdateMenus() override;
    Boolean Quit() override;
    void CloseWind(CWindow* window) override;

    CBenchMainDocument* GetDocument() const { return document; }
    CImageNotesPane* GetEditPane() const { return itsEditPane; }
    CPrinter& GetPrinter() { return printer; }
    Boolean IsRegistered() const { return registered; }

private:
    CBenchMainDocument* document;
    std::string windowTitle;
    CImageNotesPane* itsEditPane = nullptr;
    Boolean registered = false;
    CMiniMBarPane* menuBar = nullptr;
    CPrinter printer;
};
