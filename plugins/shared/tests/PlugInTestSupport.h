#pragma once

// What the plug-ins' tests set up alike: a resource source read from the tree, and the module's plug-in record
// described from its own module descriptor.

#include "foundation/MFileSpec.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/ModuleDescriptor.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/Resources.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace plugin_test {

// A file of the tree, by its path from the test's folder.
inline std::string FileText(const std::string& relative)
{
    std::ifstream in(quorvex_test::TestDataPath(relative));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A compiled resource file opened for reading by its path; 0 when it cannot be opened.
inline ResFileRefNum OpenResourceFile(const char* path)
{
    FSRef ref;
    HFSUniStr255 dataFork;
    FSGetDataForkName(&dataFork);
    ResFileRefNum file = 0;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &ref, nullptr) != noErr
        || FSOpenResourceFile(&ref, dataFork.length, dataFork.unicode, fsRdPerm, &file) != noErr)
        return 0;
    return file;
}

// The plug-in record of a module whose resources (with its 'MDIR' at base) are open; null when they are not.
inline std::unique_ptr<CPlugIn> DescribedPlugIn(OSType signature, ResFileRefNum resources, short base)
{
    auto record = std::make_unique<CPlugIn>(signature, resources);
    ModuleDescriptor descriptor;
    if (!ModuleDescriptor::Read(Get1Resource('MDIR', base), &descriptor))
        return nullptr;
    record->Describe(descriptor, MFileSpec(), base, 0);
    record->MarkQuitSent();
    return record;
}

} // namespace plugin_test
