#pragma once

#include "toolbox/quickdraw/Pictures.h"
#include "views/CPanorama.h"

// A panorama that shows one QuickDraw picture: at its own size, scrollable, with the bounds the picture's frame
// moved to (0, 0); or stretched to the frame (scaled), which also turns auto-refresh on.
class CPicture : public CPanorama {
public:
    CPicture();
    CPicture(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing = sizFIXEDSTICKY, SizingOption vSizing = sizFIXEDSTICKY);
    // Releases an owned picture: a resource is made purgeable again, any other picture is killed.
    ~CPicture() override;

    // Initialises only the panorama part.
    void IPicture(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);
    // The panorama's part, then the 'PICT' id (bytes 38-39, 0 for none) and scaled (40-41).
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;

    // Takes the picture (a resource one only when it is not purgeable); an owned picture held before is
    // released. The bounds become the picture's frame at (0, 0), or empty without a picture.
    virtual void SetMacPicture(PicHandle picture);
    // Shows 'PICT' id; fails with the Resource Manager's error (-192 when it reports none) when it is missing.
    virtual void UsePICT(short resourceID);
    virtual PicHandle GetMacPicture() const;
    // Scaled: the bounds are the frame. Not scaled (a picture must be installed): the picture's frame at (0, 0).
    virtual void SetScaled(Boolean scale);
    virtual Boolean GetScaled() const;
    // The pane takes the size of its bounds.
    virtual void FrameToBounds();

    Boolean IsFromResource() const { return fromResource; }
    Boolean OwnsPicture() const { return ownsPicture; }

    void Draw(const Rect* area) override;
    void ResizeFrame(const Rect* delta) override;
    // Flags and the 'PICT' id (0 when the picture is not such a resource, and then the picture's bytes), then the
    // panorama's data.
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

protected:
    // The picture's frame moved to (0, 0); empty without a picture.
    void PictureBounds(LongRect* pictureBounds) const;
    void ReleasePicture();

    PicHandle macPicture;
    Boolean scaled;
    Boolean fromResource;
    Boolean ownsPicture;
};

TCL_DECLARE_CLASS_INFO(CPicture)
