/*
 * Remembers the filer made last and forgets it only when that same filer is destroyed.
 */
#include "documents/CDocumentFiler.h"

namespace {

CDocumentFiler* gInstalled = nullptr;

} // namespace

CDocumentFiler::CDocumentFiler()
{
    gInstalled = this;
}

CDocumentFiler::~CDocumentFiler()
{
    if (gInstalled == this)
        gInstalled = nullptr;
}

CDocumentFiler* CDocumentFiler::Installed()
{
    return gInstalled;
}
