/*
 * Keeps one list of palette files for all handlers and turns it into menu items, menu choices into
 * files, and files into colour tables. A constructor scans only while the shared list is absent,
 * and the last counted handler to go deletes it. MakePEMenu notes how many items came before the
 * files, and GetPEFile subtracts that number, so the menu must be made first. The custom table
 * belongs to a single handler and takes no part in the list.
 */
#include "image/CPalEditHandler.h"

#include "foundation/CArray.h"
#include "foundation/CBetterString.h"
#include "foundation/CPtrArray.h"
#include "foundation/CSimpleFolderScanner.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "image/ColourTableFiles.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/Aliases.h"
#include "toolbox/storage/Folders.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/CApplication.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>

CArray* gPEFileArray = nullptr;
UInt16 gPEUseCount = 0;

namespace {

constexpr short kPaletteFolderStrings = 164;
constexpr short kPaletteArrayBlockSize = 3;
// Where the application keeps its folders, inside the user's Application Support folder.
constexpr const char* kApplicationFolderName = "Quorvex";

// Answers 0 for a match and 1 for anything else, so it serves a search by equality but gives no
// order to sort by.
long PESeedCompareFunc(const void* key, const void* item)
{
    return *static_cast<const SInt16*>(key) == static_cast<const peFileRec*>(item)->seed ? 0 : 1;
}

void ToPascal(const CBetterString& text, Str255 out)
{
    // A Str255 is a length byte and at most 255 characters, so longer text is cut: 300 bytes are
    // stored as the first 255.
    const size_t length = std::min<size_t>(text.View().size(), 255);
    out[0] = UInt8(length);
    std::memcpy(out + 1, text.View().data(), length);
}

// Disposes of the scanner's list and the file specs in it.
void DisposeSpecList(CPtrArray<FSSpec>* list)
{
    if (!list)
        return;
    list->DisposeItems();
    delete list;
}

} // namespace

CPalEditHandler::CPalEditHandler()
    : files(gPEFileArray)
    , baseItemCount(0)
    , fileCount(0)
    , customTable(nullptr)
{
    if (!files) {
        files = new (std::nothrow) CArray(long(sizeof(peFileRec)), kPaletteArrayBlockSize);
        FailIfNull(files);
        gPEFileArray = files;
        // The global already points to the list here, so a failed scan must delete it and clear
        // the global; the next handler then scans afresh. The use count has not been raised yet,
        // and the destructor does not run for a half-built handler.
        try {
            for (short index : { short(1), short(2) }) {
                Str255 name;
                GetIndString(name, kPaletteFolderStrings, index);
                ScanPEFolder(name);
            }
        } catch (...) {
            delete files;
            gPEFileArray = nullptr;
            throw;
        }
    }
    // A handler that found the list ready has scanned nothing itself, so its count comes from the
    // list.
    fileCount = SInt16(files->GetNumItems());
    ++gPEUseCount;
}

CPalEditHandler::~CPalEditHandler()
{
    if (customTable)
        DisposeCTable(customTable);
    // The count is unsigned, so it is tested before the decrement; 0 would otherwise wrap to
    // 65535.
    if (gPEUseCount > 0 && --gPEUseCount == 0) {
        delete gPEFileArray;
        gPEFileArray = nullptr;
    }
}

bool CPalEditHandler::GetSubFolder(const CBetterString& name, FSSpec* folder)
{
    // No user is logged in yet, so the user's folder is the application's folder.
    FSRef support;
    // An empty name is refused because the path built below would then lead to the application's
    // own folder.
    if (name.View().empty() || FSFindFolder(kUserDomain, kApplicationSupportFolderType, kDontCreateFolder, &support))
        return false;
    std::string supportPath;
    if (!toolbox::PathOfFSRef(&support, &supportPath))
        return false;
    const std::string path = supportPath + "/" + kApplicationFolderName + "/" + std::string(name.View());
    FSRef ref;
    Boolean isFolder = false;
    Boolean wasAliased = false;
    // Aliases are resolved through their whole chain before the folder test, so an alias to a
    // folder is accepted and an alias to a file is not.
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr
        || FSResolveAliasFile(&ref, true, &isFolder, &wasAliased) != noErr || !isFolder)
        return false;
    return FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, folder, nullptr) == noErr;
}

