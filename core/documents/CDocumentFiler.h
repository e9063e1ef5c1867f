#pragma once

// What documents ask of the file filters above them: saving, the Save dialogs, reading a document's own file
// again, opening dropped files into a document, and naming file types. The file filter manager is the one
// filer; it installs itself for as long as it exists. Without one, documents can neither save nor revert.

#include "foundation/MFileSpec.h"

// What the application and a document broadcast when an image document is made or takes a new name.
enum : long { kDocumentMade = 'Doc!', kDocumentNamed = 'namd' };

class CBenchMainDocument;
class CBetterDocument;
class CFile;

class CDocumentFiler {
public:
    // The type of a document without an image data file of its own, and the type saving falls back to.
    static constexpr unsigned long kNativeFileType = 'Liff';

    CDocumentFiler();
    virtual ~CDocumentFiler();
    CDocumentFiler(const CDocumentFiler&) = delete;
    CDocumentFiler& operator=(const CDocumentFiler&) = delete;

    // The filer in place, or null.
    static CDocumentFiler* Installed();

    virtual bool DoSave(CBenchMainDocument* document, const MFileSpec& spec) = 0;
    virtual bool DoSaveAs(CBenchMainDocument* document, const MFileSpec& spec) = 0;
    // The Save dialog for an image document: true with the chosen file in spec.
    virtual bool DoSaveDialog(MFileSpec& spec, CBenchMainDocument* document) = 0;
    // The Save dialog for any document.
    virtual bool DoSaveDialog(MFileSpec& spec, CBetterDocument* document) = 0;
    virtual bool DoSaveAsMultipleDialog(CBenchMainDocument* document) = 0;
    virtual void DoSaveAsMultiple(CBenchMainDocument* document) = 0;
    // A dropped file's images become new layers of the document.
    virtual void DoOpen(const MFileSpec& spec, unsigned long type, int count, int position, unsigned char inBackground,
        CBenchMainDocument* document)
        = 0;
    virtual bool CanWeSaveThisType(unsigned long type) = 0;
    // The type of the file when it is an image data file; false (type unchanged) for any other file or none.
    virtual bool GetTypeOfFile(CFile* file, unsigned long* type) = 0;
    // Reads the document's own file into it again; failures pass on, and a file it had to open is closed again.
    virtual void ReadDocumentFile(CBenchMainDocument* document) = 0;
    // The description shown for files of the type, e.g. "TIFF file".
    virtual void DescribeFileType(unsigned long type, unsigned char* description) = 0;
};
