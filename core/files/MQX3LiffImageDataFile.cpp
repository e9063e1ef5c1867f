/*
 * Writes LIFF layers while CVariable is switched to its older streaming version.
 */
#include "files/MQX3LiffImageDataFile.h"

#include "foundation/CVariable.h"
#include "foundation/ScopeGuard.h"

namespace {
constexpr unsigned char kOlderVariables = 1;
constexpr unsigned char kCurrentVariables = 2;
} // namespace

MQX3LiffImageDataFile::MQX3LiffImageDataFile(CFileFilter* filter, unsigned long version)
    : CLiffImageDataFile(filter, version)
{
}

void MQX3LiffImageDataFile::ImageWrite(CLayer* layer, int index)
{
    // The version is set through a static call, not per file, so the guard must put back 2 even
    // when the base class's writing throws.
    CVariable::SetObjectFileVersion(kOlderVariables);
    ScopeGuard restore([] { CVariable::SetObjectFileVersion(kCurrentVariables); });
    CLiffImageDataFile::ImageWrite(layer, index);
}

OSType MQX3LiffImageDataFile::GetType()
{
    if (mFileType)
        return mFileType;
    return mFilter ? OSType(kLiffFileType) : 0;
}
