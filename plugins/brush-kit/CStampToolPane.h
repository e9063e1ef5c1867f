#pragma once

// The rubber stamp's pane of the paint palette ('STMP'): the user's list of stamps (stored pictures with names),
// the current one shown with its name and number, stepped through with 'stp-' and 'stp+'; stamps are made from
// the image's selection or the clipboard's picture, kept in a preference file of their own from one run to the
// next, and dropped into the current layer where the user lets go of the stamp's outline.

#include "StampRecord.h"

#include "toolbox/quickdraw/Pictures.h"

#include "views/CPane.h"

#include <vector>

class CPaintToolsModule;

class CStampToolPane : public CPane {
public:
    enum : long { kEditCommand = 'stmp', kPreviousStamp = 'stp-', kNextStamp = 'stp+' };
    enum : short {
        kPrefID = 128,
        kPrefFileNames = 2601,
        kEditButtonTitle = 3,
        kArrowControl = 2604,
        kListDialogOffset = 6
    };
    static constexpr ResType kPrefType = 'STMP';

    // A null module restores and saves nothing (tests).
    CStampToolPane(CView* enclosure, CPaintToolsModule* module, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing = sizFIXEDSTICKY, SizingOption vSizing = sizFIXEDSTICKY);
    ~CStampToolPane() override;
    CStampToolPane(const CStampToolPane&) = delete;
    CStampToolPane& operator=(const CStampToolPane&) = delete;

    virtual short GetNumStamps() const;
    // Drags the current stamp's outline from where (image coordinates) and draws its picture where it is let go.
    virtual void ApplyStamp(Point where);
    virtual void SaveToPrefs();
    // The pixels of the current stamp's picture that are not white at 8-bit precision, in the picture's own
    // coordinates (its frame at 0, 0); the region is left alone without a current stamp or picture.
    virtual void GetStampRgn(RgnHandle region);
    // Limited to 1 .. the number of stamps.
    virtual void SetStamp(short n);
    // Appends "New Stamp" with the clipboard's picture, or the selection's; raises -108 without memory.
    virtual void AddNewStamp(Boolean fromClipboard);
    // Stamps outside 1 .. the number of stamps are left alone; the current number is not changed.
    virtual void RemoveStamp(short n);
    virtual PicHandle GetStampPic();
    virtual void RestoreFromPrefs();
    // The stamp list dialog; true when accepted.
    virtual bool StampPickerDialog(short dialogID, bool canAddFromSelection);
    // Moves stamp from to the place to (both 1-based), as the stamp list's drag does.
    virtual void MoveStamp(short from, short to);

    void DoCommand(long command) override;
    void Draw(const Rect* area) override;

    short GetCurrentStamp() const { return itsCurrent; }
    PicHandle GetPicture(short n) const;
    void GetName(short n, Str31 name) const;
    void SetName(short n, ConstStr255Param name);
    // The list as the preference record holds it.
    std::string EncodeList() const;
    // Takes the stamps of a stored record; a bad part of it is written to the session log.
    void DecodeList(const void* bytes, size_t length);

    // The picture centred in box, scaled down to fit (and inset by a pixel) when it is larger.
    static void DrawFitted(PicHandle picture, const Rect& box);
    // The region of a picture's pixels that are not white at 8-bit precision, its frame moved to 0, 0.
    static void PictureRegion(PicHandle picture, RgnHandle region);

private:
    struct Stamp {
        PicHandle picture = nullptr;
        Str31 name {};
    };
    void LimitCurrent();
    Rect NameBox() const;
    void DisposeStamps();

    CPaintToolsModule* itsModule;
    short itsCurrent = 0;
    std::vector<Stamp> itsStamps;
};
