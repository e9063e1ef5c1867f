#include "documents/CBenchMainDocument.h"

#include "documents/CLayerPanorama.h"
#include "files/CImageDataFile.h"
#include "files/LiffFormat.h"
#include "foundation/Failure.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"

CBenchMainDocument::CBenchMainDocument(CBureaucrat* supervisor, short width, short height, CFile* file)
    : CBetterDocument(supervisor)
    , itsPanorama(nullptr)
    , itsFile(file)
{
    itsPanorama = new CLayerPanorama(nullptr, this, width, height);
}

CBenchMainDocument::~CBenchMainDocument()
{
    delete itsPanorama;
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

void CBenchMainDocument::GetMacFile(MFileSpec& spec)
{
    if (itsFile)
        spec = itsFile->GetFileSpec();
}

void CBenchMainDocument::GetFileType(unsigned long* type)
{
    auto* file = dynamic_cast<CImageDataFile*>(itsFile);
    *type = file ? file->GetType() : kLiffFileType;
}

void CBenchMainDocument::ChangeName(ConstStr255Param name)
{
    itsName = CBetterString(name);
}
