#pragma once

// The File Manager's work on items named by POSIX path: what the FSRef and FSSpec calls share. An item
// carries its AppleDouble companion along wherever it goes.

#include "toolbox/storage/Files.h"

#include <string>
#include <sys/stat.h>
#include <vector>

namespace toolbox {

class FileItems {
public:
    // References and file specs.
    static OSErr PathOf(const FSRef* ref, std::string* path);
    static OSErr ExistingPathOf(const FSRef* ref, std::string* path);
    static void MakeRef(const std::string& path, FSRef* ref);
    static void MakeSpec(const std::string& path, FSSpec* spec);
    // The item an FSSpec's parts name: fnfErr (with the path it would have) when it does not exist.
    static OSErr ResolveSpec(FSVolumeRefNum vRefNum, SInt32 dirID, ConstStr255Param name, std::string* path);
    static OSErr PathOfSpec(const FSSpec* spec, std::string* path);

    // Names: checked and converted to UTF-8.
    static OSErr NameFromUnicode(UniCharCount length, const UniChar* name, std::string* utf8);
    static OSErr NameFromMacRoman(ConstStr255Param name, std::string* utf8);
    static void MakeUnicodeName(const std::string& utf8, HFSUniStr255* name);

    // Items.
    static OSErr Stat(const std::string& path, struct stat* info);
    static OSErr CheckFolder(const std::string& path);
    static OSErr List(const std::string& folder, std::vector<std::string>* names);
    static OSErr GetCatalogInfo(const std::string& path, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* info);
    static OSErr SetCatalogInfo(const std::string& path, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo& info);
    static OSErr SetTypeAndCreator(const std::string& path, OSType fileType, OSType creator);
    // A new file has fileMode (less the umask) from the moment it exists.
    static OSErr Create(const std::string& path, bool folder, mode_t fileMode = 0666);
    static OSErr Delete(const std::string& path);
    // Deletes even while forks are open: they keep the data until they are closed.
    static OSErr Remove(const std::string& path);
    static OSErr Move(const std::string& from, const std::string& to);
    // Exchanges two files' data and companions (see FileExchange): the second's readers see old or new throughout.
    static OSErr Exchange(const std::string& first, const std::string& second);
    // Whether Exchange uses the file system's atomic exchange; off, it works as where there is none (for tests).
    static void SetAtomicExchange(bool available);
    // Replaces a file as a whole (see FileReplacement) with a new one of that type and creator.
    static OSErr Replace(const std::string& path, const void* bytes, size_t count, OSType fileType, OSType creator);

private:
    static std::string SpecName(const std::string& path);
    static bool FindShortenedName(const std::string& folder, const std::string& macRoman, std::string* path);
};

} // namespace toolbox
