#pragma once

// The image-size dialog made directly from its dialog resource: the width and height of a new image or of a
// document's new size, typed in pixels or as a percentage of the size the dialog was opened with, or taken from
// the pop-up of standard sizes, the live video frame or the clipboard picture; in the resize form a radio pair
// says whether the layers are scaled or keep their scale.

#include "imageops/ResizeDialog.h"
#include "toolbox/ui/Dialogs.h"

class CResizeDialog {
public:
    enum : short {
        kOKItem = 1,
        kCancelItem = 2,
        kFrameItem = 3,
        kWidthItem = 4,
        kHeightItem = 6,
        kScaleItem = 9,
        kKeepScaleItem = 10,
        kSizePopupItem = 11,
        kUpperLineItem = 12,
        kLowerLineItem = 13,
        kPixelsItem = 14,
        kPercentItem = 15,
        kPercentageItem = 16
    };
    // Pop-up entries: the standard sizes, a divider, the live video frame; later entries the clipboard picture.
    enum : short { kLastStandardEntry = 7, kDividerEntry = 8, kVideoEntry = 9 };
    enum : short { kStandardSizes = 128, kNewImageTexts = 128, kNewImageOKText = 10, kNewImageTitle = 11 };

    // The dialog is made hidden; IsMade is false when its resource is missing.
    CResizeDialog(short dialogID, const ResizeInfo& info, bool newImage);
    ~CResizeDialog();
    CResizeDialog(const CResizeDialog&) = delete;
    CResizeDialog& operator=(const CResizeDialog&) = delete;

    bool IsMade() const { return dialog != nullptr; }
    DialogRef GetDialog() const { return dialog; }
    // Placed where it was last closed, the application told a dialog is up, and shown.
    void Show();
    // Answers an item the user hit; true once the dialog is done, Accepted then telling how.
    bool ItemHit(short item);
    bool Accepted() const { return accepted; }
    // The size and option accepted.
    const ResizeInfo& GetResult() const { return result; }

    // The width and height the fields hold.
    long FieldValue(short item) const;

private:
    void SetUp(const ResizeInfo& info);
    void SetUpVideoEntry();
    // The pop-up entry whose size is the starting size, 0 for none.
    short EntryOfStartingSize() const;
    void ShowStartingEntry();
    void ChoosePixels(bool pixels);
    void ShowPercentage();
    void SizeFromPercentage();
    void SizeFromPopup();
    void ShowSize(short width, short height);
    void SetOption(bool keepScale);
    bool Accept();
    // The field's size, or -1 when it lies outside 1 to the largest image side and the field has been set to the
    // nearer end.
    long BoundedField(short item);
    void SetFieldEnabled(short item, bool enabled);

    DialogRef dialog = nullptr;
    short dialogID;
    bool shown = false;
    bool accepted = false;
    Rect startSize {};
    Rect videoFrame {};
    short lastEntry = 0;
    ResizeInfo result {};
};
