#pragma once

#include "views/CAppleEventObject.h"

class CDocument;
class CFile;
struct FSSpec;

// A document's file as scripts see it: an element made for the event that names it and deleted when that event
// ends. Its name is the file's name, and setting the name renames the document and its file.
class CFileElement : public CAppleEventObject {
public:
    CFileElement(CFile* file, CDocument* document);

    // The properties 'pnam' (as 'itxt') and 'pspd' (as 'bool') are property objects of this element; anything
    // else as the base resolves it.
    void AccessObject(DescType desiredClass, DescType keyForm, const AEDesc* keyData, AEDesc* value) override;
    // The same file, whatever element object stands for it.
    Boolean EqualObject(CAppleEventObject* other) override;
    // 'pspd' (stationery) is always false; other properties as the base answers them.
    void DoPropertyGetDataEvent(DescType property, DescType type, AEDesc* result) override;
    // 'pnam' renames the document; a name that is no plain file name fails -50. Other properties fail -1708.
    void DoPropertySetDataEvent(DescType property, const AEDesc* data) override;
    DescType GetDefaultType() override;
    DescType GetClassID() override;
    // The document; null without one.
    CAppleEventObject* GetContainer() override;
    void GetElementName(Str255 name) override;

    // A hook for subclasses before the file is used; does nothing here.
    virtual void Preflight(FSSpec* spec);

    CFile* GetFile() const { return file; }

private:
    CDocument* document;
    CFile* file;
};
