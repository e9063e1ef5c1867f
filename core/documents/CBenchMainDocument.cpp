#include "documents/CBenchMainDocument.h"

#include "documents/CLayerPanorama.h"
#include "files/CFileFilterManager.h"
#include "files/CImageDataFile.h"
#include "files/LiffFormat.h"
#include "foundation/CApplication.h"
#include "foundation/CBartender.h"
#include "foundation/CDirectorOwner.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "views/CWindow.h"

CBenchMainDocument::CBenchMainDocument(CDirectorOwner* owner, short width, short height, CFile* file)
    : CBetterDocument(false)
    , itsPanorama(nullptr)
    , itsLentFile(file)
{
    if (owner != GetSupervisor()) {
        if (auto* application = static_cast<CDirectorOwner*>(GetSupervisor()))
            application->RemoveDirector(this);
        IBureaucrat(nullptr);
        if (owner)
            IDirector(owner);
    }
    itsFile = file;
    itsPanorama = new CLayerPanorama(nullptr, this, width, height);
}

CBenchMainDocument::~CBenchMainDocument()
{
    delete itsPanorama;
    if (itsFile == itsLentFile)
        itsFile = nullptr;
    if (itsDescription)
        DisposeHandle(itsDescription);
}

void CBenchMainDocument::SetDescription(char* text, long length)
{
    Handle copy = nullptr;
    if (text && length > 0) {
        FailIfOSErr(PtrToHand(text, &copy, length));
    }
    if (itsDescription)
        DisposeHandle(itsDescription);
    itsDescription = copy;
}

CLayerManager* CBenchMainDocument::GetLayerManager() const
{
    return itsPanorama->GetLayerManager();
}

CCalibration* CBenchMainDocument::GetCalibration() const
{
    return itsPanorama->GetCalibration();
}

void CBenchMainDocument::CropToRect(Rect* area)
{
    CLayerManager* manager = GetLayerManager();
    for (long n = 1; n <= manager->CountLayers(); ++n)
        manager->GetNthLayer(n)->CropToRect(area);
    Rect frame = { 0, 0, short(area->bottom - area->top), short(area->right - area->left) };
    itsPanorama->SetImageSrcFrame(&frame);
}

void CBenchMainDocument::GetSize(short* width, short* height) const
{
    Rect frame;
    itsPanorama->GetImageSrcFrame(&frame);
    *width = short(frame.right - frame.left);
    *height = short(frame.bottom - frame.top);
}

void CBenchMainDocument::SetSize(short width, short height, short)
{
    Rect frame;
    itsPanorama->GetImageSrcFrame(&frame);
    frame.right = short(frame.left + width);
    frame.bottom = short(frame.top + height);
    itsPanorama->SetImageSrcFrame(&frame);
}

void CBenchMainDocument::GetFileType(unsigned long* type)
{
    auto* file = dynamic_cast<CImageDataFile*>(itsFile);
    *type = file ? file->GetType() : kLiffFileType;
}

void CBenchMainDocument::SetDefaultFileType()
{
    unsigned long type = kLiffFileType;
    if (auto* file = dynamic_cast<CImageDataFile*>(itsFile))
        type = file->GetType();
    if (!gFileFilterManager || !gFileFilterManager->CanWeSaveThisType(type))
        type = kLiffFileType;
    itsDefaultFileType = type;
}

void CBenchMainDocument::ChangeName(ConstStr255Param name)
{
    itsName = CBetterString(name);
}

Boolean CBenchMainDocument::DoSave()
{
    MFileSpec spec;
    GetMacFile(spec);
    if (!itsFile && !PickFileName(spec, nullptr))
        return false;
    return gFileFilterManager->DoSave(this, spec);
}

Boolean CBenchMainDocument::DoSaveAs(const MFileSpec& spec, unsigned long)
{
    return gFileFilterManager->DoSaveAs(this, spec);
}

Boolean CBenchMainDocument::PickFileName(MFileSpec& spec, unsigned long*)
{
    return gFileFilterManager && gFileFilterManager->DoSaveDialog(spec, this);
}

void CBenchMainDocument::DoRevert()
{
    itsGopher = this;
    MFileSpec spec;
    GetMacFile(spec);
    if (itsFile && gFileFilterManager) {
        CSFOpenSingleFileInfo info;
        info.spec = spec;
        GetFileType(&info.type);
        CImageDataFile* file = gFileFilterManager->OpenInputFile(&info, true);
        ScopeGuard discard([this, file] {
            if (itsFile != file)
                delete file;
        });
        gFileFilterManager->DoOpen(file, this, true);
        discard.Dismiss();
    }
    if (itsWindow)
        itsWindow->Select();
}

void CBenchMainDocument::DoCommand(long command)
{
    if (command != kSaveAsMultipleCommand) {
        CBetterDocument::DoCommand(command);
        return;
    }
    if (gFileFilterManager && gFileFilterManager->DoSaveAsMultipleDialog(this))
        gFileFilterManager->DoSaveAsMultiple(this);
}

void CBenchMainDocument::UpdateMenus()
{
    CBetterDocument::UpdateMenus();
    if (gBartender && GetLayerManager()->CountLayers() > 0)
        gBartender->EnableCmd(kSaveAsMultipleCommand);
}

void CBenchMainDocument::DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event)
{
    try {
        BroadcastChange(kKeyTyped, reinterpret_cast<void*>(intptr_t(UInt8(theChar))));
        long modifiers = event ? event->modifiers : 0;
        BroadcastChange(kKeyWithModifiers, reinterpret_cast<void*>(intptr_t((modifiers << 16) | UInt8(theChar))));
        CBetterDocument::DoKeyDown(theChar, keyCode, event);
    } catch (const CException& failure) {
        if (failure.error != userCanceledErr)
            throw;
    }
}
