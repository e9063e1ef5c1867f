// The criteria search of the layer manager and the free functions that walk layers by criteria.

#include "image/LayerCriteria.h"

#include "foundation/CStringVariable.h"
#include "foundation/CTimeStamp.h"
#include "foundation/CVariable.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/quickdraw/Regions.h"

#include <cmath>

namespace {

// How one property's value is compared: the value, whether there is one, and its largest possible value.
struct NumberValue {
    bool known;
    double value;
    double largest;
};

Boolean NumberMatches(double v, double p, short qualifier, double largest)
{
    switch (qualifier) {
    case kQualEquals:
        return v == p;
    case kQualDiffers:
        return v != p;
    case kQualGreater:
    case kQualGreaterToo:
        return v > p;
    case kQualLess:
    case kQualLessToo:
        return v < p;
    case kQualAtLeast:
        return v >= p;
    case kQualAtMost:
    case kQualAtMostToo:
        return v <= p;
    case kQualEven:
        return std::fmod(v, 2.0) == 0.0;
    case kQualOdd:
        return std::fabs(std::fmod(v, 2.0)) == 1.0;
    case kQualMultipleOf:
        // Only 0 is a multiple of 0.
        return p == 0.0 ? v == 0.0 : std::fmod(v, p) == 0.0;
    case kQualAmongLast:
        return v > largest - p;
    default:
        return false;
    }
}

// Microseconds cut to whole milliseconds toward zero.
double WholeMilliseconds(SInt64 microseconds)
{
    return double(microseconds - microseconds % 1000);
}

template <class T> double ParamAs(const void* params)
{
    return double(*static_cast<const T*>(params));
}

CBetterString UpperCased(const CBetterString& text)
{
    CBetterString upper(text);
    upper.Upper();
    return upper;
}

} // namespace

Boolean LMStrSearch(const CBetterString& s, const CBetterString& t, short qualifier)
{
    long position = t.length() == 0 ? -1 : s.FindSubStr(t);
    switch (qualifier) {
    case kQualContains:
        return position >= 0;
    case kQualStartsWith:
        return position == 0;
    case kQualEndsWith:
        return t.length() <= s.length()
            && std::string_view(s).substr(size_t(s.length() - t.length())) == std::string_view(t);
    case kQualEquals:
        return s == t;
    case kQualDiffers:
        return s != t;
    case kQualNotContains:
        return position < 0;
    default:
        return false;
    }
}

Boolean CLayerManager::LayerMatches(CLayer* layer, LMProperty property, LMQualifier qualifier, void* params) const
{
    if (!layer || property < kPropName || property > kPropAbsoluteTime || property == kPropNothing)
        return false;
    if (property == kPropLocked)
        return NumberMatches(layer->IsLocked() ? 1 : 0, 1, qualifier, 1);
    if (!params)
        return false;
    switch (property) {
    case kPropName: {
        CBetterString name;
        layer->GetLayerName(name);
        CBetterString pattern(static_cast<ConstStr255Param>(params));
        return LMStrSearch(UpperCased(name), UpperCased(pattern), qualifier);
    }
    case kPropType: {
        bool same = layer->GetLayerType() == *static_cast<const SInt16*>(params);
        return qualifier == kQualDiffers ? !same : same;
    }
    case kPropRelativeTime: {
        CLayer* base = GetTimeBaseLayer();
        if (!base)
            return false;
        SInt64 relative;
        layer->GetTimeStamp()->GetRelativeMicroseconds(relative, *base->GetTimeStamp());
        return NumberMatches(WholeMilliseconds(relative), ParamAs<SInt64>(params), qualifier, 0);
    }
    case kPropID:
        return NumberMatches(layer->GetLayerID(), ParamAs<SInt32>(params), qualifier, nextLayerID - 1);
    case kPropPosition:
        return NumberMatches(GetLayerPosition(layer), ParamAs<SInt32>(params), qualifier, CountLayers());
    case kPropOpacity:
        return NumberMatches(
            layer->IsTransparent() ? 0 : layer->GetLayerOpacity(), ParamAs<SInt32>(params), qualifier, 100);
    case kPropAbsoluteTime: {
        SInt64 absolute;
        layer->GetTimeStamp()->GetMicroseconds(&absolute);
        return NumberMatches(WholeMilliseconds(absolute), ParamAs<SInt64>(params), qualifier, 0);
    }
    default:
        return false;
    }
}

Boolean CLayerManager::LayerMatches(CLayer* layer, const CBetterString& name, LMQualifier qualifier, void* params) const
{
    CVariable* item = layer ? layer->GetUserDataByName(name) : nullptr;
    if (!item || !params)
        return false;
    if (auto* text = dynamic_cast<CStringVariable*>(item))
        return LMStrSearch(text->GetAsCString(), CBetterString(static_cast<ConstStr255Param>(params)), qualifier);
    return NumberMatches(item->GetAsDouble(), ParamAs<double>(params), qualifier, 0);
}

void CLayerManager::HiliteLayersMatching(LMProperty property, LMQualifier qualifier, void* params)
{
    for (long index = 1; index <= CountLayers(); ++index) {
        if (LayerMatches(GetNthLayer(index), property, qualifier, params))
            HiliteLayer(GetNthLayer(index));
    }
}

