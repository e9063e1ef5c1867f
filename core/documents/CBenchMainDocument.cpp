#include "documents/CBenchMainDocument.h"

#include "documents/CLayerPanorama.h"

CBenchMainDocument::CBenchMainDocument(CBureaucrat* supervisor, short width, short height, CFile* file)
    : CBureaucrat(supervisor)
    , itsPanorama(nullptr)
    , itsFile(file)
{
    itsPanorama = new CLayerPanorama(nullptr, this, width, height);
}

CBenchMainDocument::~CBenchMainDocument()
{
    delete itsPanorama;
}

CLayerManager* CBenchMainDocument::GetLayerManager() const
{
    return itsPanorama->GetLayerManager();
}
