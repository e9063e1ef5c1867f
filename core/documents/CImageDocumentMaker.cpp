/*
 * Finds the maker by a dynamic cast of the global application.
 */
#include "documents/CImageDocumentMaker.h"

#include "views/CApplication.h"

CImageDocumentMaker* CImageDocumentMaker::OfApplication()
{
    return dynamic_cast<CImageDocumentMaker*>(gApplication);
}