void CLayerManager::HiliteLayersMatching(const CBetterString& name, LMQualifier qualifier, void* params)
{
    for (long index = 1; index <= CountLayers(); ++index) {
        if (LayerMatches(GetNthLayer(index), name, qualifier, params))
            HiliteLayer(GetNthLayer(index));
    }
}

// Four-bit walks.

Boolean LayerMatchesCrit(const CLayer* layer, long criteria)
{
    if (!layer)
        return false;
    short type = layer->GetLayerType();
    if ((criteria & kCritSelected) && !layer->IsSelected())
        return false;
    if ((criteria & kCritMarkerOnly) && type != kMarkerLayer)
        return false;
    if ((criteria & kCritNotMarker) && type == kMarkerLayer)
        return false;
    if ((criteria & kCritNoVideo) && type == kVideoLayer)
        return false;
    return true;
}

long CountLayersByCrit(CLayerManager* manager, long criteria)
{
    long count = 0;
    for (long index = 1; manager && index <= manager->CountLayers(); ++index) {
        if (LayerMatchesCrit(manager->GetNthLayer(index), criteria))
            ++count;
    }
    return count;
}

CLayer* FindFirstLayerByCrit(CLayerManager* manager, long criteria)
{
    return FindLayerBelowByCrit(manager, nullptr, criteria);
}

CLayer* FindLayerBelowByCrit(CLayerManager* manager, CLayer* from, long criteria)
{
    if (!manager)
        return nullptr;
    CLayer* layer = manager->GetLayerBelow(from);
    while (layer && !LayerMatchesCrit(layer, criteria))
        layer = manager->GetLayerBelow(layer);
    return layer;
}

CLayer* FindLayerAboveByCrit(CLayerManager* manager, CLayer* from, long criteria)
{
    if (!manager)
        return nullptr;
    CLayer* layer = manager->GetLayerAbove(from);
    while (layer && !LayerMatchesCrit(layer, criteria))
        layer = manager->GetLayerAbove(layer);
    return layer;
}

// Outline tracing.

namespace {

enum Direction { kUp, kDown, kLeft, kRight };

class OneBitImage {
public:
    explicit OneBitImage(const BitMap* map)
        : base(reinterpret_cast<const unsigned char*>(map->baseAddr))
        , rowBytes(map->rowBytes & 0x3FFF)
        , width(map->bounds.right - map->bounds.left)
        , height(map->bounds.bottom - map->bounds.top)
    {
    }
    bool IsSet(long x, long y) const
    {
        if (!base || x < 0 || y < 0 || x >= width || y >= height)
            return false;
        return (base[y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
    }
    // The 2-by-2 window at a crack point: bits 1, 2, 4, 8 for (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1).
    int Window(long x, long y) const
    {
        return (IsSet(x, y) ? 1 : 0) | (IsSet(x + 1, y) ? 2 : 0) | (IsSet(x, y + 1) ? 4 : 0)
            | (IsSet(x + 1, y + 1) ? 8 : 0);
    }
    // A boundary walk visits each crack point at most a few times; more steps than that means no way home.
    long StepLimit() const { return 4 * (width + 2) * (height + 2) + 4; }

private:
    const unsigned char* base;
    long rowBytes;
    long width;
    long height;
};

// The steering table; false for the two windows that are not on a boundary.
bool Steer(int window, Direction previous, Direction* move)
{
    switch (window) {
    case 1:
    case 5:
    case 13:
        *move = kUp;
        return true;
    case 2:
    case 3:
    case 7:
        *move = kRight;
        return true;
    case 4:
    case 12:
    case 14:
        *move = kLeft;
        return true;
    case 8:
    case 10:
    case 11:
        *move = kDown;
        return true;
    case 6:
        *move = previous == kUp ? kRight : kLeft;
        return true;
    case 9:
        *move = previous == kRight ? kDown : kUp;
        return true;
    default:
        return false;
    }
}

bool IsVertical(Direction d)
{
    return d == kUp || d == kDown;
}

} // namespace

RgnHandle TraceOneObject(short x, short y, long* horizontal, long* vertical, long* corners, CGrafPtr port)
{
    if (!port || !horizontal || !vertical || !corners)
        return nullptr;
    OneBitImage image(GetPortBitMapForCopyBits(port));
    RgnHandle region = NewRgn();
    if (!region)
        return nullptr;
    OpenRgn();
    MoveTo(x, y);
    Line(0, 0);
    Direction previous = kDown;
    long cx = x, cy = y;
    bool closed = false;
    for (long step = 0; step < image.StepLimit(); ++step) {
        Direction move;
        if (!Steer(image.Window(cx, cy), previous, &move))
            break;
        bool turned = IsVertical(move) != IsVertical(previous);
        if (IsVertical(move)) {
            *(turned ? horizontal : vertical) += turned ? -1 : 1;
        } else {
            *(turned ? vertical : horizontal) += turned ? -1 : 1;
        }
        if (turned)
            ++*corners;
        short dh = move == kLeft ? -1 : move == kRight ? 1 : 0;
        short dv = move == kUp ? -1 : move == kDown ? 1 : 0;
        Line(dh, dv);
        cx += dh;
        cy += dv;
        previous = move;
        if (cx == x && cy == y) {
            closed = true;
            break;
        }
    }
    CloseRgn(region);
    if (!closed || EmptyRgn(region)) {
        DisposeRgn(region);
        return nullptr;
    }
    OffsetRgn(region, 1, 1);
    return region;
}
