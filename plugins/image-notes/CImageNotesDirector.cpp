/*
 * Runs the notes window of one image document: builds a window with its own menu bar over a
 * styled-text pane, and turns menu commands into calls on that pane, the document or the plug-in
 * object. SetupDirector must run first, since it makes the window and registers for the document's
 * name changes. An edit travels back as a task passed to Notify, which marks the document changed.
 * The notes leave and return as a block in the document's file, through GetDataFrom and PutDataTo
 * of the pane, or leave as plain text through a safe save. Printing is lent to the document for
 * the length of one print command.
 */
#include "CImageNotesDirector.h"

#include "CImageNotes.h"
#include "CImageNotesPane.h"

#include "shared/entry/HandleWriting.h"
#include "shared/entry/TextFileChoice.h"

#include "controls/CMiniMBarPane.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CBetterDataFile.h"
#include "documents/CDocumentFiler.h"
#include "files/CFileFilterManager.h"
#include "files/LiffPlugInMessages.h"
#include "foundation/CException.h"
#include "foundation/CHandleStream.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/MFileSpec.h"
#include "foundation/ScopeGuard.h"
#include "foundation/StreamMakers.h"
#include "plugin-host/CDirectedPluginWindow.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/quickdraw/Fonts.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Menus.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CDecorator.h"
#include "views/CGenericWindowSaver.h"
#include "views/CNavSession.h"
#include "views/CPaneBorder.h"
#include "views/CPrefsWindowSaver.h"
#include "views/CScrollPane.h"
#include "views/CWindow.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr short kMenuBarHeight = 16;
constexpr short kEditMenu = 12;
constexpr long kCloseCmd = 4, kSaveCmd = 5, kSaveAsCmd = 6, kPageSetupCmd = 8, kPrintCmd = 9;
constexpr short kExportTexts = 3; // the string list of the export dialog's title and default name
constexpr OSType kNotesCreator = 'ttxt';
constexpr OSType kNotesType = 'TEXT';
constexpr short kFontNumbers[]
    = { kFontIDGeneva, kFontIDHelvetica, kFontIDTimes, kFontIDCourier, kFontIDMonaco, kFontIDNewYork, kFontIDSymbol };

long RelativeCommand(long command)
{
    // The kNotes commands are offsets from gRB. Were gRB 1000, command 1023 would give 23, which
    // lies in the size range 20 to 27.
    return command - gRB;
}

constexpr long kUndoCmd = 16;

// Editing, selecting, aligning, spacing and colours, which the pane answers.
bool IsPaneCommand(long command)
{
    // These are absolute command numbers, unlike the kNotes ones, so the test takes the command as
    // it arrived and not the result of RelativeCommand.
    return (command >= CAbstractText::cmdCut && command <= CAbstractText::cmdSelectAll)
        || (command >= 40 && command <= 43) || (command >= 50 && command <= 52)
        || (command >= CWASTEText::kBlackCmd && command <= CWASTEText::kYellowCmd);
}

} // namespace

CImageNotesDirector::CImageNotesDirector(CBenchMainDocument* imageDocument)
    : CDirector(imageDocument)
    , document(imageDocument)
    , printer(imageDocument)
{
}

CImageNotesDirector::~CImageNotesDirector()
{
    if (itsWindow) {
        // The local copy still names the window for the delete, whatever ForgetWindow does to
        // itsWindow.
        CWindow* window = itsWindow;
        ForgetWindow(window);
        delete window;
    }
}

void CImageNotesDirector::SetupDirector()
{
    // Without this dependency ProviderChanged would not hear of a new document name and the window
    // title would go stale. The saved window state is restored last because it needs the window
    // that MakeWindow creates.
    DependUpon(document);
    MakeWindow();
    RestoreDefaultWindowState();
}

