#pragma once

// The undoable change of a document's image size.

#include "foundation/CTask.h"

class CBenchMainDocument;

class CImageSizeTask : public CTask {
public:
    // The old size is the document's current one; the document owns the task.
    CImageSizeTask(short nameIndex, CBenchMainDocument* document);

    void SetDimensions(short width, short height, short mode);
    void Do() override;
    void Undo() override;
    void Redo() override;

private:
    SInt16 newWidth;
    SInt16 oldWidth;
    SInt16 newHeight;
    SInt16 oldHeight;
    SInt16 sizeMode;
    CBenchMainDocument* itsDocument;
};
