#pragma once

// A file as the program opens it after a save was killed: its data fork, its resource fork and its type, each
// read through the File Manager (which undoes a stopped exchange before it opens a fork).

#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/FileReplacement.h"
#include "toolbox/storage/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace quorvex_test {

struct OpenedFile {
    std::string data;
    std::string rsrc;
    OSType type = 0;
    bool operator==(const OpenedFile&) const = default;
};

inline std::string ReadWholeFork(const FSRef& ref, bool resource)
{
    HFSUniStr255 forkName;
    resource ? FSGetResourceForkName(&forkName) : FSGetDataForkName(&forkName);
    FSIORefNum refNum = 0;
    if (FSOpenFork(&ref, forkName.length, forkName.unicode, fsRdPerm, &refNum) != noErr)
        return "(cannot be opened)";
    SInt64 size = 0;
    FSGetForkSize(refNum, &size);
    std::string bytes(size_t(size), '\0');
    ByteCount actual = 0;
    FSReadFork(refNum, fsFromStart, 0, bytes.size(), bytes.data(), &actual);
    FSCloseFork(refNum);
    return bytes;
}

inline OSType FileTypeOf(const FSRef& ref)
{
    FSCatalogInfo info;
    if (FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) != noErr)
        return 0;
    return reinterpret_cast<const FileInfo*>(info.finderInfo)->fileType;
}

// The type as a listing shows it (before anything is opened) must be the one the open file has.
inline OpenedFile OpenFile(const std::string& path)
{
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr)
        return { "(missing)", "", 0 };
    const OSType listed = FileTypeOf(ref);
    OpenedFile opened { ReadWholeFork(ref, false), ReadWholeFork(ref, true), FileTypeOf(ref) };
    if (listed != opened.type)
        opened.type = 0xFFFFFFFF; // a listing and an open that disagree: never a file a save leaves
    return opened;
}

// Which of the two a file opened as, for a failure's message.
inline std::string WhichOf(const OpenedFile& opened, const OpenedFile& old, const OpenedFile& saved)
{
    auto part = [](bool isOld, bool isNew) { return isOld ? "old" : isNew ? "new" : "neither"; };
    return std::string("data ") + part(opened.data == old.data, opened.data == saved.data) + ", resources "
        + part(opened.rsrc == old.rsrc, opened.rsrc == saved.rsrc) + ", type "
        + part(opened.type == old.type, opened.type == saved.type);
}

inline std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every name in the folder, companions too, sorted.
inline std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A folder holding only the file name, of those bytes, and its companion of those.
inline void ResetFolder(
    const std::string& folder, const std::string& name, const std::string& data, const std::string& companion)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    std::ofstream(folder + "/" + name, std::ios::binary) << data;
    std::ofstream(folder + "/._" + name, std::ios::binary) << companion;
}

// After a save of the file name was killed: it opens as the old or the new, whole (counted in olds or news);
// once another file ("other") is saved beside it, nothing of the killed save is left, and the file opens the same.
// A format whose files carry the time they were written tells its new data by isNewData instead of its bytes.
inline void ExpectOldOrNewAndNothingLeft(const std::string& folder, const std::string& name, const OpenedFile& old,
    const OpenedFile& saved, int* olds, int* news,
    const std::function<bool(const std::string& path)>& isNewData = nullptr)
{
    const OpenedFile opened = OpenFile(folder + "/" + name);
    const bool isNew = opened.rsrc == saved.rsrc && opened.type == saved.type
        && (opened.data == saved.data || (isNewData && opened.data != old.data && isNewData(folder + "/" + name)));
    EXPECT_TRUE(opened == old || isNew) << WhichOf(opened, old, saved);
    ++*(opened == old ? olds : news);
    ASSERT_EQ(toolbox::FileReplacement::Replace(folder + "/other", "x", 1), noErr);
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string> { "._" + name, name, "other" }));
    EXPECT_TRUE(OpenFile(folder + "/" + name) == opened);
}

} // namespace quorvex_test
