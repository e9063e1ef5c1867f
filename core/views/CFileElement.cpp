/*
 * Lets scripts read and change a document's file through Apple events. A property request becomes
 * a token for a CProperty that refers back to this element, and later get and set events arrive
 * here with the property's code. Reads go to the file or the base class, while a new name goes
 * through the document.
 */
#include "views/CFileElement.h"

#include "foundation/CFile.h"
#include "foundation/Failure.h"
#include "toolbox/base/MacErrors.h"
#include "views/CDocument.h"
#include "views/CProperty.h"

namespace {

constexpr DescType pIsStationeryPad = FOUR_CHAR_CODE("pspd");

} // namespace

CFileElement::CFileElement(CFile* file, CDocument* document)
    : CAppleEventObject(true)
    , document(document)
    , file(file)
{
}

void CFileElement::AccessObject(DescType desiredClass, DescType keyForm, const AEDesc* keyData, AEDesc* value)
{
    // keyData may be null, so it is tested before its type is read.
    if (desiredClass == cProperty && keyData && keyData->descriptorType == typeType) {
        DescType property = GetProperty(keyData);
        if (property == pName || property == pIsStationeryPad) {
            (new CProperty(this, property, property == pName ? typeIntlText : typeBoolean))->MakeToken(value);
            return;
        }
    }
    CAppleEventObject::AccessObject(desiredClass, keyForm, keyData, value);
}

Boolean CFileElement::EqualObject(CAppleEventObject* other)
{
    // An object of another class casts to null and so compares unequal.
    auto* element = dynamic_cast<CFileElement*>(other);
    return element && element->file == file;
}

void CFileElement::DoPropertyGetDataEvent(DescType property, DescType type, AEDesc* result)
{
    if (property == pIsStationeryPad)
        CreateBooleanDesc(false, result);
    else
        CAppleEventObject::DoPropertyGetDataEvent(property, type, result);
}

void CFileElement::DoPropertySetDataEvent(DescType property, const AEDesc* data)
{
    // Renaming goes through the document, so without one even the name cannot be set.
    if (property != pName || !document)
        Failure(errAEEventNotHandled, 0);
    Str255 name;
    GetDescString(data, name, 255);
    // A script renames the file, never moves it elsewhere.
    if (!CDocument::IsPlainFileName(name))
        Failure(paramErr, 0);
    document->ChangeName(name);
}

DescType CFileElement::GetDefaultType()
{
    return kObjectType;
}

DescType CFileElement::GetClassID()
{
    return cFile;
}

CAppleEventObject* CFileElement::GetContainer()
{
    return document;
}

void CFileElement::GetElementName(Str255 name)
{
    // Emptied first, so an element without a file yields an empty name.
    name[0] = 0;
    if (file)
        file->GetName().GetPStr(name);
}

void CFileElement::Preflight(FSSpec*)
{
}
