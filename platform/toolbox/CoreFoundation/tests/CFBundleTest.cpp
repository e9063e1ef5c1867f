#include "CFTestSupport.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using cf_test::Owned;
using cf_test::Utf8;

// The toolbox library itself serves as a bundle's executable: a real shared object with known exports.
std::string ToolboxLibraryPath()
{
    Dl_info info {};
    dladdr(reinterpret_cast<void*>(&CFStringGetTypeID), &info);
    return info.dli_fname ? fs::canonical(info.dli_fname).string() : std::string();
}

std::string InfoPlist(const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + entries
        + "</dict>\n</plist>\n";
}

void WriteFile(const fs::path& path, const std::string& contents)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

CFURLRef FolderURL(const fs::path& folder)
{
    return toolbox::CFURLCreateWithPath(folder.string(), true);
}

// <folder>/<name>/Contents/{Info.plist, MacOS/<executable>, Resources/}, the executable linked to the toolbox
// library unless `executable` is empty.
fs::path MakeBundle(
    const std::string& folderName, const std::string& name, const std::string& info, const std::string& executable)
{
    fs::path bundle = fs::path(quorvex_test::TestHome().MakeFolder(folderName)) / name;
    WriteFile(bundle / "Contents" / "Info.plist", info);
    fs::create_directories(bundle / "Contents" / "MacOS");
    if (!executable.empty())
        fs::create_symlink(ToolboxLibraryPath(), bundle / "Contents" / "MacOS" / executable);
    return bundle;
}

TEST(CFBundle, ReadsInfoAndFindsFilesAndSymbols)
{
    fs::path path = MakeBundle("cfbundle-main", "Capture.plugin",
        InfoPlist("<key>CFBundleIdentifier</key><string>org.quorvex.test.capture</string>\n"
                  "<key>CFBundleVersion</key><string>2.1.3b4</string>\n"
                  "<key>CFBundleExecutable</key><string>CaptureCode</string>\n"
                  "<key>Custom</key><integer>7</integer>\n"),
        "CaptureCode");
    WriteFile(path / "Contents/Resources/Strings/Names.txt", "x");
    WriteFile(path / "Contents/Resources/English.lproj/Local.strings", "x");

    Owned url(FolderURL(path));
    Owned bundle(CFBundleCreate(kCFAllocatorDefault, url.as<CFURLRef>()));
    ASSERT_NE(bundle.get(), nullptr);
    auto b = bundle.as<CFBundleRef>();
    EXPECT_EQ(Utf8(CFBundleGetIdentifier(b)), "org.quorvex.test.capture");
    EXPECT_EQ(CFBundleGetVersionNumber(b), 0x02136004u);
    SInt32 custom = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFBundleGetValueForInfoDictionaryKey(b, CFSTR("Custom"))),
        kCFNumberSInt32Type, &custom);
    EXPECT_EQ(custom, 7);
    EXPECT_EQ(CFDictionaryGetCount(CFBundleGetInfoDictionary(b)), 4);

    // The same folder gives the same bundle; the identifier finds it.
    Owned again(CFBundleCreate(kCFAllocatorDefault, url.as<CFURLRef>()));
    EXPECT_EQ(again.get(), bundle.get());
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.quorvex.test.capture")), b);
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.quorvex.test.nobody")), nullptr);

    Owned bundleURL(CFBundleCopyBundleURL(b));
    EXPECT_EQ(toolbox::CFURLGetPath(bundleURL.as<CFURLRef>()), path.string());
    Owned executable(CFBundleCopyExecutableURL(b));
    EXPECT_EQ(toolbox::CFURLGetPath(executable.as<CFURLRef>()), (path / "Contents/MacOS/CaptureCode").string());
    Owned resources(CFBundleCopyResourcesDirectoryURL(b));
    EXPECT_EQ(toolbox::CFURLGetPath(resources.as<CFURLRef>()), (path / "Contents/Resources").string());

    struct ResourceCase {
        CFStringRef name, type, subdirectory;
        const char* expected; // relative to Resources; null: not found
    } cases[] = {
        { CFSTR("Names"), CFSTR("txt"), CFSTR("Strings"), "Strings/Names.txt" },
        { CFSTR("Names"), CFSTR(".txt"), CFSTR("Strings"), "Strings/Names.txt" },
        { CFSTR("Names.txt"), nullptr, CFSTR("Strings"), "Strings/Names.txt" },
        { CFSTR("Local"), CFSTR("strings"), nullptr, "English.lproj/Local.strings" },
        { CFSTR("Names"), CFSTR("txt"), nullptr, nullptr },
        { CFSTR("Missing"), CFSTR("txt"), CFSTR("Strings"), nullptr },
    };
    for (const ResourceCase& c : cases) {
        Owned found(CFBundleCopyResourceURL(b, c.name, c.type, c.subdirectory));
        if (!c.expected)
            EXPECT_EQ(found.get(), nullptr) << Utf8(c.name);
        else
            EXPECT_EQ(toolbox::CFURLGetPath(found.as<CFURLRef>()), (path / "Contents/Resources" / c.expected).string());
    }

    EXPECT_FALSE(CFBundleIsExecutableLoaded(b));
    // Symbols are looked up by their linker names; the toolbox's functions have C++ linkage.
    void* function = CFBundleGetFunctionPointerForName(b, CFSTR("_Z17CFStringGetTypeIDv"));
    EXPECT_EQ(function, reinterpret_cast<void*>(&CFStringGetTypeID));
    EXPECT_TRUE(CFBundleIsExecutableLoaded(b));
    EXPECT_EQ(CFBundleGetFunctionPointerForName(b, CFSTR("NoSuchFunctionAnywhere")), nullptr);
    EXPECT_TRUE(CFBundleIsExecutableLoaded(b));
    EXPECT_NE(CFBundleGetDataPointerForName(b, CFSTR("kCFBooleanTrue")), nullptr);
    CFBundleUnloadExecutable(b);
    EXPECT_FALSE(CFBundleIsExecutableLoaded(b));
    EXPECT_TRUE(CFBundleLoadExecutable(b));
    // The bundle outlives the test (the same folder gives it again): it is left unloaded, as it was found.
    CFBundleUnloadExecutable(b);
}

