/*
 * Keeps one process-wide table from lower-case extension to file type and answers lookups from it.
 * The free functions forward to a single Mapping object, whose mutex guards every access to the
 * table. Keys are folded on both adding and finding, which is what makes the comparison ignore
 * case. FileTypeOfItem joins the parts: for an untyped "Photo.TIF" it cuts out "TIF", folds it to
 * "tif" and finds 'TIFF'.
 */
#include "toolbox/storage/FileTypeMapping.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace toolbox {

namespace {

struct Seed {
    const char* extension;
    OSType type;
};

// The formats this program and the systems it exchanges files with know by these codes.
constexpr Seed kCommonTypes[] = { { "tif", 'TIFF' }, { "tiff", 'TIFF' }, { "pict", 'PICT' }, { "pct", 'PICT' },
    { "pics", 'PICS' }, { "jpg", 'JPEG' }, { "jpeg", 'JPEG' }, { "jfif", 'JPEG' }, { "png", 'PNGf' },
    { "mov", 'MooV' }, { "txt", 'TEXT' }, { "liff", 'Liff' }, { "lif", 'Liff' }, { "pic", 'BIRD' } };

// Folds ASCII letters alone, independent of the locale; other bytes pass unchanged.
std::string Folded(std::string_view extension)
{
    std::string folded(extension);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return folded;
}

class Mapping {
public:
    Mapping() { Reset(); }

    bool Add(std::string_view extension, OSType type)
    {
        if (extension.empty() || !type)
            return false;
        std::lock_guard lock(mMutex);
        // emplace leaves an existing entry alone and reports false, so a later registration cannot
        // displace a seed or an earlier one.
        return mTypes.emplace(Folded(extension), type).second;
    }

    OSType Find(std::string_view extension) const
    {
        if (extension.empty())
            return 0;
        std::lock_guard lock(mMutex);
        auto found = mTypes.find(Folded(extension));
        return found == mTypes.end() ? 0 : found->second;
    }

    void Reset()
    {
        // Clearing and refilling under one lock keeps other threads from seeing a half-filled
        // table. The seeds go in unfolded, so their extensions must be written in lower case.
        std::lock_guard lock(mMutex);
        mTypes.clear();
        for (const Seed& seed : kCommonTypes)
            mTypes.emplace(seed.extension, seed.type);
    }

private:
    mutable std::mutex mMutex;
    std::unordered_map<std::string, OSType> mTypes;
};

Mapping& TheMapping()
{
    // Built on first use, so code running during static initialisation can already register
    // extensions.
    static Mapping mapping;
    return mapping;
}

} // namespace

bool MapExtensionToFileType(std::string_view extension, OSType type)
{
    return TheMapping().Add(extension, type);
}

OSType FileTypeForExtension(std::string_view extension)
{
    return TheMapping().Find(extension);
}

// The result points into the given name and is valid only as long as that text. "a.tar.gz" gives
// "gz"; "name." gives an empty extension.
std::string_view FileNameExtension(std::string_view name)
{
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return name.substr(dot + 1);
}

OSType FileTypeOfItem(OSType stored, std::string_view name)
{
    return stored ? stored : FileTypeForExtension(FileNameExtension(name));
}

void ResetFileTypeMapping()
{
    TheMapping().Reset();
}

} // namespace toolbox