void CImageNotesDirector::MakeWindow()
{
    auto* window = new CDirectedPluginWindow(gRB, false, this);
    itsWindow = window;
    if (gImageNotes && gImageNotes->GetPlugIn())
        window->SetPlugIn(gImageNotes->GetPlugIn());
    Str255 title;
    window->GetTitle(title);
    // The title the window was created with is kept before SetupWinTitle overwrites it. The first
    // byte of a Pascal string is its length, so the characters start at title + 1.
    windowTitle.assign(reinterpret_cast<const char*>(title + 1), title[0]);
    SetupWinTitle();
    LongRect interior;
    window->GetInterior(&interior);
    const short width = short(interior.right - interior.left);
    const short height = short(interior.bottom - interior.top);
    menuBar = new CMiniMBarPane(window, this, 0, kMenuBarHeight, 0, 0, gRB, true);
    menuBar->FitToEnclosure(true, false);
    menuBar->SetBorder(new CPaneBorder(8));
    // The scroll pane starts below the menu bar and gives up the same height: an interior 200
    // pixels high leaves it 184.
    auto* scroller = new CScrollPane(window, this, width, short(height - kMenuBarHeight), -1, kMenuBarHeight,
        sizELASTIC, sizELASTIC, true, true, true);
    scroller->UseLongCoordinates(true);
    itsEditPane = new CImageNotesPane(scroller, this);
    itsGopher = itsEditPane;
    // The values are changes to the top, left, bottom and right edges, so the pane shrinks by 4
    // pixels on each side; 100 by 80 becomes 92 by 72.
    const Rect inset { 4, 4, -4, -4 };
    itsEditPane->ChangeSize(&inset, false);
    scroller->InstallPanorama(itsEditPane);
    if (MenuHandle fonts = menuBar->FindMacMenu(gRB)) {
        // Fonts enter the menu by name because DoCommand and UpdateFontMenu both work from the
        // item's text. A font number with no name on this system gives an empty string and is left
        // out.
        for (short font : kFontNumbers) {
            Str255 name;
            GetFontName(font, name);
            if (name[0] > 0)
                AppendMenuItemText(fonts, name);
        }
    }
    for (short menu : { gRB, short(gRB + 1), short(gRB + 2), kEditMenu, short(gRB + 3) }) {
        menuBar->SetDimOption(menu, dimNONE);
        // The four menu update methods here only set check marks and do not clear one, so the
        // menus must be unchecked on each update or marks of an earlier selection would stay.
        menuBar->SetUnchecking(menu, true);
    }
    menuBar->UpdateAllMenus();
    if (gDecorator)
        gDecorator->PlaceNewWindow(window);
}

void CImageNotesDirector::SetupWinTitle()
{
    if (!itsWindow)
        return;
    // The title is rebuilt from the document's name and the kept original, not from the current
    // title, so renaming does not pile up names: with an original title of Notes, a document Cat
    // gives "Cat Notes" and, renamed to Dog, "Dog Notes".
    CBetterString title(document->GetName());
    title += " ";
    title += windowTitle.c_str();
    Str255 text;
    title.GetPStr(text);
    ChangeName(text);
}

void CImageNotesDirector::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // A name change is dealt with entirely here; other reasons go on to the base class.
    if (reason == kDocumentNamed) {
        SetupWinTitle();
        return;
    }
    CDirector::ProviderChanged(provider, reason, info);
}

// The pane's PostUndoTask arrives here after a change to its text. The base class receives the
// task first, then the document is marked changed, so that Save becomes available in UpdateMenus.
void CImageNotesDirector::Notify(CTask* task)
{
    CDirector::Notify(task);
    document->SetChanged(true);
}

Boolean CImageNotesDirector::Quit()
{
    return document->Quit();
}

// The window is hidden, not deleted, so the pane and its text stay in memory and the document can
// still save them.
void CImageNotesDirector::CloseWind(CWindow* window)
{
    if (window)
        window->Hide();
    Deactivate();
}

// ---- Menus ------------------------------------------------------------------------------------------------------

void CImageNotesDirector::UpdateFontMenu()
{
    // GetTextStyle reports the style at the start of the selection, so with several fonts selected
    // the first one gets the mark. A font that is not in the menu gives no item and no mark.
    TextStyle style {};
    itsEditPane->GetTextStyle(nullptr, &style);
    Str255 name;
    GetFontName(style.tsFont, name);
    const short item = menuBar->FindItemText(gRB, name);
    if (item > 0)
        menuBar->CheckMarkCmd(menuBar->FindCmdNumber(gRB, item), true);
}

