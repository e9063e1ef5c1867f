#include "ResourceFileWriter.h"

#include "TemplateTable.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/base/MacRoman.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace rezc {

namespace {

void Check(OSErr error, const std::string& step)
{
    if (error != noErr)
        throw std::runtime_error(step + " failed (error " + std::to_string(error) + ")");
}

FSRef RefForPath(const fs::path& path, const std::string& step)
{
    FSRef ref;
    Check(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), step);
    return ref;
}

std::u16string Utf16Name(const fs::path& path)
{
    return toolbox::Utf8ToUtf16(path.filename().string());
}

// Creates the file, empty of resources, with the map in its data fork, and answers its reference.
FSRef CreateResourceFile(const fs::path& path)
{
    FSRef folder = RefForPath(path.parent_path(), "finding the output folder");
    std::u16string name = Utf16Name(path);
    HFSUniStr255 dataFork;
    Check(FSGetDataForkName(&dataFork), "naming the data fork");
    FSRef file;
    Check(FSCreateResourceFile(&folder, name.size(), reinterpret_cast<const UniChar*>(name.data()), kFSCatInfoNone,
              nullptr, dataFork.length, dataFork.unicode, &file, nullptr),
        "creating " + path.string());
    return file;
}

// Puts the finished temporary file in the target's place, replacing an earlier file.
void ReplaceTarget(const fs::path& temporary, const fs::path& target)
{
    FSRef temporaryRef = RefForPath(temporary, "finding the new file");
    std::error_code ignored;
    if (fs::exists(target, ignored)) {
        FSRef targetRef = RefForPath(target, "finding " + target.string());
        Check(FSExchangeObjects(&temporaryRef, &targetRef), "replacing " + target.string());
        Check(FSDeleteObject(&temporaryRef), "removing the earlier " + target.string());
        return;
    }
    std::u16string name = Utf16Name(target);
    Check(FSRenameUnicode(
              &temporaryRef, name.size(), reinterpret_cast<const UniChar*>(name.data()), kTextEncodingUnknown, nullptr),
        "naming " + target.string());
}

void RemoveQuietly(const fs::path& path)
{
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) == noErr)
        FSDeleteObject(&ref);
}

} // namespace

void ResourceFileWriter::Add(const CompiledResource& resource)
{
    std::string what = TemplateTable::TypeName(resource.type) + " " + std::to_string(resource.id);
    Handle data = NewHandle(Size(resource.data.size()));
    if (!data)
        Check(MemError() ? MemError() : OSErr(memFullErr), "allocating " + what);
    if (!resource.data.empty())
        std::memcpy(*data, resource.data.data(), resource.data.size());
    Str255 name;
    name[0] = UInt8(resource.hasName ? resource.name.size() : 0);
    std::memcpy(name + 1, resource.name.data(), name[0]);
    AddResource(data, resource.type, resource.id, name);
    if (ResError() != noErr) {
        DisposeHandle(data);
        Check(ResError(), "adding " + what);
    }
    WriteResource(data);
    Check(ResError(), "writing " + what);
    SetResAttrs(data, ResAttributes(resource.attributes));
    Check(ResError(), "setting the attributes of " + what);
}

void ResourceFileWriter::AddAll(const std::vector<CompiledResource>& resources)
{
    for (const CompiledResource& resource : resources)
        Add(resource);
}

void ResourceFileWriter::Write(const std::string& path, const std::vector<CompiledResource>& resources)
{
    fs::path target = fs::absolute(path);
    fs::path temporary = target;
    temporary += ".rezc-" + std::to_string(getpid());
    RemoveQuietly(temporary);
    ResFileRefNum refNum = kResFileNotOpened;
    ResFileRefNum previous = CurResFile();
    try {
        FSRef file = CreateResourceFile(temporary);
        HFSUniStr255 dataFork;
        Check(FSGetDataForkName(&dataFork), "naming the data fork");
        Check(FSOpenResourceFile(&file, dataFork.length, dataFork.unicode, fsRdWrPerm, &refNum),
            "opening " + temporary.string());
        UseResFile(refNum);
        AddAll(resources);
        // Attributes set after writing change only the map: mark it so that it is written again.
        SetResFileAttrs(refNum, ResFileAttributes(GetResFileAttrs(refNum) | mapChanged));
        UpdateResFile(refNum);
        Check(ResError(), "writing the resource map");
        CloseResFile(refNum);
        refNum = kResFileNotOpened;
        Check(ResError(), "closing " + temporary.string());
        UseResFile(previous);
        ReplaceTarget(temporary, target);
    } catch (...) {
        if (refNum != kResFileNotOpened)
            CloseResFile(refNum);
        UseResFile(previous);
        RemoveQuietly(temporary);
        throw;
    }
}

} // namespace rezc
