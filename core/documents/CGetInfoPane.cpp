/*
 * Draws a document's facts as lines of text around an edit field that holds its description. Draw
 * sets the font and measures its line height, then hands both the file, or null for an unsaved
 * document, and that height to the helpers, which work out their own baselines. The font, face and
 * text mode of the port are shared state: DrawLabel changes the face and mode and puts them back,
 * and values continue from the pen position a label leaves. The description travels separately,
 * between the field's text handle and the document, in both directions.
 */
#include "documents/CGetInfoPane.h"

#include "controls/MUtils.h"
#include "documents/CDocumentFiler.h"
#include "documents/CGetInfo.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CRect.h"
#include "foundation/GraphicsUtilities.h"
#include "foundation/MFileSpec.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/base/DateTimeUtils.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/storage/DesktopManager.h"
#include "toolbox/ui/Appearance.h"
#include "views/ApplicationFonts.h"
#include "views/C3DPaneBorder.h"
#include "views/CEditText.h"
#include "views/CWindow.h"

#include <cstdio>

namespace {

enum : short {
    kIconFamily = 128,
    kLabelEnd = 76,
    kNameWidth = 182,
    kPathWidth = 265,
    kFieldWidth = 224,
    kFieldTop = 175,
    kFieldLeft = 8,
    kFieldHeightMargin = 177,
    kBorderKind = 207,
    kFirstLine = 60,
    kDatesLine = 140
};

// Entries of the window's texts.
enum : short {
    // Positions within the string list CGetInfo::kStrings, so they must stay in step with that
    // resource.
    kSizeLabel = 2,
    kKindLabel = 3,
    kBytes = 4,
    kKilobytes = 5,
    kOneLayer = 6,
    kLayers = 7,
    kLocationLabel = 8,
    kCreatedLabel = 9,
    kModifiedLabel = 10,
    kDescriptionLabel = 11,
    kNoLocation = 12,
    kSavedState = 14
};
enum : short { kFileTypeStrings = 135, kNoKind = 11 };

CBetterString Number(long value)
{
    // 24 bytes hold the longest 64-bit value, 20 characters with its sign, and the terminating
    // zero.
    char text[24];
    std::snprintf(text, sizeof text, "%ld", value);
    return CBetterString(text);
}

CBetterString Text(short index)
{
    return CBetterString(CGetInfo::kStrings, index);
}

// Time with seconds, " on ", then the abbreviated date.
CBetterString TimeAndDate(const UTCDateTime& when)
{
    Str255 time;
    Str255 date;
    TimeString(long(when.lowSeconds), true, time, nullptr);
    DateString(long(when.lowSeconds), abbrevDate, date, nullptr);
    CBetterString text(time);
    text += " on ";
    text += CBetterString(date);
    return text;
}

// The emptiness test comes first because back() on an empty string is undefined.
Boolean EndsWithDigit(const CBetterString& text)
{
    const std::string plain(text);
    return !plain.empty() && plain.back() >= '0' && plain.back() <= '9';
}

} // namespace

CGetInfoPane::CGetInfoPane(CView* enclosure, CGetInfo* supervisor)
    : CPane(enclosure, supervisor, 0, 0, 0, 0, sizELASTIC, sizELASTIC)
    , itsInfo(supervisor)
    , itsDescription(nullptr)
{
    Rect port = { 0, 0, 0, 0 };
    if (CWindow* window = supervisor->GetWindow())
        window->GetWindowPortRect(&port);
    // The field takes the window height less the fixed margin, but at least 20 pixels: a 300 pixel
    // window gives 123, while a 190 pixel one would give 13 and gets 20.
    const short height = short(std::max(20, port.bottom - port.top - kFieldHeightMargin));
    itsDescription = new CEditText(
        this, supervisor, kFieldWidth, height, kFieldLeft, kFieldTop, sizFIXEDSTICKY, sizFIXEDSTICKY, -1, false, true);
    itsDescription->SetBorder(new C3DPaneBorder(kBorderKind));
    itsDescription->SetFontNumber(gAppFontID);
    itsDescription->SetFontSize(gAppFontSize);
    // The text goes in after the font settings, and needs itsDescription to exist already.
    UpdateDescText();
    itsDescription->BecomeGopher(true);
}

CGetInfoPane::~CGetInfoPane() = default;

void CGetInfoPane::UpdateDescription()
{
    Handle text = itsDescription->GetTextHandle();
    const long size = text ? GetHandleSize(text) : 0;
    // SetDescription receives a raw pointer into the handle, so the block must not move until that
    // call is over.
    HLock(text);
    // The guard unlocks the handle on the way out even when SetDescription throws.
    ScopeGuard unlock([text] {
        if (text)
            HUnlock(text);
    });
    // An empty field is passed as a null pointer with length 0, not as a pointer to an empty
    // block.
    itsInfo->SetDescription(size > 0 ? *text : nullptr, size);
}

