/*
 * Animates a marching-ants outline of a region over the image preview. IViewTemp reads the colours
 * and pattern from the preferences, and SetROI supplies the region in image coordinates. Draw
 * paints the image and then the ants, while Dawdle shifts the pattern and repaints the ants alone.
 * DrawAnts paints nothing until the ants are switched on and both a region and an image exist.
 */
#include "CROIPreviewPane.h"

#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWorld.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CDrawingEnvironment.h"

#include <algorithm>
#include <cstring>

TCL_DEFINE_CLASS_INFO(CROIPreviewPane)

namespace {

enum : short { kAntsPattern = 128, kPrefsID = 128 };
// The pattern number at 34 takes two bytes, so the data must hold at least 36.
enum : long { kForegroundAt = 12, kBackgroundAt = 18, kPatternAt = 34, kPrefsNeeded = 36 };
constexpr OSType kGeneralPrefs = 'KVPP';

RGBColor ColourAt(const UInt8* at)
{
    return RGBColor { toolbox::LoadBE16(at), toolbox::LoadBE16(at + 2), toolbox::LoadBE16(at + 4) };
}

bool LoadPattern(short id, Pattern* pattern)
{
    PatHandle loaded = GetPattern(id);
    if (!loaded)
        return false;
    *pattern = **loaded;
    return true;
}

} // namespace

CROIPreviewPane::CROIPreviewPane()
{
    if (!LoadPattern(kAntsPattern, &antsPattern))
        GetQDGlobalsGray(&antsPattern);
}

CROIPreviewPane::~CROIPreviewPane() = default;

void CROIPreviewPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CGWorldPreviewPane::IViewTemp(enclosure, supervisor, viewTemplate);
    ReadAntsPrefs();
}

void CROIPreviewPane::ReadAntsPrefs()
{
    Handle prefs = GetPrefResource(kGeneralPrefs, kPrefsID, kUserPrefLevel);
    if (!prefs)
        return;
    ScopeGuard dispose([prefs] { DisposeHandle(prefs); });
    if (GetHandleSize(prefs) < kPrefsNeeded)
        return;
    const auto* bytes = reinterpret_cast<const UInt8*>(*prefs);
    antsForeground = ColourAt(bytes + kForegroundAt);
    antsBackground = ColourAt(bytes + kBackgroundAt);
    // A pattern that fails to load leaves the current one in place.
    LoadPattern(toolbox::LoadSignedBE16(bytes + kPatternAt), &antsPattern);
}

void CROIPreviewPane::SetROI(RgnHandle roi)
{
    auto copy = std::make_unique<CRegion>(roi);
    // With no image yet, the region is kept unclipped.
    if (gworld) {
        Rect bounds;
        gworld->GetSize(&bounds);
        copy->SectWith(CRegion(bounds));
    }
    region = std::move(copy);
    lastStep = TickCount();
}

void CROIPreviewPane::UpdateAnts()
{
    const UInt8 last = antsPattern.pat[7];
    std::memmove(antsPattern.pat + 1, antsPattern.pat, 7);
    antsPattern.pat[0] = last;
}

void CROIPreviewPane::DrawAnts()
{
    if (!antsShown || !region || !gworld)
        return;
    CDrawingEnvironment environment;
    // Mapping alters the region, so a copy is scaled from image to pane coordinates.
    CRegion shown(*region);
    Rect from, to;
    ShownRects(&from, &to);
    shown.Map(CRect(from), CRect(to));
    PenPat(&antsPattern);
    // patCopy paints both colours, so each step covers the last outline without erasing.
    PenMode(patCopy);
    PenSize(1, 1);
    RGBForeColor(&antsForeground);
    RGBBackColor(&antsBackground);
    FrameRgn(shown);
    PenNormal();
}

void CROIPreviewPane::Draw(const Rect* area)
{
    CGWorldPreviewPane::Draw(area);
    DrawAnts();
}

void CROIPreviewPane::Dawdle(SInt32* maxSleep)
{
    if (maxSleep)
        *maxSleep = std::min<SInt32>(*maxSleep, 1);
    const UInt32 now = TickCount();
    // Unsigned subtraction survives the tick counter's wrap; after a step at tick 100, 101 returns
    // and 102 steps.
    if (now - lastStep <= 1)
        return;
    lastStep = now;
    UpdateAnts();
    if (!antsShown || !region || !IsVisible())
        return;
    Prepare(false);
    DrawAnts();
}
