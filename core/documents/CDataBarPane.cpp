/*
 * Draws a one-line status placard and lets its pop-up menu choose what it shows. DoClick passes
 * the chosen item number straight to SetInfoType, so the menu items must stay in the order of
 * InfoKind. DrawDataBar paints the background and arrow, then takes its text from InfoText, except
 * for the current layer, which DrawCurrentLayer lays out from separate parts. The figures are read
 * from the panorama, its layers and the document at each drawing; none are cached here.
 */
#include "documents/CDataBarPane.h"

#include "controls/MUtils.h"
#include "documents/C3DWindowFrame.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CDocumentFiler.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CTimeStamp.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/ui/Appearance.h"
#include "toolbox/ui/Menus.h"
#include "views/CPaneBuffer.h"

namespace {

constexpr short kFileTypesList = 135;
constexpr short kNoFileTypeItem = 11;
constexpr short kApplicationTexts = 136;
constexpr short kNoLayerItem = 41;
constexpr short kLayerTypesList = 145;
constexpr short kDeepGreyItem = 9;
constexpr UInt32 kTimeStampFormat = 738;
constexpr short kLockedIcon = 8956;
constexpr short kMarkedLayerType = 2;
constexpr unsigned char kBullet = 165;
constexpr short kMenuFont = 3;
constexpr short kMenuFontSize = 9;
constexpr short kPopupArrowWidth = 11;
constexpr ThemeTextColor kPressedTextColour = 11;

CBetterString IndexedText(short list, short item)
{
    Str255 text;
    // GetIndString gives an empty string when the list or the item does not exist, so a missing
    // resource ends in empty text, not in a failure.
    GetIndString(text, list, item);
    return CBetterString(text);
}

// The item of the layer type list for a colour description c; 0 for none.
short ColourInfoItem(long c, short depth)
{
    switch (c) {
    case 1:
    case 2:
    case 4:
        return short(c);
    case 8:
        return 6;
    case 15:
        return 7;
    case 34:
        return 2;
    case 36:
        return 3;
    case 40:
        return 5;
    default:
        break;
    }
    // Descriptions not listed above go by depth: up to 8 bits gives item 6, 16 bits item 7, any
    // other depth item 8.
    if (depth <= 8)
        return 6;
    return depth == 16 ? short(7) : short(8);
}

} // namespace

CDataBarPane::CDataBarPane(CView* enclosure, CBenchMainDocument* document, short aWidth, short aHeight)
    : CPane(enclosure, document, aWidth, aHeight, 0, 0, sizFIXEDLEFT, sizFIXEDBOTTOM)
    , itsDocument(document)
    , infoType(kImageSize)
{
    SetWantsClicks(true);
}

void CDataBarPane::SetInfoType(short kind)
{
    if (kind == infoType)
        return;
    infoType = kind;
    Prepare(true);
    Refresh();
}

CBetterString CDataBarPane::LayerTypeDescription(CLayer* layer)
{
    if (!layer)
        return CBetterString();
    unsigned long type = layer->GetImageTypeCode();
    if (type >= 1 && type <= 16) {
        // Item 9 of the list is the text that follows a number further down, so codes 9 to 14
        // shift up by one: code 8 is item 8, code 12 is item 13, code 16 is item 16. Code 15 has
        // no item here and goes on to the colour description.
        short item = type <= 8 ? short(type) : type <= 14 ? short(type + 1) : short(16);
        if (type != 15)
            return IndexedText(kLayerTypesList, item);
    }
    long c = layer->GetColourInfo();
    short depth = layer->GetLayerDepth();
    // Values above 1022 give way to the depth: with a depth of 32, c becomes 32, matches no case
    // in ColourInfoItem and ends at item 8.
    if (c > 1022)
        c = depth;
    if (c == -1)
        return CBetterString();
    // Here the number itself is part of the text: c = 12 gives "12" followed by item 9.
    if ((c >= 9 && c <= 14) || c == 16) {
        CBetterString text(c);
        text += IndexedText(kLayerTypesList, kDeepGreyItem);
        return text;
    }
    return IndexedText(kLayerTypesList, ColourInfoItem(c, depth));
}

