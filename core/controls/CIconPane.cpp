/*
 * Shows a 32-by-32 icon and turns a click on it into a command for the supervisor. Building in an
 * enclosure, changing the icon number and reading from a stream all end in IIconPaneX, which loads
 * the picture data that drawing uses. Draw and the tracking loop both go through DrawIcon, which
 * plots the colour icon when one is loaded and otherwise combines the one-bit image with a mask.
 * The mask buffer is shared by the panes, so each one-bit draw computes it afresh.
 */
#include "controls/CIconPane.h"

#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <cstring>

namespace {

enum : size_t { kTemplateIconID = 22, kTemplateUseColour = 24, kTemplateClickCmd = 26 };
enum : short { kIconRowBytes = 4 };

// The mask every icon pane computes its one-bit icon's shape into before drawing.
UInt8 gMaskBits[CIconPane::kIconBytes];
BitMap gMaskBitMap;

BitMap IconBitMap(const UInt8* bits)
{
    return BitMap { reinterpret_cast<Ptr>(const_cast<UInt8*>(bits)), kIconRowBytes,
        { 0, 0, CIconPane::kIconSide, CIconPane::kIconSide } };
}

// Draws with black on white, putting the port's colours back afterwards.
class BlackOnWhite {
public:
    // CopyBits tints a one-bit source with the port's foreground and background colours, so
    // colours left by other drawing would show in the icon.
    BlackOnWhite()
    {
        GetForeColor(&fore);
        GetBackColor(&back);
        ForeColor(blackColor);
        BackColor(whiteColor);
    }
    ~BlackOnWhite()
    {
        RGBForeColor(&fore);
        RGBBackColor(&back);
    }
    BlackOnWhite(const BlackOnWhite&) = delete;
    BlackOnWhite& operator=(const BlackOnWhite&) = delete;

private:
    RGBColor fore;
    RGBColor back;
};

} // namespace

TCL_DEFINE_CLASS_INFO(CIconPane)

CIconPane::CIconPane()
    : iconID(0)
    , iconImage {}
    , colourIcon(nullptr)
    , clickCmd(0)
{
}

CIconPane::CIconPane(CView* enclosure, CBureaucrat* supervisor, short hEncl, short vEncl, SizingOption hSizing,
    SizingOption vSizing, short anIconID, Boolean useColour)
    : CIconPane()
{
    IIconPane(enclosure, supervisor, hEncl, vEncl, hSizing, vSizing, anIconID, useColour);
}

CIconPane::~CIconPane()
{
    if (colourIcon)
        DisposeCIcon(colourIcon);
}

void CIconPane::IIconPane(CView* enclosure, CBureaucrat* supervisor, short hEncl, short vEncl, SizingOption hSizing,
    SizingOption vSizing, short anIconID, Boolean useColour)
{
    IPane(enclosure, supervisor, kIconSide, kIconSide, hEncl, vEncl, hSizing, vSizing);
    iconID = anIconID;
    if (enclosure)
        IIconPaneX(useColour);
}

void CIconPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPane::IViewTemp(enclosure, supervisor, viewTemplate);
    iconID = toolbox::LoadSignedBE16(viewTemplate + kTemplateIconID);
    clickCmd = toolbox::LoadSignedBE32(viewTemplate + kTemplateClickCmd);
    IIconPaneX(viewTemplate[kTemplateUseColour] != 0);
}

void CIconPane::LoadIcon(short anIconID, Boolean useColour, UInt8* image, CIconHandle* icon)
{
    *icon = nullptr;
    Handle bits = GetResource('ICON', anIconID);
    FailIfNoResource(bits);
    // A short resource fills only its own length: one of 100 bytes leaves the last 28 of image as
    // the caller set them. A longer one is cut at 128.
    std::memcpy(image, *bits, size_t(std::min<Size>(GetHandleSize(bits), kIconBytes)));
    ReleaseResource(bits);
    if (useColour) {
        *icon = GetCIcon(anIconID);
        if (*icon)
            MoveHHi(reinterpret_cast<Handle>(*icon));
    }
}

void CIconPane::IIconPaneX(Boolean useColour)
{
    // Loading into locals first keeps the old picture intact when the load fails.
    UInt8 image[kIconBytes] = {};
    CIconHandle icon = nullptr;
    LoadIcon(iconID, useColour, image, &icon);
    if (colourIcon)
        DisposeCIcon(colourIcon);
    colourIcon = icon;
    std::memcpy(iconImage, image, kIconBytes);
    gMaskBitMap = IconBitMap(gMaskBits);
}

void CIconPane::SetIconID(short anIconID)
{
    iconID = anIconID;
    // Colour is asked for again only when a colour icon is loaded now; a pane whose 'cicn' was
    // missing goes on in one bit.
    IIconPaneX(colourIcon != nullptr);
    Refresh();
}

void CIconPane::DrawIcon(Boolean hilite)
{
    BlackOnWhite colours;
    Rect box { 0, 0, kIconSide, kIconSide };
    if (colourIcon) {
        PlotCIconHandle(&box, kAlignNone, hilite ? kTransformSelected : kTransformNone, colourIcon);
        return;
    }
    // CalcMask takes the width in 16-bit words: 4 / 2 = 2 words for 32 pixels.
    CalcMask(iconImage, gMaskBits, kIconRowBytes, kIconRowBytes, kIconSide, kIconRowBytes / 2);
    GrafPtr port;
    GetPort(&port);
    const BitMap* target = GetPortBitMapForCopyBits(port);
    BitMap image = IconBitMap(iconImage);
    // Inside the mask the first copy lays white, or black when hilited, and the XOR then flips the
    // image's black pixels: black on white, or white on black. Pixels outside the mask are
    // untouched.
    CopyBits(&gMaskBitMap, target, &gMaskBitMap.bounds, &box, hilite ? srcOr : srcBic, nullptr);
    CopyBits(&image, target, &image.bounds, &box, srcXor, nullptr);
}

void CIconPane::Draw(const Rect*)
{
    DrawIcon(false);
}

Boolean CIconPane::MouseInside()
{
    Point mouse;
    GetMouse(&mouse);
    Rect box { 0, 0, kIconSide, kIconSide };
    return PtInRect(mouse, &box);
}

Boolean CIconPane::Track()
{
    Prepare(true);
    DrawTracked(true);
    Boolean hilited = true;
    while (StillDown()) {
        Prepare(true);
        Boolean inside = MouseInside();
        if (inside != hilited) {
            DrawTracked(inside);
            hilited = inside;
        }
    }
    // The mouse may have moved since the last pass, so the result comes from a fresh reading and
    // not from hilited.
    Prepare(true);
    Boolean inside = MouseInside();
    if (hilited)
        DrawTracked(false);
    return inside;
}

void CIconPane::DoClick(Point, short, long)
{
    // Tracking runs before the supervisor is tested, so the icon still hilites in a pane without
    // one.
    if (Track() && itsSupervisor)
        itsSupervisor->DoCommand(GetClickCmd());
}

void CIconPane::PutTo(CStream& stream)
{
    stream << SInt16(iconID) << SInt32(clickCmd) << UInt8(colourIcon ? 1 : 0) << UInt8(0);
    CPane::PutTo(stream);
}

void CIconPane::GetFrom(CStream& stream)
{
    SInt16 id;
    SInt32 command;
    UInt8 hadColour, pad;
    stream >> id >> command >> hadColour >> pad;
    CPane::GetFrom(stream);
    iconID = id;
    clickCmd = command;
    // The picture itself is not in the stream; it is loaded again from the resources once the
    // number is known.
    IIconPaneX(hadColour != 0);
}
