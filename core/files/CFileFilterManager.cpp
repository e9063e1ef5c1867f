#include "files/CFileFilterManager.h"

#include "app/CSessionLog.h"
#include "files/CFileFilter.h"

namespace {

enum {
    kFileStrings = 157,
    kFileErrorStrings = 159,
    kFiltersLead = 18,
    kFileLead = 15,
    kFileTail = 16,
    kErrorLevel = 512
};

void Log(const CBetterString& message)
{
    if (gSessionLog)
        gSessionLog->AddMessage(message, kErrorLevel);
}

} // namespace

CFileFilterManager* gFileFilterManager = nullptr;

CFileFilterManager::CFileFilterManager()
    : mFilters(3)
    , mTypes(3)
{
    gFileFilterManager = this;
}

CFileFilterManager::~CFileFilterManager()
{
    if (gFileFilterManager == this)
        gFileFilterManager = nullptr;
}

void CFileFilterManager::RegisterFilter(CFileFilter* filter)
{
    mFilters.Add(filter);
    filter->SetManager(this);
}

CPtrArray<CFileType>* CFileFilterManager::GetFileTypesList()
{
    return &mTypes;
}

CBetterString CFileFilterManager::GetNameOfType(unsigned long type)
{
    unsigned char noName[1] = { 0 };
    for (long i = 1; i <= mFilters.GetNumItems(); ++i) {
        CFileType* fileType = mFilters.NthItem(i)->GetFileType();
        if (fileType->Discriminate(noName, type))
            return fileType->GetName();
    }
    return CBetterString();
}

void CFileFilterManager::ReportError(short code) const
{
    CBetterString message(kFileStrings, kFiltersLead);
    message += CBetterString(kFileErrorStrings, code);
    Log(message);
}

void CFileFilterManager::ReportError(short code, const CBetterString& name) const
{
    CBetterString message(kFileStrings, kFileLead);
    message += name;
    message += CBetterString(kFileStrings, kFileTail);
    message += CBetterString(kFileErrorStrings, code);
    Log(message);
}