// Compares lengths first and fetches the stored text only when they agree, so the bytes are
// compared over a length both sides have. Two empty texts count as unedited.
Boolean CGetInfoPane::DescriptionEdited() const
{
    Handle text = itsDescription->GetTextHandle();
    const long size = text ? GetHandleSize(text) : 0;
    long length = 0;
    itsInfo->GetDescription(nullptr, &length);
    if (length != size)
        return true;
    std::vector<char> stored(static_cast<size_t>(length));
    itsInfo->GetDescription(stored.data(), &length);
    return length > 0 && std::memcmp(stored.data(), *text, size_t(length)) != 0;
}

void CGetInfoPane::UpdateDescText()
{
    // The description is fetched in two steps: the call with a null buffer gives the length, which
    // sizes the buffer for the second.
    long length = 0;
    itsInfo->GetDescription(nullptr, &length);
    // Without a description the field's present text is left alone, not cleared.
    if (length <= 0)
        return;
    std::vector<char> copy(static_cast<size_t>(length));
    itsInfo->GetDescription(copy.data(), &length);
    itsDescription->SetTextPtr(copy.data(), length);
}

// Builds a suite from whichever of four icon kinds the desktop database can supply; one kind is
// enough. A suite that is returned belongs to the caller, who must dispose of it together with its
// icon data.
Handle CGetInfoPane::GetFileIconSuite(const MFileSpec& spec)
{
    MFileSpec file(spec);
    unsigned long creator = 0;
    unsigned long type = 0;
    file.GetCreatorType(creator, type);
    DTPBRec database {};
    if (PBDTGetPath(&database) != noErr)
        return nullptr;
    IconSuiteRef suite = nullptr;
    if (NewIconSuite(&suite) != noErr)
        return nullptr;
    struct Kind {
        ResType type;
        UInt8 dtKind;
        long size;
    };
    // The sizes are those of the raw icon data: a 32 by 32 one-bit icon with its mask takes 2 x
    // 128 = 256 bytes, and the eight-bit one without a mask 32 x 32 = 1024.
    const Kind kinds[] = { { 'ICN#', kLargeIcon, 256 }, { 'icl8', kLarge8BitIcon, 1024 }, { 'ics#', kSmallIcon, 64 },
        { 'ics8', kSmall8BitIcon, 256 } };
    Boolean found = false;
    for (const Kind& kind : kinds) {
        Handle data = NewHandle(kind.size);
        if (!data)
            continue;
        // The parameter block keeps the bare address of the data, so the handle stays locked
        // during the database call.
        HLock(data);
        database.ioDTBuffer = *data;
        database.ioDTReqCount = kind.size;
        database.ioIconType = kind.dtKind;
        database.ioFileCreator = OSType(creator);
        database.ioFileType = OSType(type);
        const OSErr error = PBDTGetIconSync(&database);
        HUnlock(data);
        // Once added, the data belongs to the suite and must not be disposed of here; on either
        // failure it is still ours and is released below.
        if (error == noErr && AddIconToSuite(data, suite, kind.type) == noErr) {
            found = true;
            continue;
        }
        DisposeHandle(data);
    }
    if (!found) {
        DisposeIconSuite(suite, true);
        return nullptr;
    }
    return suite;
}

// The order of the setup matters: the font is chosen before GetFontInfo, since the line height
// places most of the rows. With an ascent of 9 and a line height of 12 the location starts at
// baseline 100, the dates stand at 140 and 152, and the description label at 168, just above the
// field's top at 175.
void CGetInfoPane::Draw(const Rect*)
{
    TextFont(gAppFontID);
    TextSize(gAppFontSize);
    TextMode(srcOr);
    FontInfo font;
    GetFontInfo(&font);
    const short lineHeight = short(font.ascent + font.descent + font.leading);

    MFileSpec spec;
    // A file type of 0 stands for a document without a file; the helpers then get a null spec.
    const Boolean hasFile = itsInfo->GetFileType() != 0;
    if (hasFile)
        itsInfo->GetImageFilespec(spec);
    const MFileSpec* file = hasFile ? &spec : nullptr;

    DrawIcon(file);
    const short width = short(frame.right - frame.left);
    const Rect line = { 47, 8, 49, short(width - 8) };
    DrawThemeSeparator(&line, kThemeStateActive);

    CBetterString name;
    itsInfo->GetImageName(name);
    Str255 shown;
    name.GetPStr(shown);
    TextFace(bold);
    // A name ending in a digit is shortened in the middle, so that names differing only in a final
    // number can still be told apart. The face is already bold here because truncation measures
    // with the port's font.
    TruncString(kNameWidth, shown, EndsWithDigit(name) ? truncMiddle : truncEnd);
    MoveTo(50, 20);
    DrawValue(CBetterString(shown));
    TextFace(normal);
    if (hasFile) {
        MoveTo(50, 40);
        DrawValue(Text(kSavedState));
    }

    DrawLabel(kKindLabel, kFirstLine, false);
    if (hasFile) {
        Str255 kind = {};
        if (CDocumentFiler* filer = CDocumentFiler::Installed())
            filer->DescribeFileType(itsInfo->GetFileType(), kind);
        DrawValue(CBetterString(kind));
    } else {
        DrawValue(CBetterString(kFileTypeStrings, kNoKind));
    }
    short valueColumn = 0;
    DrawSizeLines(valueColumn, lineHeight);
    DrawLocation(file, short(64 + 3 * lineHeight), font.ascent, lineHeight);
    DrawDates(file, lineHeight);
    DrawLabel(kDescriptionLabel, short(144 + 2 * lineHeight), false);
}

