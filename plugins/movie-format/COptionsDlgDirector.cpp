/*
 * Runs the options dialog on its own copy of the preference record. The constructor fills the
 * compressor popup from the codec list, then shows the record. Popup choices and the duration
 * buttons change the copy at once, while the number fields and the text-track box are read again
 * at OK, which is when the record is stored. Popup entries count from 1 and index either the
 * tables below or the codec list, so table order and menu order must stay the same.
 */
#include "COptionsDlgDirector.h"

#include "MovieFormatGlobals.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CValidatedText.h"
#include "plugin-host/CModule.h"
#include "views/CControl.h"

#include <iterator>

namespace {

constexpr long kPopupChanged = 'POP0';
// 34, 36 and 40 are QuickTime's grey depths of 2, 4 and 8 bits, each standing just before the
// colour depth of the same size. A change here has to be made in kEntryFlags and kDeepestEntries
// too, which go by the same entry numbers.
constexpr short kDepths[] = { 1, 34, 2, 36, 4, 40, 8, 16, 24, 32 };
constexpr CodecQ kQualities[] = { 0, 256, 512, 768, 1023, 1024 };

// The depth flag that enables each depth entry.
constexpr long kEntryFlags[] = { codecInfoDepth1, codecInfoDepth2, codecInfoDepth2, codecInfoDepth4, codecInfoDepth4,
    codecInfoDepth8, codecInfoDepth8, codecInfoDepth16, codecInfoDepth24, codecInfoDepth32 };

// The deepest entry each flag offers, deepest first.
constexpr std::pair<long, short> kDeepestEntries[]
    = { { codecInfoDepth32, 10 }, { codecInfoDepth24, 9 }, { codecInfoDepth16, 8 }, { codecInfoDepth8, 7 },
          { codecInfoDepth4, 5 }, { codecInfoDepth2, 3 }, { codecInfoDepth1, 1 } };

} // namespace

// Entry 6 reads kDepths[5] and gives 40, entry 10 gives 32; 0 or 11 lies outside the table and
// gives 0.
short COptionsDlgDirector::DepthOfEntry(short entry)
{
    return entry >= 1 && entry <= short(std::size(kDepths)) ? kDepths[entry - 1] : 0;
}

short COptionsDlgDirector::EntryOfDepth(short depth)
{
    for (short n = 0; n < short(std::size(kDepths)); ++n) {
        if (kDepths[n] == depth)
            return short(n + 1);
    }
    return 0;
}

CodecQ COptionsDlgDirector::QualityOfEntry(short entry)
{
    // An entry outside 1 to 6 gives 0, which is also the quality of entry 1, so the result does
    // not tell the two apart.
    return entry >= 1 && entry <= short(std::size(kQualities)) ? kQualities[entry - 1] : 0;
}

short COptionsDlgDirector::EntryOfQuality(CodecQ quality)
{
    for (short n = 0; n < short(std::size(kQualities)); ++n) {
        if (kQualities[n] == quality)
            return short(n + 1);
    }
    return 0;
}

COptionsDlgDirector::COptionsDlgDirector(short dialogID, CDirectorOwner* owner)
    : CSaveFilterOptionsDirector(dialogID, owner, gModule ? gModule->GetPlugIn() : nullptr, gClassRegistry)
{
    // The text-track box is not among these items; DoCommand reads it at OK.
    for (short item :
        { kCompressorItem, kDepthItem, kQualityItem, kFromStampsItem, kFactorItem, kFixedItem, kDurationItem }) {
        if (CView* view = FindViewByID(item))
            DependUpon(view);
    }
    // The list has to be there before ShowRecord, which looks the record's compressor up in it.
    // Without a record the dialog keeps its own settings and OK stores nothing.
    FillCompressors();
    mPrefs = GetMoviePrefs();
    if (mPrefs)
        ShowRecord();
}

COptionsDlgDirector::~COptionsDlgDirector()
{
    if (mPrefs)
        DisposeHandle(reinterpret_cast<Handle>(mPrefs));
    DisposeCodecNameList(mCompressors);
}

CBetterPopupPane* COptionsDlgDirector::Popup(short item)
{
    return dynamic_cast<CBetterPopupPane*>(FindViewByID(item));
}

void COptionsDlgDirector::FillCompressors()
{
    CBetterPopupPane* popup = Popup(kCompressorItem);
    if (GetCodecNameList(&mCompressors, 1) != noErr || !popup)
        return;
    popup->RemoveAllItems();
    // Items go in by list order, so menu entry n is list[n - 1]; ShowRecord, UpdateDepthPopup and
    // ProviderChanged rely on that.
    for (short n = 0; n < mCompressors->count; ++n)
        popup->AppendMenuItem(mCompressors->list[n].typeName);
}

