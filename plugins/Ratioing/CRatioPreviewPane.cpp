/*
 * Keeps the image last handed to SetImage and paints it whenever the pane is drawn; without an
 * image, drawing leaves the pane alone.
 */
#include "CRatioPreviewPane.h"

#include "image/CGWLocker.h"
#include "image/CGWorld.h"

TCL_DEFINE_CLASS_INFO(CRatioPreviewPane)

CRatioPreviewPane::CRatioPreviewPane() = default;

CRatioPreviewPane::CRatioPreviewPane(
    CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY)
{
}

CRatioPreviewPane::~CRatioPreviewPane() = default;

void CRatioPreviewPane::SetImage(CGWorld* newImage)
{
    image.reset(newImage);
}

void CRatioPreviewPane::Draw(const Rect*)
{
    if (!image)
        return;
    // Rect fields run top, left, bottom, right, so the height comes before the width.
    Rect r { 0, 0, short(height), short(width) };
    InsetRect(&r, 1, 1);
    CGWLocker locker(*image, false);
    image->CopyToCurrent(&r, &r, srcCopy, nullptr);
}

void CRatioPreviewPane::DisplayRatio(CLayer*, CLayer*) { }