CLayerPanorama* CDataBarPane::Panorama() const
{
    // When the enclosure is a frame its answer is final: the document is not asked even if the
    // frame has no panorama, so callers must cope with null.
    if (auto* frame = dynamic_cast<C3DWindowFrame*>(GetEnclosure()))
        return frame->GetLayerPanorama();
    return itsDocument ? itsDocument->GetPanorama() : nullptr;
}

CBetterString CDataBarPane::InfoText()
{
    CLayerPanorama* panorama = Panorama();
    CLayer* layer = panorama ? panorama->GetCurrentLayer() : nullptr;
    CBetterString text;
    switch (infoType) {
    case kImageSize: {
        if (!panorama)
            break;
        Rect image;
        panorama->GetImageSrcFrame(&image);
        text += long(image.right - image.left);
        text += " x ";
        text += long(image.bottom - image.top);
        CBetterString type = LayerTypeDescription(layer);
        if (type.length() > 0) {
            text += ", ";
            text += type;
        }
        break;
    }
    case kFileType: {
        unsigned long type = 0;
        if (itsDocument)
            itsDocument->GetFileType(&type);
        if (type == 0)
            return IndexedText(kFileTypesList, kNoFileTypeItem);
        Str255 description = {};
        if (CDocumentFiler* filer = CDocumentFiler::Installed())
            filer->DescribeFileType(type, description);
        return CBetterString(description);
    }
    case kZoom:
        text += long(panorama ? panorama->GetZoom() : 100);
        text += "%";
        break;
    case kMemory: {
        CLayerManager* manager = panorama ? panorama->GetLayerManager() : nullptr;
        // Whole kilobytes, rounded down: 1536 bytes show as 1 K.
        text += long(manager ? manager->GetBytesUsed() / 1024 : 0);
        text += " K total";
        if (layer) {
            text += ", ";
            text += long(layer->GetMemUsage() / 1024);
            text += " K this layer.";
        } else
            text += ".";
        break;
    }
    case kTimeStamp:
        if (!layer || !layer->GetTimeStamp())
            return IndexedText(kApplicationTexts, kNoLayerItem);
        layer->GetTimeStamp()->GetTimeString(text, kTimeStampFormat);
        break;
    default:
        break;
    }
    return text;
}

// The position number is measured before the name is drawn, because the name only gets the room
// that icon, dot and number leave.
void CDataBarPane::DrawCurrentLayer(const Rect& textBox, CLayer* layer)
{
    if (!layer) {
        MUtils::DrawThemeText(IndexedText(kApplicationTexts, kNoLayerItem), textBox, 0, kThemeSmallSystemFont,
            kThemeStateActive, false, false);
        return;
    }
    CLayerManager* manager = layer->GetManager();
    CBetterString number("(");
    number += manager ? manager->GetLayerPosition(layer) : 0L;
    number += "/";
    number += manager ? manager->CountLayers() : 0L;
    number += ")";
    short numberWidth = MUtils::GetThemeTextWidth(number, kThemeSmallSystemFont, kThemeStateActive, false, 0);
    Rect numberBox = textBox;
    numberBox.left = short(textBox.right - numberWidth - 20);
    MUtils::DrawThemeText(number, numberBox, 0, kThemeSmallSystemFont, kThemeStateActive, false, false);
    short used = 0;
    Boolean marked = layer->GetLayerType() == kMarkedLayerType;
    if (layer->IsLocked()) {
        // With a dot present the icon starts 13 pixels in, just clear of the dot, which ends 12
        // pixels from the left of the text box.
        short h = short(textBox.left + (marked ? 13 : 0));
        Rect icon { short(frame.top), h, short(frame.top + 16), short(h + 16) };
        PlotIconID(&icon, kAlignAbsoluteCenter, kTransformNone, kLockedIcon);
        used = short(used + 17);
    }
    if (marked) {
        Rect dot { short(frame.top + 4), short(textBox.left + 4), short(frame.top + 12), short(textBox.left + 12) };
        // The foreground colour is saved and put back, or the marker's colour would carry over
        // into later drawing.
        RGBColor saved;
        GetForeColor(&saved);
        RGBForeColor(&layer->GetMarkerColour());
        PaintOval(&dot);
        RGBForeColor(&saved);
        used = short(used + 12);
    }
    CBetterString name;
    layer->GetLayerName(name);
    // With a width of 200, a number 30 wide and both marks (used = 29) the room is 106. In a text
    // box from 3 to 197 the name then runs from 32 to 138 at most and the number starts at 147. On
    // a very narrow bar the room turns negative and is raised to 0 below.
    short room = short(width - used - numberWidth - 35);
    name = MUtils::GetTruncatedThemeText(
        name, std::max<short>(room, 0), truncEnd, kThemeSmallSystemFont, kThemeStateActive);
    Rect nameBox = textBox;
    nameBox.left = short(textBox.left + used);
    MUtils::DrawThemeText(name, nameBox, 0, kThemeSmallSystemFont, kThemeStateActive, false, false);
}