void COptionsDlgDirector::ShowRecord()
{
    tQTMFilter_PrefsRec& prefs = **mPrefs;
    short selected = 0;
    for (short n = 0; mCompressors && n < mCompressors->count; ++n) {
        if (mCompressors->list[n].codec == prefs.component && mCompressors->list[n].cType == prefs.type)
            selected = short(n + 1);
    }
    // A stored compressor that is not in the list is replaced by the first one, in the record as
    // well, so that the popup and the record agree.
    if (selected == 0 && mCompressors && mCompressors->count > 0) {
        prefs.component = mCompressors->list[0].codec;
        prefs.type = mCompressors->list[0].cType;
        selected = 1;
    }
    // UpdateDepthPopup overwrites the record's depth with the deepest one the compressor takes. A
    // stored 8 would become 32 with a 32-bit compressor, so the depth is kept here and put back
    // afterwards.
    const short depth = prefs.depth;
    if (CBetterPopupPane* popup = Popup(kCompressorItem); popup && selected)
        popup->SetSelectedItem(selected, false);
    UpdateDepthPopup();
    prefs.depth = depth;
    if (CBetterPopupPane* popup = Popup(kDepthItem); popup && EntryOfDepth(depth))
        popup->SetSelectedItem(EntryOfDepth(depth), false);
    if (CBetterPopupPane* popup = Popup(kQualityItem); popup && EntryOfQuality(prefs.quality))
        popup->SetSelectedItem(EntryOfQuality(prefs.quality), false);
    if (auto* field = dynamic_cast<CValidatedText*>(FindViewByID(kDurationItem)); field && prefs.duration != 0)
        field->SetFPValue(prefs.duration);
    if (auto* field = dynamic_cast<CValidatedText*>(FindViewByID(kFactorItem)))
        field->SetFPValue(prefs.factor);
    // A duration of 0 in the record means durations from the time stamps; 0.1 selects the fixed
    // duration.
    ShowDurationChoice(!(prefs.duration > 0));
    SetControlValue(kTextTrackItem, prefs.textTrack ? 1 : 0);
}

// The factor only matters with time stamps and the duration only without them, so one of the two
// fields is enabled at a time.
void COptionsDlgDirector::ShowDurationChoice(bool fromStamps)
{
    SetControlValue(kFromStampsItem, fromStamps ? 1 : 0);
    SetControlValue(kFixedItem, fromStamps ? 0 : 1);
    SetControlState(kFactorItem, fromStamps);
    SetControlState(kDurationItem, !fromStamps);
}

void COptionsDlgDirector::UpdateDepthPopup()
{
    CBetterPopupPane* compressors = Popup(kCompressorItem);
    CBetterPopupPane* depths = Popup(kDepthItem);
    if (!depths || !depths->GetMacMenu() || !compressors || !mCompressors)
        return;
    const short selected = compressors->GetSelectedItem();
    if (selected < 1 || selected > mCompressors->count)
        return;
    CodecInfo info {};
    const CodecNameSpec& compressor = mCompressors->list[selected - 1];
    if (GetCodecInfo(&info, compressor.cType, compressor.codec) != noErr)
        return;
    // With a compressor that flags depths 8 and 32, entries 6, 7 and 10 are enabled. Menu entries
    // beyond the table are disabled.
    for (short entry = 1; entry <= depths->GetItemCount(); ++entry) {
        const bool enabled = entry <= short(std::size(kEntryFlags)) && (info.formatFlags & kEntryFlags[entry - 1]);
        depths->SetItemState(entry, enabled);
    }
    // Where a grey and a colour entry share a flag, the table names the colour one: depth 8
    // selects entry 7, not 6. If no flag matches, the selection and the record's depth stay as
    // they were.
    for (const auto& [flag, entry] : kDeepestEntries) {
        if (info.formatFlags & flag) {
            depths->SetSelectedItem(entry, true);
            if (mPrefs)
                (**mPrefs).depth = DepthOfEntry(entry);
            return;
        }
    }
}

double COptionsDlgDirector::FieldNumber(short item)
{
    auto* field = dynamic_cast<CValidatedText*>(FindViewByID(item));
    return field ? field->GetFPValue() : 0;
}

void COptionsDlgDirector::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* view = dynamic_cast<CView*>(provider);
    const long id = view ? view->GetID() : 0;
    if (reason == kControlValueChanged && (id == kFromStampsItem || id == kFixedItem)) {
        if (!mPrefs)
            return;
        // Either button may have sent the change, so the choice is read from the time-stamps
        // button in both cases.
        const bool fromStamps = GetControlValue(kFromStampsItem) != 0;
        (**mPrefs).duration = fromStamps ? 0 : FieldNumber(kDurationItem);
        SetControlState(kFactorItem, fromStamps);
        SetControlState(kDurationItem, !fromStamps);
        return;
    }
    if (reason == kPopupChanged && mPrefs && (id == kDepthItem || id == kCompressorItem || id == kQualityItem)) {
        // The new entry comes through info when the sender passes it; otherwise the popup is
        // asked.
        const short entry = info ? *static_cast<short*>(info) : Popup(short(id))->GetSelectedItem();
        if (id == kDepthItem) {
            (**mPrefs).depth = DepthOfEntry(entry);
        } else if (id == kQualityItem) {
            (**mPrefs).quality = QualityOfEntry(entry);
        } else if (mCompressors && entry >= 1 && entry <= mCompressors->count) {
            (**mPrefs).component = mCompressors->list[entry - 1].codec;
            (**mPrefs).type = mCompressors->list[entry - 1].cType;
            // A new compressor may not take the old depth, so the depth is chosen afresh and an
            // earlier depth choice is lost.
            UpdateDepthPopup();
        }
        return;
    }
    CSaveFilterOptionsDirector::ProviderChanged(provider, reason, info);
}

void COptionsDlgDirector::DoCommand(long command)
{
    if (command == kOKCommand && mPrefs) {
        tQTMFilter_PrefsRec& prefs = **mPrefs;
        // Typing in the number fields does not change the record in ProviderChanged, so their
        // values are collected here.
        prefs.duration = GetControlValue(kFromStampsItem) ? 0 : FieldNumber(kDurationItem);
        prefs.factor = FieldNumber(kFactorItem);
        prefs.textTrack = GetControlValue(kTextTrackItem) != 0 ? 1 : 0;
        // SaveMoviePrefs stores a copy, so mPrefs still belongs to the dialog and the destructor
        // disposes it. If storing fails, the exception leaves before the base class gets the
        // command.
        SaveMoviePrefs(mPrefs);
    }
    CSaveFilterOptionsDirector::DoCommand(command);
}