void CImageNotesDirector::UpdateSizeMenu()
{
    TextStyle style {};
    itsEditPane->GetTextStyle(nullptr, &style);
    char text[32];
    // The size is written as the menu shows it, so 12 becomes "12" and is looked up as text. A
    // size without an item, reached for instance through the Larger command, leaves the menu
    // unmarked.
    std::snprintf(text, sizeof text, "%g", double(style.tsSize));
    Str255 size;
    CopyCStringToPascal(text, size);
    const short item = menuBar->FindItemText(short(gRB + 1), size);
    if (item > 0)
        menuBar->CheckMarkCmd(menuBar->FindCmdNumber(short(gRB + 1), item), true);
}

void CImageNotesDirector::UpdateStyleMenu()
{
    TextStyle style {};
    itsEditPane->GetTextStyle(nullptr, &style);
    if (style.tsFace == 0)
        menuBar->CheckMarkCmd(gRB + kNotesPlain, true);
    // Bits 0 to 6 of the face match the seven commands from kNotesBold to kNotesExtend in order. A
    // face of 3 has bits 0 and 1 set and marks commands 31 and 32.
    for (int bit = 0; bit < 7; ++bit)
        if (style.tsFace & (1 << bit))
            menuBar->CheckMarkCmd(gRB + kNotesBold + bit, true);
}

void CImageNotesDirector::UpdateColorMenu()
{
    TextStyle style {};
    itsEditPane->GetTextStyle(nullptr, &style);
    for (int n = 0; n < 7; ++n) {
        const RGBColor& c = CWASTEText::kTextColours[n];
        // The three components must match exactly, so a colour outside the table marks nothing.
        if (c.red == style.tsColor.red && c.green == style.tsColor.green && c.blue == style.tsColor.blue)
            menuBar->CheckMarkCmd(gRB + kNotesBlack + n, true);
    }
}

void CImageNotesDirector::UpdateMenus()
{
    CDirector::UpdateMenus();
    if (!gImageNotes)
        return;
    // The loader object lives until the method returns, so it spans the menu updates here as well
    // as the plug-in object's own UpdateMenus at the end.
    CPlugLoader own(gImageNotes);
    if (itsEditPane && menuBar) {
        UpdateFontMenu();
        UpdateSizeMenu();
        UpdateStyleMenu();
        UpdateColorMenu();
    }
    if (gBartender) {
        for (long command : { kPrintCmd, kPageSetupCmd, kCloseCmd, kSaveAsCmd })
            gBartender->EnableCmd(command);
        if (document->GetChanged())
            gBartender->EnableCmd(kSaveCmd);
    }
    gImageNotes->UpdateMenus();
}

// ---- Commands ---------------------------------------------------------------------------------------------------