void CDataBarPane::DrawDataBar(Boolean pressed)
{
    if (!GetMacWindow())
        return;
    Prepare(true);
    Rect bar { short(frame.top), short(frame.left), short(frame.bottom), short(frame.right) };
    CPaneBuffer buffer(this, &bar);
    ForeColor(blackColor);
    Boolean active = IsActive() && IsViewEnabled();
    ThemeDrawState state = pressed ? kThemeStatePressed : active ? kThemeStateActive : kThemeStateInactive;
    Rect placard = bar;
    placard.top = short(placard.top - 1);
    DrawThemePlacard(&placard, state);
    ThemeTextColor textColour = pressed ? kPressedTextColour
        : active                        ? ThemeTextColor(kThemeTextColorPushButtonActive)
                                        : ThemeTextColor(kThemeTextColorPushButtonInactive);
    SetThemeTextColor(textColour, GetCurrentDepth(), CurrentDepthIsColor());
    // Centres the arrow, which is 4 pixels high: in a bar from 0 to 16 it lies at 6 to 10.
    short arrowTop = short((bar.top + bar.bottom - 4) / 2);
    Rect arrow { arrowTop, short(bar.right - kPopupArrowWidth), short(arrowTop + 4), bar.right };
    DrawThemePopupArrow(&arrow, kThemeArrowDown, kThemeArrow7pt, state, nullptr, 0);
    Rect textBox = bar;
    InsetRect(&textBox, 3, 0);
    if (infoType == kCurrentLayer) {
        CLayerPanorama* panorama = Panorama();
        DrawCurrentLayer(textBox, panorama ? panorama->GetCurrentLayer() : nullptr);
    } else
        MUtils::DrawThemeText(InfoText(), textBox, 0, kThemeSmallSystemFont, state, false, false);
}

void CDataBarPane::Draw(const Rect*)
{
    DrawDataBar(false);
}

void CDataBarPane::DoClick(Point, short, long)
{
    MenuRef menu = GetMenu(kDataBarMenu);
    if (!menu)
        return;
    // The menu leaves the menu list before it is disposed of, on every way out, since the list
    // must not keep a disposed menu.
    ScopeGuard dispose([menu] {
        DeleteMenu(kDataBarMenu);
        DisposeMenu(menu);
    });
    DrawDataBar(true);
    SetMenuFont(menu, kMenuFont, kMenuFontSize);
    short items = CountMenuItems(menu);
    for (short item = 1; item <= items; ++item)
        SetItemMark(menu, item, item == infoType ? short(kBullet) : short(noMark));
    Rect global;
    LongRect bar = frame;
    FrameToGlobalR(&bar, &global);
    // PopUpMenuSelect needs the menu in the menu list; hierMenu puts it there without a title in
    // the menu bar. The size is computed after the font is set, because the width places the
    // menu's right edge 5 pixels inside the bar.
    InsertMenu(menu, hierMenu);
    CalcMenuSize(menu);
    long choice = PopUpMenuSelect(menu, short(global.top + 2), short(global.right - 5 - GetMenuWidth(menu)), infoType);
    DrawDataBar(false);
    // The high word of the result is the menu ID, zero when nothing was chosen; the low word is
    // the item.
    short chosen = short(choice & 0xFFFF);
    if ((choice >> 16) != 0 && chosen > 0)
        SetInfoType(chosen);
}
