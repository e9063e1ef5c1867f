/*
 * Answers the file-filter questions from one Kind record, so a derived filter supplies only that
 * record and the making of its data files. The constructor loads both names from the names list,
 * which requires gRB to be set already, and fills the file type. The saves flag alone decides
 * whether saving is offered.
 */
#include "CPictureFileFilter.h"

#include "PictFormatGlobals.h"

#include "documents/CBenchMainDocument.h"

#include <utility>

CPictureFileFilter::CPictureFileFilter(Kind kind)
    : mKind(std::move(kind))
{
    CBetterString name;
    name.LoadIndString(short(gRB + kPictNamesList), mKind.nameItem);
    mName = name;
    CBetterString typeName;
    typeName.LoadIndString(short(gRB + kPictNamesList), mKind.typeNameItem);
    mFileType.SetName(typeName);
    for (OSType type : mKind.osTypes)
        mFileType.AddOSType(type);
    for (const char* extension : mKind.typeExtensions)
        mFileType.AddExtension(CBetterString(extension));
}

bool CPictureFileFilter::CanLoad()
{
    return true;
}

bool CPictureFileFilter::CanSave()
{
    return mKind.saves;
}

bool CPictureFileFilter::CanDefer()
{
    return false;
}

bool CPictureFileFilter::HasSaveOptions()
{
    return false;
}

bool CPictureFileFilter::CanOpen(unsigned long type, const FSRef& ref)
{
    // Either sign is enough, so a file with a foreign type code still opens by its name extension.
    return type == mKind.fileType || DoesSupportExtension(GetFileExtensionFromRef(ref));
}

bool CPictureFileFilter::CanWriteDocument(CBetterDocument* document)
{
    // The cast also yields null for a null document, which is therefore refused.
    return mKind.saves && dynamic_cast<CBenchMainDocument*>(document) != nullptr;
}

bool CPictureFileFilter::CanWriteImageDocuments()
{
    return mKind.saves;
}

OSType CPictureFileFilter::GetSavedFileType(CFileType*)
{
    return mKind.fileType;
}

std::vector<CBetterString> CPictureFileFilter::GetFileExtensions() const
{
    std::vector<CBetterString> extensions;
    for (const char* extension : mKind.extensions)
        extensions.emplace_back(extension);
    return extensions;
}
