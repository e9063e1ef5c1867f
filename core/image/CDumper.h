#pragma once

#include "views/CDocument.h"

class CGWorld;
class CLayer;

// A debugging aid: a document without a file whose only window shows a picture of an image, titled with a
// caption. It stays until the user closes the window. When the window cannot be made the dumper simply has none.
class CDumper : public CDocument {
public:
    enum : short { kWindowID = 128 };

    CDumper(const CGWorld* image, const char* title);
    // Fails -108 when the layer has no image.
    CDumper(const CLayer* layer, const char* title);
    // Hides the window and takes it out of the application's window list.
    ~CDumper() override;

    void NewFile() override { }
    void OpenFile(const MFileSpec&) override { }

private:
    void MakeWindow(const CGWorld* image, const char* title);
    void BuildWindow(const CGWorld* image, const char* title);
};
