#pragma once

// The movie filter's options dialog: the compressor, the depth and quality of the frames, durations from the time
// stamps with their speed factor or a fixed frame duration, and the text track. It edits a copy of the stored
// record, which OK stores.

#include "MoviePrefs.h"

#include "files/CSaveFilterOptionsDirector.h"

class CBetterPopupPane;

class COptionsDlgDirector : public CSaveFilterOptionsDirector {
public:
    enum : short {
        kCompressorItem = 3,
        kDepthItem = 4,
        kQualityItem = 5,
        kFromStampsItem = 6,
        kFactorItem = 7,
        kFixedItem = 8,
        kDurationItem = 9,
        kTextTrackItem = 15
    };
    enum : long { kOKCommand = 100 };

    COptionsDlgDirector(short dialogID, CDirectorOwner* owner);
    ~COptionsDlgDirector() override;

    void DoCommand(long command) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    // Enables the depths the selected compressor takes and selects the deepest of them.
    void UpdateDepthPopup();

    // The record being edited; null without one.
    tQTMFilter_PrefsHdl Prefs() const { return mPrefs; }

    // The QuickTime depth of a depth entry, and the entry of a depth (0 for none).
    static short DepthOfEntry(short entry);
    static short EntryOfDepth(short depth);
    static CodecQ QualityOfEntry(short entry);
    static short EntryOfQuality(CodecQ quality);

private:
    CBetterPopupPane* Popup(short item);
    void FillCompressors();
    void ShowRecord();
    void ShowDurationChoice(bool fromStamps);
    double FieldNumber(short item);

    CodecNameSpecListPtr mCompressors = nullptr;
    tQTMFilter_PrefsHdl mPrefs = nullptr;
};
