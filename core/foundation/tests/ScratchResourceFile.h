#pragma once

// Resource files for the string tests: data-fork resource files opened on top of the resource chain (read only)
// for as long as the holder lives, either compiled beforehand or made in a fresh folder of the test home.

#include "support/TemporaryHome.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct ScratchResource {
    ResType type;
    ResID id;
    std::string bytes;
};

// The bytes of a 'STR#' resource holding the given strings (count first, then length-prefixed strings).
inline std::string StringListBytes(const std::vector<std::string>& strings)
{
    std::string bytes = { char(strings.size() >> 8), char(strings.size()) };
    for (const std::string& s : strings)
        bytes += char(s.size()) + s;
    return bytes;
}

// The data-fork resource file at path, open while the object lives.
class OpenedResourceFile {
public:
    explicit OpenedResourceFile(const std::string& path, SInt8 permission = fsRdPerm)
    {
        FSRef file;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &file, nullptr), noErr) << path;
        HFSUniStr255 dataFork;
        FSGetDataForkName(&dataFork);
        EXPECT_EQ(FSOpenResourceFile(&file, dataFork.length, dataFork.unicode, permission, &mRefNum), noErr) << path;
    }
    ~OpenedResourceFile()
    {
        if (mRefNum != kResFileNotOpened)
            CloseResFile(mRefNum);
    }
    OpenedResourceFile(const OpenedResourceFile&) = delete;
    OpenedResourceFile& operator=(const OpenedResourceFile&) = delete;

private:
    ResFileRefNum mRefNum = kResFileNotOpened;
};

// A new file holding the given resources, written through the Resource Manager.
class ScratchResourceFile {
public:
    ScratchResourceFile(const std::string& folderName, const std::vector<ScratchResource>& resources)
        : mPath(quorvex_test::TestHome().MakeFolder(folderName) + "/t.rsrc")
    {
        Write(resources);
        mOpened = std::make_unique<OpenedResourceFile>(mPath);
    }

private:
    void Write(const std::vector<ScratchResource>& resources)
    {
        FSRef parent;
        std::string folder = mPath.substr(0, mPath.rfind('/'));
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &parent, nullptr), noErr);
        HFSUniStr255 dataFork;
        FSGetDataForkName(&dataFork);
        const UniChar name[] = { 't', '.', 'r', 's', 'r', 'c' };
        EXPECT_EQ(FSCreateResourceFile(
                      &parent, 6, name, kFSCatInfoNone, nullptr, dataFork.length, dataFork.unicode, nullptr, nullptr),
            noErr);
        OpenedResourceFile writing(mPath, fsRdWrPerm);
        for (const ScratchResource& resource : resources) {
            Handle h = NewHandle(Size(resource.bytes.size()));
            resource.bytes.copy(*h, resource.bytes.size());
            AddResource(h, resource.type, resource.id, reinterpret_cast<ConstStr255Param>(""));
            EXPECT_EQ(ResError(), noErr);
        }
    }

    std::string mPath;
    std::unique_ptr<OpenedResourceFile> mOpened;
};
