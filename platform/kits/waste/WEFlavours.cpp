/*
 * Gathers text with its styles and objects, or a picture made into an object, and puts it in place
 * of an engine's selection. Text wins when both flavours are present. Everything is read and
 * decoded before the engine is touched, so an error return leaves its text as it was.
 */
#include "kits/waste/WEFlavours.h"

#include "kits/waste/WEEngine.h"
#include "kits/waste/WEObjectRecord.h"
#include "kits/waste/WEPainter.h"
#include "kits/waste/WEScrap.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Scrap.h"

#include <cstring>

WEFlavours::WEFlavours(Reader reader)
    : itsReader(std::move(reader))
{
}

bool WEFlavours::Has(FourCharCode type) const
{
    std::string bytes;
    return itsReader(type, bytes);
}

bool WEFlavours::HasAny() const
{
    return Has('TEXT') || Has('PICT');
}

OSErr WEFlavours::Insert(WEReference we, WEActionKind kind) const
{
    std::string text;
    std::vector<WERun> runs;
    if (itsReader('TEXT', text)) {
        std::string styles, soup;
        // Damaged styles do not stop the insertion; the text goes in without runs of its own.
        if (itsReader('styl', styles)
            && !WEScrap::DecodeStyles(styles.data(), styles.size(), SInt32(text.size()), runs))
            runs.clear();
        if (!runs.empty() && itsReader('SOUP', soup))
            WEScrap::DecodeSoup(soup.data(), soup.size(), text, runs);
        if (we->Feature(weFMonoStyled))
            runs.clear();
    } else {
        std::string picture;
        if (!itsReader('PICT', picture))
            return noTypeErr;
        Handle data = NewHandle(Size(picture.size()));
        if (!data)
            return memFullErr;
        std::memcpy(*data, picture.data(), picture.size());
        OSErr err = noErr;
        auto object = WEMakeObject('PICT', data, Point { 0, 0 }, &err);
        // Without an object to hold it, the handle has to be freed here.
        if (!object) {
            DisposeHandle(data);
            return err;
        }
        text.assign(1, kObjectMarker);
        runs.push_back(WERun { 0, we->TypingStyle(), object });
    }
    // Needs the old selection offsets, which Replace collapses to a caret.
    WEPainter(*we).InvertSelection();
    we->Replace(we->SelStart(), we->SelEnd(), text, runs, kind);
    we->Redraw();
    return noErr;
}
