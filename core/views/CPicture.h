#pragma once

#include "toolbox/quickdraw/Pictures.h"
#include "views/CPanorama.h"

// A pane that shows a QuickDraw picture at its natural size from the frame's top-left. Only what showing a
// picture needs so far.
class CPicture : public CPanorama {
public:
    CPicture(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl);
    // Disposes of the picture.
    ~CPicture() override;

    // The pane owns picture from now on; the picture it held before is disposed of.
    virtual void SetMacPicture(PicHandle picture);
    PicHandle GetMacPicture() const { return macPicture; }

    void Draw(const Rect* area) override;

protected:
    PicHandle macPicture;
};
