#pragma once

// What the plug-ins' tests set up alike: a resource source read from the tree, the framework's texts compiled for a
// suite, the module's plug-in record described from its own module descriptor, the session log read back, and a
// user-data module that keeps the display formats offered to it.

#include "app/CSessionLog.h"
#include "foundation/MFileSpec.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CUserDataFormatStrategy.h"
#include "plugin-host/ModuleDescriptor.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/Resources.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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

// The framework's resources compiled into a file of the named folder of the test home, and opened. The docks'
// glyphs and the LCD digits come too, so that palettes draw as they do in the application.
inline ResFileRefNum OpenFrameworkResources(const char* folder)
{
    std::string source;
    for (const char* file : { "Alerts.r", "Application.r", "Clipboard.r", "Docks.r", "Files.r", "SessionLog.r",
             "Shell.r", "Version.r", "Windows.r", "Preferences.r", "Automation.r", "DigitalDisplay.r",
             "ImageWindowFrame.r" })
        source += FileText(std::string("../../../core/resources/") + file);
    return OpenCompiledResources(quorvex_test::TestHome().MakeFolder(folder), folder, source,
        quorvex_test::TestDataPath("../../../core/resources/pictures"));
}

// The texts of the session log's messages, oldest first; none without a log.
inline std::vector<std::string> SessionLogLines()
{
    std::vector<std::string> lines;
    for (long n = 1; gSessionLog && n <= gSessionLog->CountMessages(); ++n)
        lines.emplace_back(gSessionLog->GetMessage(n)->GetText().View());
    return lines;
}

// The user-data module: keeps the display formats offered to it, one per name.
class UserDataPlugIn : public CPlugIn {
public:
    using CPlugIn::CPlugIn;
    short CallPlugInQuietly(short message, void* data) override
    {
        auto* strategy = static_cast<CUserDataFormatStrategy*>(data);
        if (message != kUserDataMsgRegisterFormat || !strategy)
            return noErr;
        for (auto& kept : formats) {
            if (kept->GetVariableName() == strategy->GetVariableName())
                return noErr;
        }
        strategy->SetRegistered();
        formats.emplace_back(strategy);
        return noErr;
    }
    std::vector<std::unique_ptr<CUserDataFormatStrategy>> formats;
};

// The plug-in record of a module whose resources (with its 'MDIR' at base) are open; null when they are not.
template <class Record = CPlugIn>
std::unique_ptr<CPlugIn> DescribedPlugIn(OSType signature, ResFileRefNum resources, short base)
{
    auto record = std::make_unique<Record>(signature, resources);
    ModuleDescriptor descriptor;
    if (!ModuleDescriptor::Read(Get1Resource('MDIR', base), &descriptor))
        return nullptr;
    record->Describe(descriptor, MFileSpec(), base, 0);
    record->MarkQuitSent();
    return record;
}

} // namespace plugin_test