void CPalEditHandler::ScanPEFolder(ConstStr255Param folderName)
{
    CheckFiles();
    if (gWatchCursor)
        SetCursor(*gWatchCursor);
    FSSpec folder;
    if (!GetSubFolder(CBetterString(folderName), &folder))
        return;
    CSimpleFolderScanner scanner(&folder);
    for (OSType type : kColourTableFileTypes)
        scanner.AddType(type);
    CPtrArray<FSSpec>* found = scanner.ScanFolder(nullptr);
    try {
        for (long index = 1; index <= found->GetNumItems(); ++index) {
            // The seeds run on from the files of the folders scanned before, so that every file has its own.
            const long seed = kFirstPaletteSeed + files->GetNumItems();
            // A seed has to fit 16 signed bits. Counting from 24001 up to 32767 leaves room for
            // 8767 files, and those beyond are not listed.
            if (seed > std::numeric_limits<SInt16>::max())
                break;
            peFileRec record { *found->NthItem(index), SInt16(seed), 0 };
            files->Add(&record);
            ++fileCount;
        }
    } catch (...) {
        DisposeSpecList(found);
        throw;
    }
    DisposeSpecList(found);
}

void CPalEditHandler::CheckFiles() const
{
    FailIfNull(files);
}

void CPalEditHandler::MakePEMenu(MenuRef menu)
{
    FailIfNull(menu);
    CheckFiles();
    // With 4 items already in the menu, the first file becomes item 5, and GetPEFile turns item 5
    // back into 5 - 4 = 1.
    baseItemCount = SInt16(CountMenuItems(menu));
    const long count = files->GetNumItems();
    if (count == 0) {
        DeleteMenuItem(menu, baseItemCount);
        return;
    }
    static const UInt8 kPlaceholder[] = { 1, 'x' };
    for (long index = 1; index <= count; ++index) {
        peFileRec record;
        files->GetArrayItem(&record, index);
        Str255 name;
        ToPascal(MFileSpec(record.spec).GetFileNameNoExt(), name);
        // AppendMenu treats characters such as ; and ( as formatting, so the item is added under a
        // placeholder and gets its real name from SetMenuItemText, which takes the text as it is.
        AppendMenu(menu, kPlaceholder);
        SetMenuItemText(menu, short(CountMenuItems(menu)), name);
    }
}

void CPalEditHandler::GetPEFile(FSSpec* file, short menuItem, short* seed) const
{
    CheckFiles();
    const long index = long(menuItem) - baseItemCount;
    if (index < 1 || index > files->GetNumItems())
        Failure(paramErr, 0);
    peFileRec record;
    files->GetArrayItem(&record, index);
    *file = record.spec;
    *seed = record.seed;
}

CTabHandle CPalEditHandler::GetPECTableFromFile(const FSSpec* file, short seed)
{
    FInfo info;
    FailIfOSErr(FSpGetFInfo(file, &info));
    if (!IsColourTableFileType(info.fdType))
        return nullptr;
    FSRef ref;
    FailIfOSErr(FSpMakeFSRef(file, &ref));
    // Types with a clut ID are read from a resource. That route takes no seed, and its error code
    // is dropped, so the caller learns of a failure only through the returned table.
    if (ColourTableClutID(info.fdType) != 0) {
        OSErr ignored = noErr;
        return ReadColourTableResource(ref, info.fdType, &ignored);
    }
    return ReadColourTableData(ref, info.fdType, seed, false);
}

short CPalEditHandler::FindSeed(short seed) const
{
    CheckFiles();
    const long position = files->Search(&seed, PESeedCompareFunc);
    return position > 0 ? short(position) : 0;
}

CTabHandle CPalEditHandler::GetCustomCTable() const
{
    if (!customTable)
        return nullptr;
    // HandToHand overwrites the variable it is given with the handle of the copy, so it works on a
    // local and customTable keeps its value.
    Handle copy = reinterpret_cast<Handle>(customTable);
    if (HandToHand(&copy) != noErr)
        return nullptr;
    return reinterpret_cast<CTabHandle>(copy);
}

void CPalEditHandler::SetCustomCTable(CTabHandle table)
{
    // Setting the table already held must not dispose of it, since the same handle is stored again
    // below.
    if (customTable && customTable != table)
        DisposeCTable(customTable);
    customTable = table;
}
