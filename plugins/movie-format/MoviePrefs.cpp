/*
 * Loads and stores the movie writer's preference record. Loading falls back to defaults when
 * nothing usable is stored and returns null only without memory; the handle is the caller's to
 * dispose. Storing leaves the caller's handle alone.
 */
#include "MoviePrefs.h"

#include "MovieFormatGlobals.h"

#include "foundation/Failure.h"
#include "foundation/Preferences.h"

namespace {

// The first compressor that takes 32-bit frames, else the best for 'rpza'; component 0 when there is none.
void ChooseDefaultCompressor(tQTMFilter_PrefsRec& prefs)
{
    CodecNameSpecListPtr list = nullptr;
    if (GetCodecNameList(&list, 1) == noErr && list) {
        for (short n = 0; n < list->count; ++n) {
            CodecInfo info {};
            if (GetCodecInfo(&info, list->list[n].cType, list->list[n].codec) == noErr
                && (info.formatFlags & codecInfoDepth32)) {
                prefs.component = list->list[n].codec;
                prefs.type = list->list[n].cType;
                // Component and type are already copied into the record, so the list can go.
                DisposeCodecNameList(list);
                return;
            }
        }
        DisposeCodecNameList(list);
    }
    CompressorComponent component = 0;
    if (FindCodec('rpza', bestFidelityCodec, &component, nullptr) == noErr)
        prefs.component = component;
}

} // namespace

tQTMFilter_PrefsHdl GetMoviePrefs()
{
    if (Handle stored = GetPrefResource(kMoviePrefsType, gRB, kUserPrefLevel)) {
        // A stored record of another size cannot be read as this structure, so it is dropped for
        // the defaults.
        if (GetHandleSize(stored) == Size(sizeof(tQTMFilter_PrefsRec)))
            return reinterpret_cast<tQTMFilter_PrefsHdl>(stored);
        DisposeHandle(stored);
    }
    auto prefs = reinterpret_cast<tQTMFilter_PrefsHdl>(NewHandleClear(sizeof(tQTMFilter_PrefsRec)));
    if (!prefs)
        return nullptr;
    tQTMFilter_PrefsRec& record = **prefs;
    record.depth = 32;
    record.type = 'rpza';
    ChooseDefaultCompressor(record);
    record.quality = codecNormalQuality;
    // A fixed tenth of a second a frame; 0 would mean durations from the time stamps.
    record.duration = 0.1;
    record.factor = 1.0;
    record.textTrack = 1;
    return prefs;
}

void SaveMoviePrefs(tQTMFilter_PrefsHdl prefs)
{
    if (!prefs)
        return;
    // The preference manager takes the handle it is given: it gets a copy.
    Handle copy = reinterpret_cast<Handle>(prefs);
    // HandToHand replaces the handle in copy with a new one holding the same bytes.
    FailIfOSErr(HandToHand(&copy));
    const SInt32 err = UpdateOrAddPrefResource(kMoviePrefsType, gRB, copy, kUserPrefLevel);
    if (err != 0) {
        // After a failure the copy is still ours to dispose.
        DisposeHandle(copy);
        Failure(err, 0);
    }
}
