#pragma once

// The volume slicer's dialog on a document of its own holding a grey stack, set to make 400 slices across its
// middle into a new document.

#include <memory>

class CPlugIn;

class ReSliceSession {
public:
    ReSliceSession(CPlugIn& record, short base, short width, short height, int planes);
    ~ReSliceSession();
    // OK, as the dialog runs it.
    void Run();

private:
    struct Parts;
    std::unique_ptr<Parts> parts;
};