void CGetInfoPane::DrawLabel(short index, short y, Boolean dimmed)
{
    const CBetterString label = Text(index);
    TextFace(bold);
    TextMode(dimmed ? grayishTextOr : srcOr);
    const ThemeDrawState state = dimmed ? kThemeStateInactive : kThemeStateActive;
    // The label is right-aligned by measuring it: one 30 pixels wide starts at 46 and ends at 76.
    // Bold must be set before this, as the width is taken in the port's current font.
    MoveTo(short(kLabelEnd - MUtils::GetThemeTextWidth(label, kThemeCurrentPortFont, state, false, 0)), y);
    MUtils::DrawThemeText(label, state, false);
    TextFace(normal);
    TextMode(srcOr);
}

void CGetInfoPane::DrawValue(const CBetterString& text)
{
    MUtils::DrawThemeText(text, kThemeStateActive, false);
}

void CGetInfoPane::DrawIcon(const MFileSpec* spec)
{
    const Rect box = { 8, 8, 40, 40 };
    // Without a file, or when the database has no icon for it, the icon family from the resources
    // is plotted instead.
    Handle suite = spec ? GetFileIconSuite(*spec) : nullptr;
    if (suite) {
        PlotIconSuite(&box, kAlignAbsoluteCenter, kTransformNone, suite);
        DisposeIconSuite(suite, true);
        return;
    }
    PlotIconID(&box, kAlignAbsoluteCenter, kTransformNone, kIconFamily);
}

// Hands back in valueColumn the pen position after the size label, where the unlabelled memory
// line below starts as well. Without a main layer the size reads 0 x 0.
void CGetInfoPane::DrawSizeLines(short& valueColumn, short lineHeight)
{
    CLayer* layer = itsInfo->GetMainLayer();
    Rect bounds = { 0, 0, 0, 0 };
    if (layer)
        layer->GetLayerBounds(&bounds);
    DrawLabel(kSizeLabel, short(kFirstLine + lineHeight), false);
    Point pen;
    GetPen(&pen);
    valueColumn = pen.h;
    CBetterString size = Number(bounds.right - bounds.left);
    size += " x ";
    size += Number(bounds.bottom - bounds.top);
    DrawValue(size);

    CImageView* panorama = layer ? layer->GetPanorama() : nullptr;
    CLayerManager* manager = panorama ? panorama->GetLayerManager() : nullptr;
    const long bytes = manager ? manager->GetBytesUsed() : 0;
    const long layers = manager ? manager->CountLayers() : 0;
    // Kilobytes are rounded down: 1023 is shown in bytes, while 1024 and 2047 both show as 1
    // kilobyte.
    CBetterString memory = bytes > 1023 ? Number(bytes / 1024) : Number(bytes);
    memory += Text(bytes > 1023 ? kKilobytes : kBytes);
    memory += Number(layers);
    // Zero layers take the plural text too.
    memory += Text(layers == 1 ? kOneLayer : kLayers);
    MoveTo(valueColumn, short(kFirstLine + 2 * lineHeight));
    DrawValue(memory);
}

void CGetInfoPane::DrawLocation(const MFileSpec* spec, short y, short ascent, short lineHeight)
{
    DrawLabel(kLocationLabel, y, false);
    if (!spec) {
        DrawValue(Text(kNoLocation));
        return;
    }
    MFileSpec file(*spec);
    CBetterString path(file.GetPathName().c_str());
    Str255 shown;
    path.GetPStr(shown);
    // The path is first cut in the middle to a total width of 265 pixels and only then wrapped.
    TruncString(kPathWidth, shown, truncMiddle);
    Point pen;
    GetPen(&pen);
    // The box begins at the pen, right after the label, and is three lines high. Its top lies one
    // ascent above y so that the first wrapped line shares the label's baseline.
    Rect box = { short(y - ascent), pen.h, short(y - ascent + 3 * lineHeight), short(frame.right - frame.left - 2) };
    WrapPathnameToRect(shown, &box);
}

void CGetInfoPane::DrawDates(const MFileSpec* spec, short lineHeight)
{
    FSCatalogInfo info {};
    Boolean dated = false;
    if (spec) {
        MFileSpec file(*spec);
        const FSRef ref = file.GetResolvedFSRef(false);
        // When the catalogue cannot be read, the result is the same as without a file: both labels
        // are dimmed and no dates follow them.
        dated = FSGetCatalogInfo(&ref, kFSCatInfoCreateDate | kFSCatInfoContentMod, &info, nullptr, nullptr, nullptr)
            == noErr;
    }
    DrawLabel(kCreatedLabel, kDatesLine, !dated);
    if (dated)
        DrawValue(TimeAndDate(info.createDate));
    DrawLabel(kModifiedLabel, short(kDatesLine + lineHeight), !dated);
    if (dated)
        DrawValue(TimeAndDate(info.contentModDate));
}