void CImageNotesDirector::DoCommand(long command)
{
    // A negative command carries the menu ID in the high 16 bits and the item in the low 16. With
    // a menu ID of 1000 and item 3 the command is -65536003; negated and shifted it gives 1000
    // again. Only the font menu is handled this way, by the item's name.
    if (command < 0 && short((-command) >> 16) == gRB && itsEditPane && menuBar) {
        Str255 name;
        menuBar->GetCmdText(command, name);
        itsEditPane->SetFontName(name);
        return;
    }
    const long relative = RelativeCommand(command);
    if (itsEditPane && relative >= kNotesSizeFirst && relative <= kNotesSizeLast && menuBar) {
        Str255 text;
        menuBar->GetCmdText(command, text);
        long size = 0;
        // The size comes from the item's own text and not from the command number, so the menu can
        // offer other sizes without a change here.
        StringToNum(text, &size);
        itsEditPane->SetFontSize(short(size));
        return;
    }
    if (itsEditPane && (relative == kNotesSmaller || relative == kNotesLarger)) {
        TextStyle style {};
        itsEditPane->GetTextStyle(nullptr, &style);
        // The new size is one point from the size at the start of the selection and is set on the
        // whole of it: a selection that begins in 9 point and goes on in 14 becomes 10 point
        // throughout with Larger.
        style.tsSize = short(style.tsSize + (relative == kNotesLarger ? 1 : -1));
        itsEditPane->SetStyle(doSize, &style, true);
        return;
    }
    if (itsEditPane && relative >= kNotesPlain && relative <= kNotesExtend) {
        // The command's distance from kNotesBold is the bit number: 33 gives 1 << 2, which is 4.
        // Plain is sent as 0, which SetStyle treats as a case of its own.
        itsEditPane->SetFontStyle(relative == kNotesPlain ? 0 : short(1 << (relative - kNotesBold)));
        return;
    }
    if (itsEditPane && relative >= kNotesBlack && relative <= kNotesYellow) {
        // The colour commands index the table directly: 53 is entry 3, blue. Commands and table
        // must keep the same order.
        itsEditPane->SetFontColor(CWASTEText::kTextColours[relative - kNotesBlack]);
        return;
    }
    switch (command) {
    case kCloseCmd:
        if (itsWindow)
            itsWindow->UserClose();
        return;
    case kSaveCmd:
        // The notes have no file of their own to save to; Save stores the whole document.
        document->DoCommand(command);
        return;
    case kSaveAsCmd:
        SaveImageNotesAsText();
        return;
    case kPageSetupCmd:
        DoPageSetup();
        return;
    case kPrintCmd:
        DoPrint();
        return;
    case kUndoCmd:
        CDirector::DoCommand(command);
        return;
    default:
        break;
    }
    // The window's menu bar sends its commands here rather than to the pane: the pane's own go on to it.
    if (itsEditPane && IsPaneCommand(command)) {
        itsEditPane->DoCommand(command);
        return;
    }
    if (gImageNotes)
        gImageNotes->DoCommand(command);
}

void CImageNotesDirector::ActivateNotes()
{
    // Called from the pane's Activate, as DeactivateNotes is from its Deactivate, so the menu bar
    // follows the pane's state.
    if (!menuBar)
        return;
    menuBar->Enable();
    menuBar->Activate();
}

void CImageNotesDirector::DeactivateNotes()
{
    if (!menuBar)
        return;
    menuBar->Disable();
    menuBar->Deactivate();
}

void CImageNotesDirector::AppendTextToPane(const CBetterString* text)
{
    if (!itsEditPane || !text)
        return;
    // The offset lies beyond any text, so the engine pins it to the end. The empty selection there
    // makes the insertion an append instead of a replacement, and the second call leaves the caret
    // after the new text.
    itsEditPane->SetSelection(0x7FFFFFFF, 0x7FFFFFFF, true);
    itsEditPane->InsertTextPtr(static_cast<const char*>(*text), long(text->length()), true);
    itsEditPane->SetSelection(0x7FFFFFFF, 0x7FFFFFFF, true);
    itsEditPane->ScrollToSelection();
    document->SetChanged(true);
}

void CImageNotesDirector::RegisterWindow()
{
    // Registers at most once. When the window or the plug-in object is not there yet the flag
    // stays false, so a later call can still register.
    if (registered || !itsWindow || !gImageNotes)
        return;
    gImageNotes->RegisterWindow(itsWindow);
    registered = true;
}

// ---- LIFF files ---------------------------------------------------------------------------------------------------

void CImageNotesDirector::WriteImageNotesToLiff(LiffBlockRecord* record)
{
    // The new handle stays in the record and is not disposed of here, unlike the one in
    // SaveImageNotesAsText. The pane must exist.
    Handle data = HandleWrittenBy([this](CStream& stream) { itsEditPane->PutDataTo(stream); });
    record->block.tag = kNotesBlockTag;
    record->block.subID = 0;
    record->block.data = data;
}

void CImageNotesDirector::ReadImageNotesFromLiff(const LiffBlockRecord* record)
{
    // A block with another tag or subID, or without data, is passed over and leaves the notes
    // alone.
    if (record->block.tag != kNotesBlockTag || record->block.subID != 0 || !record->block.data || !itsEditPane)
        return;
    std::unique_ptr<CHandleStream> stream(NewBetterInputHandleStream(record->block.data));
    if (!stream)
        Failure(memFullErr, 0);
    itsEditPane->GetDataFrom(*stream);
    stream->Close();
    // Loading uses the same insertion as editing and can mark the document changed through Notify,
    // so the flag is cleared only after the text is in.
    document->SetChanged(false);
    RegisterWindow();
}