TEST(CFBundle, FrameworkShapeHasItsFilesAtTheTop)
{
    fs::path path = fs::path(quorvex_test::TestHome().MakeFolder("cfbundle-framework")) / "Kit.framework";
    WriteFile(path / "Info.plist", InfoPlist("<key>CFBundleIdentifier</key><string>org.quorvex.test.kit</string>\n"));
    fs::create_symlink(ToolboxLibraryPath(), path / "Kit");
    WriteFile(path / "Resources/Kit.txt", "x");
    Owned url(FolderURL(path));
    Owned bundle(CFBundleCreate(kCFAllocatorDefault, url.as<CFURLRef>()));
    auto b = bundle.as<CFBundleRef>();
    EXPECT_EQ(Utf8(CFBundleGetIdentifier(b)), "org.quorvex.test.kit");
    Owned executable(CFBundleCopyExecutableURL(b));
    EXPECT_EQ(toolbox::CFURLGetPath(executable.as<CFURLRef>()), (path / "Kit").string());
    Owned resource(CFBundleCopyResourceURL(b, CFSTR("Kit"), CFSTR("txt"), nullptr));
    EXPECT_NE(resource.get(), nullptr);
    EXPECT_NE(CFBundleGetDataPointerForName(b, CFSTR("kCFBooleanFalse")), nullptr);
}

TEST(CFBundle, MissingOrBrokenExecutableFailsCleanly)
{
    fs::path missing = MakeBundle("cfbundle-missing", "Empty.plugin", InfoPlist(""), "");
    Owned missingURL(FolderURL(missing));
    Owned bundle(CFBundleCreate(kCFAllocatorDefault, missingURL.as<CFURLRef>()));
    ASSERT_NE(bundle.get(), nullptr);
    EXPECT_EQ(CFBundleCopyExecutableURL(bundle.as<CFBundleRef>()), nullptr);
    EXPECT_FALSE(CFBundleLoadExecutable(bundle.as<CFBundleRef>()));
    EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle.as<CFBundleRef>(), CFSTR("PluginEntryPoint")), nullptr);
    EXPECT_FALSE(CFBundleIsExecutableLoaded(bundle.as<CFBundleRef>()));

    fs::path garbage = MakeBundle("cfbundle-garbage", "Garbage.plugin", InfoPlist(""), "");
    WriteFile(garbage / "Contents/MacOS/Garbage", "this is not a shared object");
    Owned garbageURL(FolderURL(garbage));
    Owned broken(CFBundleCreate(kCFAllocatorDefault, garbageURL.as<CFURLRef>()));
    Owned brokenExecutable(CFBundleCopyExecutableURL(broken.as<CFBundleRef>()));
    EXPECT_NE(brokenExecutable.get(), nullptr);
    EXPECT_FALSE(CFBundleLoadExecutable(broken.as<CFBundleRef>()));
    EXPECT_EQ(CFBundleGetFunctionPointerForName(broken.as<CFBundleRef>(), CFSTR("PluginEntryPoint")), nullptr);

    Owned nowhere(toolbox::CFURLCreateWithPath("/no/such/folder.bundle", true));
    EXPECT_EQ(CFBundleCreate(kCFAllocatorDefault, nowhere.as<CFURLRef>()), nullptr);
    EXPECT_EQ(CFBundleCreate(kCFAllocatorDefault, nullptr), nullptr);
}

TEST(CFBundle, MalformedInfoPlistGivesAnEmptyDictionary)
{
    fs::path path = MakeBundle("cfbundle-badinfo", "Bad.plugin", "<plist><dict><key>CFBundleIdentifier</key>", "");
    Owned url(FolderURL(path));
    Owned bundle(CFBundleCreate(kCFAllocatorDefault, url.as<CFURLRef>()));
    ASSERT_NE(bundle.get(), nullptr);
    EXPECT_EQ(CFDictionaryGetCount(CFBundleGetInfoDictionary(bundle.as<CFBundleRef>())), 0);
    EXPECT_EQ(CFBundleGetIdentifier(bundle.as<CFBundleRef>()), nullptr);
    EXPECT_EQ(CFBundleGetVersionNumber(bundle.as<CFBundleRef>()), 0u);
}

