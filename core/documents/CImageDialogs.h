#pragma once

// The dialogs of the Image menu that an image document runs on itself: the image depth, contrast, colour balance
// and image size dialogs. They belong to image processing, which lies above the documents and installs them when
// the library loads; before that the commands do nothing.

class CBenchMainDocument;
struct ResizeInfo;

class CImageDialogs {
public:
    virtual ~CImageDialogs() = default;

    static CImageDialogs* Installed();
    static void Install(CImageDialogs* dialogs);

    // Each runs its dialog for the document, changeably and modally, until the user ends it.
    virtual void RunImageDepthDialog(CBenchMainDocument* document) = 0;
    virtual void RunContrastDialog(CBenchMainDocument* document) = 0;
    virtual void RunColourBalanceDialog(CBenchMainDocument* document) = 0;
    // Asks for a new size of the image, seeded with size; true with the confirmed size, false when cancelled.
    virtual bool AskImageSize(short dialogID, ResizeInfo* size) = 0;
};
