/*
 * Runs the information window of one document and passes data between its pane and the document.
 * The getters answer with empty or neutral values once the document is gone. Closing the window
 * lets the pane hand back its description before the link to the document is cut; an edited
 * description marks the document as changed.
 */
#include "documents/CGetInfo.h"

#include "documents/CBenchMainDocument.h"
#include "documents/CGetInfoPane.h"
#include "foundation/MFileSpec.h"
#include "image/CLayerManager.h"
#include "views/CApplication.h"
#include "views/CDecorator.h"
#include "views/CEditText.h"
#include "views/CWindow.h"

CGetInfo::CGetInfo(CBenchMainDocument* document)
    : CDirector(document)
    , itsDocument(document)
{
    MakeGetInfoWindow();
    if (gApplication)
        gApplication->RegisterWindow(itsWindow);
}

CGetInfo::~CGetInfo()
{
    if (itsWindow) {
        if (gApplication)
            gApplication->UnregisterWindow(itsWindow);
    }
    // CloseWind has already cleared itsDocument after a normal close, so the document is told here
    // only if the director goes without one.
    if (itsDocument)
        itsDocument->ForgetGetInfo(this);
}

void CGetInfo::MakeGetInfoWindow()
{
    itsWindow = new CWindow(kWindowID, false, this);
    CBetterString title;
    GetImageName(title);
    title += CBetterString(kStrings, kTitleSuffix);
    Str255 text;
    title.GetPStr(text);
    itsWindow->SetTitle(text);
    itsPane = new CGetInfoPane(itsWindow, this);
    itsPane->FitToEnclosure(true, true);
    itsPane->SetWantsClicks(true);
    // The gopher receives the keystrokes, so typing goes straight to the description.
    itsGopher = itsPane->GetDescriptionField();
    if (gDecorator)
        gDecorator->StaggerWindow(itsWindow);
}

unsigned long CGetInfo::GetFileType()
{
    if (!itsDocument || !itsDocument->GetFile())
        return 0;
    unsigned long type = 0;
    itsDocument->GetFileType(&type);
    return type;
}

CLayer* CGetInfo::GetMainLayer()
{
    CLayerManager* manager = itsDocument ? itsDocument->GetLayerManager() : nullptr;
    return manager ? manager->GetTopLayer() : nullptr;
}

void CGetInfo::GetImageName(CBetterString& name)
{
    name = itsDocument ? itsDocument->GetName() : CBetterString();
    // When the document's own name is empty, the name kept by the CDocument base class is used;
    // the cast reaches that version.
    if (name.length() == 0 && itsDocument) {
        Str255 text;
        static_cast<CDocument*>(itsDocument)->GetName(text);
        name = CBetterString(text);
    }
}

void CGetInfo::GetImageFilespec(MFileSpec& spec)
{
    // A nonzero type also proves that itsDocument is set, so it can be used without another check.
    if (GetFileType() != 0)
        itsDocument->GetMacFile(spec);
}

Boolean CGetInfo::GetCompressInfo(short* compression)
{
    *compression = 100;
    return false;
}

void CGetInfo::GetDescription(char* buffer, long* length)
{
    *length = 0;
    if (itsDocument)
        itsDocument->GetDescription(buffer, length);
}

void CGetInfo::SetDescription(char* text, long length)
{
    // An unedited description stops here, so merely opening and closing the window does not mark
    // the document as changed.
    if (!itsDocument || !itsPane->DescriptionEdited())
        return;
    // The description is saved with the document's file: an edited one is a change to save.
    itsDocument->SetDescription(text, length);
    itsDocument->SetChanged(true);
}

void CGetInfo::CloseWind(CWindow* window)
{
    if (window == itsWindow) {
        window->Hide();
        if (itsDocument)
            itsDocument->ForgetGetInfo(this);
        if (gApplication)
            gApplication->UnregisterWindow(window);
    }
    // This must come before itsDocument is cleared, since SetDescription does nothing without a
    // document.
    itsPane->UpdateDescription();
    itsDocument = nullptr;
    // The inherited close comes last, and no member is touched after it.
    CDirector::CloseWind(window);
}
