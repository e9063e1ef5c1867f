#include "CFTestSupport.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/Files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace {

using cf_test::Owned;
using cf_test::Utf8;

CFURLRef PathURL(const char* path, bool isDirectory = false)
{
    Owned string(toolbox::CFStringCreateWithUtf8(path));
    return CFURLCreateWithFileSystemPath(
        kCFAllocatorDefault, string.as<CFStringRef>(), kCFURLPOSIXPathStyle, isDirectory);
}

TEST(CFURL, PathComponents)
{
    struct Case {
        const char* path;
        const char* normalised;
        const char* last;
        const char* extension; // null: none
        const char* parent;
    } cases[] = {
        { "/a/b/Image.tiff", "/a/b/Image.tiff", "Image.tiff", "tiff", "/a/b" },
        { "/a//b/Plug.bundle/", "/a/b/Plug.bundle", "Plug.bundle", "bundle", "/a/b" },
        { "/a/archive.tar.gz", "/a/archive.tar.gz", "archive.tar.gz", "gz", "/a" },
        { "/a/.hidden", "/a/.hidden", ".hidden", nullptr, "/a" },
        { "/a/trailing.", "/a/trailing.", "trailing.", nullptr, "/a" },
        { "/a.d/noext", "/a.d/noext", "noext", nullptr, "/a.d" },
        { "/top", "/top", "top", nullptr, "/" },
        { "/", "/", "/", nullptr, "/" },
        { "/caf\xC3\xA9.txt", "/caf\xC3\xA9.txt", "caf\xC3\xA9.txt", "txt", "/" },
    };
    for (const Case& c : cases) {
        Owned url(PathURL(c.path));
        ASSERT_NE(url.get(), nullptr) << c.path;
        Owned path(CFURLCopyFileSystemPath(url.as<CFURLRef>(), kCFURLPOSIXPathStyle));
        EXPECT_EQ(Utf8(path.get()), c.normalised);
        Owned last(CFURLCopyLastPathComponent(url.as<CFURLRef>()));
        EXPECT_EQ(Utf8(last.get()), c.last);
        Owned extension(CFURLCopyPathExtension(url.as<CFURLRef>()));
        EXPECT_EQ(extension.get() ? Utf8(extension.get()) : "(none)", c.extension ? c.extension : "(none)") << c.path;
        Owned parent(CFURLCreateCopyDeletingLastPathComponent(kCFAllocatorDefault, url.as<CFURLRef>()));
        EXPECT_EQ(toolbox::CFURLGetPath(parent.as<CFURLRef>()), c.parent);
        EXPECT_TRUE(CFURLHasDirectoryPath(parent.as<CFURLRef>()));
    }
}

TEST(CFURL, AppendingAndExtensions)
{
    Owned folder(PathURL("/data/Plugins", true));
    Owned plugin(CFURLCreateCopyAppendingPathComponent(
        kCFAllocatorDefault, folder.as<CFURLRef>(), CFSTR("Capture.bundle"), true));
    EXPECT_EQ(toolbox::CFURLGetPath(plugin.as<CFURLRef>()), "/data/Plugins/Capture.bundle");
    EXPECT_TRUE(CFURLHasDirectoryPath(plugin.as<CFURLRef>()));
    Owned bare(CFURLCreateCopyDeletingPathExtension(kCFAllocatorDefault, plugin.as<CFURLRef>()));
    EXPECT_EQ(toolbox::CFURLGetPath(bare.as<CFURLRef>()), "/data/Plugins/Capture");
    Owned again(CFURLCreateCopyAppendingPathExtension(kCFAllocatorDefault, bare.as<CFURLRef>(), CFSTR("plugin")));
    EXPECT_EQ(toolbox::CFURLGetPath(again.as<CFURLRef>()), "/data/Plugins/Capture.plugin");
    Owned same(PathURL("/data/Plugins/Capture.bundle", true));
    EXPECT_TRUE(CFEqual(same.get(), plugin.get()));
    EXPECT_EQ(CFHash(same.get()), CFHash(plugin.get()));
}

TEST(CFURL, RelativePathsStartAtTheCurrentFolder)
{
    char folder[4096];
    ASSERT_NE(getcwd(folder, sizeof folder), nullptr);
    Owned url(PathURL("sub/file.txt"));
    EXPECT_EQ(toolbox::CFURLGetPath(url.as<CFURLRef>()), std::string(folder) + "/sub/file.txt");
}

TEST(CFURL, FileSystemRepresentationNeedsRoom)
{
    Owned url(PathURL("/abc/def"));
    UInt8 buffer[9];
    EXPECT_TRUE(CFURLGetFileSystemRepresentation(url.as<CFURLRef>(), true, buffer, 9));
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "/abc/def");
    EXPECT_FALSE(CFURLGetFileSystemRepresentation(url.as<CFURLRef>(), true, buffer, 8));
}

TEST(CFURL, RefusesWhatIsNoPath)
{
    EXPECT_EQ(PathURL(""), nullptr);
    EXPECT_EQ(
        CFURLCreateWithFileSystemPath(kCFAllocatorDefault, CFSTR("Disk:Folder"), kCFURLHFSPathStyle, false), nullptr);
    const UniChar lone[] = { '/', 0xDC00 };
    Owned broken(CFStringCreateWithCharacters(kCFAllocatorDefault, lone, 2));
    EXPECT_EQ(CFURLCreateWithFileSystemPath(kCFAllocatorDefault, broken.as<CFStringRef>(), kCFURLPOSIXPathStyle, false),
        nullptr);
    EXPECT_EQ(CFURLCreateWithFileSystemPath(kCFAllocatorDefault, nullptr, kCFURLPOSIXPathStyle, false), nullptr);
    EXPECT_EQ(CFURLCopyLastPathComponent(nullptr), nullptr);
}

TEST(CFURL, RoundTripsThroughFSRef)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("cfurl-fsref");
    std::string file = folder + "/Image.tiff";
    std::ofstream(file) << "x";
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(file.c_str()), &ref, nullptr), noErr);
    Owned url(CFURLCreateFromFSRef(kCFAllocatorDefault, &ref));
    ASSERT_NE(url.get(), nullptr);
    EXPECT_EQ(toolbox::CFURLGetPath(url.as<CFURLRef>()), file);
    EXPECT_FALSE(CFURLHasDirectoryPath(url.as<CFURLRef>()));
    Owned extension(CFURLCopyPathExtension(url.as<CFURLRef>()));
    EXPECT_EQ(Utf8(extension.get()), "tiff");

    FSRef back;
    ASSERT_TRUE(CFURLGetFSRef(url.as<CFURLRef>(), &back));
    EXPECT_EQ(FSCompareFSRefs(&ref, &back), noErr);
    Owned missing(PathURL((folder + "/missing").c_str()));
    EXPECT_FALSE(CFURLGetFSRef(missing.as<CFURLRef>(), &back));
    Owned folderURL(CFURLCreateCopyDeletingLastPathComponent(kCFAllocatorDefault, url.as<CFURLRef>()));
    ASSERT_TRUE(CFURLGetFSRef(folderURL.as<CFURLRef>(), &back));
    Owned fromFolder(CFURLCreateFromFSRef(kCFAllocatorDefault, &back));
    EXPECT_TRUE(CFURLHasDirectoryPath(fromFolder.as<CFURLRef>()));
}

} // namespace
