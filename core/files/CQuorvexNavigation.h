#pragma once

// The Open dialog of the file-filter manager: its format popup lists "All Readable Documents" and the loadable
// formats, only files that the chosen format's filter opens are shown, and a selected file's first picture
// resource is its preview.

#include "files/CNavigation.h"
#include "toolbox/quickdraw/Pictures.h"

class CQuorvexNavigation : public CNavigation {
public:
    CQuorvexNavigation();
    ~CQuorvexNavigation() override;

    void DoNavEvent(long message, NavCBRec* record) override;
    bool DoNavPreview(NavCBRec* record) override;
    void DoNavCustomPopUpSelection(NavMenuItemSpec* item, NavCBRec* record) override;
    bool ShouldDisplayObject(FSSpec* spec, unsigned long type, unsigned char isFolder) override;
    bool ShouldDisplayObject(FSRef* ref, unsigned long type, unsigned char isFolder) override;

    PicHandle GetPreviewPicture() const { return mPreview; }
    // -1: all readable documents; otherwise the position among the manager's open filters.
    long GetFilterIndex() const { return mFilterIndex; }

private:
    // The selected file's first 'PICT' resource becomes the preview (none when it has none).
    void TakePreview(NavCBRec* record);

    FSSpec mSelected;
    PicHandle mPreview;
    long mFilterIndex;
};