TEST(CFBundle, VersionNumbersInTheClassicForm)
{
    struct Case {
        const char* version;
        UInt32 expected;
    } cases[] = {
        { "<string>1.0</string>", 0x01008000 },
        { "<string>2.1.3b4</string>", 0x02136004 },
        { "<string>10.2.1</string>", 0x10218000 },
        { "<string>1.0d12</string>", 0x0100200C },
        { "<string>3a1</string>", 0x03004001 },
        { "<string>1.0fc2</string>", 0x01008002 },
        { "<string>7.5.1f255</string>", 0x075180FF },
        { "<integer>16809984</integer>", 16809984 },
        { "<string>1.10</string>", 0 },
        { "<string>100</string>", 0 },
        { "<string>1.0b256</string>", 0 },
        { "<string>1.0b</string>", 0 },
        { "<string>1.0.0.1</string>", 0 },
        { "<string>abc</string>", 0 },
        { "<string></string>", 0 },
        { "<true/>", 0 },
    };
    int index = 0;
    for (const Case& c : cases) {
        fs::path path = MakeBundle("cfbundle-version-" + std::to_string(index++), "V.plugin",
            InfoPlist(std::string("<key>CFBundleVersion</key>") + c.version + "\n"), "");
        Owned url(FolderURL(path));
        Owned bundle(CFBundleCreate(kCFAllocatorDefault, url.as<CFURLRef>()));
        EXPECT_EQ(CFBundleGetVersionNumber(bundle.as<CFBundleRef>()), c.expected) << c.version;
    }
}

TEST(CFBundle, MainBundleIsTheProgramsFolder)
{
    CFBundleRef main = CFBundleGetMainBundle();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(CFBundleGetMainBundle(), main);
    Owned url(CFBundleCopyBundleURL(main));
    std::string program = fs::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(toolbox::CFURLGetPath(url.as<CFURLRef>()), fs::path(program).parent_path().string());
    Owned executable(CFBundleCopyExecutableURL(main));
    EXPECT_EQ(toolbox::CFURLGetPath(executable.as<CFURLRef>()), program);
    EXPECT_TRUE(CFBundleLoadExecutable(main));
    EXPECT_EQ(CFBundleGetFunctionPointerForName(main, CFSTR("_Z21CFBundleGetMainBundlev")),
        reinterpret_cast<void*>(&CFBundleGetMainBundle));
}

TEST(CFBundle, OpensItsResourceMap)
{
    fs::path path = MakeBundle("cfbundle-resources", "Rsrc.plugin", InfoPlist(""), "");
    fs::create_directories(path / "Contents/Resources");
    FSRef folder;
    ASSERT_EQ(
        FSPathMakeRef(reinterpret_cast<const UInt8*>((path / "Contents/Resources").c_str()), &folder, nullptr), noErr);
    HFSUniStr255 dataFork;
    FSGetDataForkName(&dataFork);
    const UniChar name[] = { 'R', 's', 'r', 'c', '.', 'r', 's', 'r', 'c' };
    FSRef file;
    ASSERT_EQ(
        FSCreateResourceFile(&folder, 9, name, 0, nullptr, dataFork.length, dataFork.unicode, &file, nullptr), noErr);
    ResFileRefNum writer = kResFileNotOpened;
    ASSERT_EQ(FSOpenResourceFile(&file, dataFork.length, dataFork.unicode, fsRdWrPerm, &writer), noErr);
    Handle data = NewHandle(4);
    memcpy(*data, "PLG+", 4);
    AddResource(data, 'MDIR', 128, reinterpret_cast<const unsigned char*>("\0"));
    ASSERT_EQ(ResError(), noErr);
    CloseResFile(writer);

    Owned url(FolderURL(path));
    Owned bundle(CFBundleCreate(kCFAllocatorDefault, url.as<CFURLRef>()));
    CFBundleRefNum refNum = CFBundleOpenBundleResourceMap(bundle.as<CFBundleRef>());
    ASSERT_NE(refNum, kResFileNotOpened);
    EXPECT_EQ(CurResFile(), refNum);
    Handle found = Get1Resource('MDIR', 128);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(memcmp(*found, "PLG+", 4), 0);
    CFBundleCloseBundleResourceMap(bundle.as<CFBundleRef>(), refNum);

    fs::path none = MakeBundle("cfbundle-noresources", "None.plugin", InfoPlist(""), "");
    Owned noneURL(FolderURL(none));
    Owned noResources(CFBundleCreate(kCFAllocatorDefault, noneURL.as<CFURLRef>()));
    EXPECT_EQ(CFBundleOpenBundleResourceMap(noResources.as<CFBundleRef>()), kResFileNotOpened);
}

} // namespace
