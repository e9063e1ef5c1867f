#pragma once

// The Get Info window of one image document: its name, kind, size, memory, layer count, place on disk and dates,
// and its free-form description, which goes back to the document when the window closes (without marking the
// document changed). The document opens it and remembers it, so that a second Get Info shows the same window.

#include "foundation/CBetterString.h"
#include "views/CDirector.h"

class CBenchMainDocument;
class CGetInfoPane;
class CLayer;
class MFileSpec;

class CGetInfo : public CDirector {
public:
    enum : short { kWindowID = 129, kStrings = 140, kTitleSuffix = 1 };

    explicit CGetInfo(CBenchMainDocument* document);
    ~CGetInfo() override;

    virtual void MakeGetInfoWindow();
    // The document's file type, 0 while it has no file.
    virtual unsigned long GetFileType();
    virtual CLayer* GetMainLayer();
    virtual void GetImageName(CBetterString& name);
    // Copies where the document's file lies, when it has one; leaves the record given alone otherwise.
    virtual void GetImageFilespec(MFileSpec& spec);
    // No compression information: the value becomes 100 and the answer is false.
    virtual Boolean GetCompressInfo(short* compression);
    virtual void GetDescription(char* buffer, long* length);
    virtual void SetDescription(char* text, long length);

    // Closing its own window hands the description back and leaves the document's memory.
    void CloseWind(CWindow* window) override;

    CBenchMainDocument* GetDocument() const { return itsDocument; }
    CGetInfoPane* GetPane() const { return itsPane; }
    // The document goes first: the director must not reach it any more.
    void ForgetDocument() { itsDocument = nullptr; }

private:
    CBenchMainDocument* itsDocument;
    CGetInfoPane* itsPane = nullptr;
};