void CImageNotesDirector::SaveWindowPos()
{
    if (itsWindow)
        CGenericWindowSaver().SaveWindow(itsWindow, gRB);
}

void CImageNotesDirector::RestoreWindowPos()
{
    if (!itsWindow)
        return;
    CGenericWindowSaver().RestoreWindow(itsWindow, gRB);
    // A window restored as hidden is not registered yet; ReadImageNotesFromLiff registers it when
    // it loads notes.
    if (itsWindow->IsVisible())
        RegisterWindow();
}

void CImageNotesDirector::SaveDefaultWindowState()
{
    if (itsWindow)
        CPrefsWindowSaver().SaveWindow(itsWindow, gRB);
}

void CImageNotesDirector::RestoreDefaultWindowState()
{
    if (!itsWindow)
        return;
    CPrefsWindowSaver saver;
    saver.SetFlags(3);
    saver.RestoreWindow(itsWindow, gRB);
}

// ---- Printing -----------------------------------------------------------------------------------------------------

void CImageNotesDirector::DoPageSetup()
{
    printer.DoPageSetup();
}

void CImageNotesDirector::DoPrint()
{
    if (!printer.GetDocument())
        quorvex_assertion_failed("printer.GetDocument()", __FILE__, __LINE__);
    if (!itsEditPane)
        quorvex_assertion_failed("itsEditPane", __FILE__, __LINE__);
    // The notes may have changed since the last print: the pages are laid out again.
    printer.ResetPagination();
    // The document prints the pane in place of its own contents until DonePrintingSubDirector. The
    // guard makes that call even when printing fails, so a later print of the document does not
    // get the notes.
    document->AboutToPrintSubDirector(itsEditPane, &printer);
    ScopeGuard done([this] { document->DonePrintingSubDirector(); });
    document->DoCommand(kPrintCmd);
}

// ---- Export as text -----------------------------------------------------------------------------------------------

void CImageNotesDirector::PutImageNotesAsText(CStream& stream)
{
    // The handle belongs to the pane, which reuses it, so it is locked for the write and not
    // disposed of. Empty notes write nothing.
    Handle text = itsEditPane->GetTextHandle();
    const long length = itsEditPane->GetLength();
    if (length <= 0)
        return;
    HLock(text);
    ScopeGuard unlock([text] { HUnlock(text); });
    stream.PutRaw(*text, length);
}

void CImageNotesDirector::SaveImageNotesAsText(const MFileSpec& file)
{
    // The text is gathered in memory before the file is opened, so a failure while collecting it
    // does not touch the disk.
    Handle data = HandleWrittenBy([this](CStream& stream) { PutImageNotesAsText(stream); });
    ScopeGuard dispose([data] { DisposeHandle(data); });
    MFileSpec spec = file;
    CBetterDataFile out;
    out.SpecifySpec(spec);
    // The guard stays armed until CloseSafe has succeeded; a failure in writing or in setting the
    // creator and type therefore still abandons the new file.
    ScopeGuard abandon([&out] { out.CleanUpSafeSaveOnException(); });
    out.OpenSafe();
    HLock(data);
    out.WriteSome(*data, GetHandleSize(data));
    HUnlock(data);
    out.SetCreatorTypeOnDisk(kNotesCreator, kNotesType);
    out.CloseSafe();
    abandon.Dismiss();
    out.Close();
}

Boolean CImageNotesDirector::PickFileName(MFileSpec& file, const unsigned long* type)
{
    if (!type)
        quorvex_assertion_failed("theType", __FILE__, __LINE__);
    return PickTextFileForSave(file, OSType(*type), CNavSession::IndexedString(short(gRB + kExportTexts), 1),
        CNavSession::IndexedString(short(gRB + kExportTexts), 2));
}

void CImageNotesDirector::SaveImageNotesAsText()
{
    MFileSpec file;
    const unsigned long type = kNotesType;
    // When no file is picked nothing is written.
    if (PickFileName(file, &type))
        SaveImageNotesAsText(file);
}
