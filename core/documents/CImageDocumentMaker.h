#pragma once

// What the image windows, and the layers above them, ask of the application: a new image document made the way
// the user's New command makes it. The system's application is one; a plain framework application (tools and
// tests) is not, and callers then make their document themselves or give up.

class CBenchMainDocument;

class CImageDocumentMaker {
public:
    virtual ~CImageDocumentMaker() = default;

    // The running application as one, or null.
    static CImageDocumentMaker* OfApplication();

    // A new empty image document, its window shown unless hidden; GetLastDocAdded then answers it.
    virtual void CreateDocumentHidden(unsigned char hidden) = 0;
    // The image document most recently made or opened, while it exists.
    virtual CBenchMainDocument* GetLastDocAdded() const = 0;
};
