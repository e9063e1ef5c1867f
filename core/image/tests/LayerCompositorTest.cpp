// Layers laid on a port in one pass leave exactly the pixels that the layers drawing themselves one after the
// other leave: both are drawn from the same document into ports of the same noise, one of them with a bits
// bottleneck of its own (which makes every layer draw itself), and compared byte for byte.

#include "LayerTestSupport.h"

#include "image/CDeepGrayGWorld.h"
#include "image/CLayerCompositor.h"
#include "toolbox/base/ParallelFor.h"
#include "toolbox/quickdraw/BandedRows.h"
#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/quickdraw/StackedCopy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

using namespace layer_test;

namespace {

constexpr short kWidth = 29;
constexpr short kHeight = 19;

struct LayerSpec {
    short type = kImageLayer;
    short depth = 32;
    // A percentage. AddLayer does not apply it to a marker layer, which gets a marker colour
    // instead.
    short opacity = 100;
    bool transparent = false;
};

// Rect lists top, left, bottom, right, so the height comes before the width here and in the braces
// of the tests below.
constexpr Rect kWhole { 0, 0, kHeight, kWidth };

// One stack of layers and the way it is put on a port. The defaults draw the whole document at its
// own size onto a 32-bit port of the same size with no clip, so a case need not go on past the
// last argument that differs.
struct Case {
    Case(const char* caseName, std::vector<LayerSpec> caseLayers, long currentLayer = 1, Rect from = kWhole,
        Rect to = kWhole, Rect portBounds = kWhole, short depth = 32, std::vector<Rect> clipRects = {})
        : name(caseName)
        , layers(std::move(caseLayers))
        , current(currentLayer)
        , source(from)
        , destination(to)
        , port(portBounds)
        , portDepth(depth)
        , clip(std::move(clipRects))
    {
    }
    const char* name;
    std::vector<LayerSpec> layers; // top first, as the list holds them
    long current;
    Rect source;
    Rect destination;
    Rect port;
    short portDepth;
    std::vector<Rect> clip; // empty: wide open
    // Not a constructor argument: a test fills it in afterwards. It has an effect only together
    // with clip, since Draw sets no clip at all when that list is empty.
    std::vector<Rect> holes; // taken out of the clip
};

const LayerSpec kOpaque {};
const LayerSpec kHalf { kImageLayer, 32, 50, false };
const LayerSpec kThird { kImageLayer, 32, 30, false };
const LayerSpec kSee { kImageLayer, 32, 0, false };
const LayerSpec kNearly { kImageLayer, 32, 99, false };
const LayerSpec kClear { kImageLayer, 32, 100, true };
const LayerSpec kGrey8 { kImageLayer, 0x80 | 8, 100, false };
const LayerSpec kGrey8Half { kImageLayer, 0x80 | 8, 40, false };
const LayerSpec kColour8 { kImageLayer, 8, 100, true };
const LayerSpec kDirect16 { kImageLayer, 16, 100, false };
const LayerSpec kDirect16Half { kImageLayer, 16, 70, false };
const LayerSpec kDeep12 { kImageLayer, 12, 100, false };
const LayerSpec kDeep16Half { kImageLayer, 0x80 | 16, 60, false };
const LayerSpec kBits { kImageLayer, 1, 100, false };
const LayerSpec kMarker { kMarkerLayer, 1, 100, true };
const LayerSpec kMarkerCopy { kMarkerLayer, 1, 100, false };
const LayerSpec kRedChannel { 4, 32, 100, false };

// Pixel values with those of white and black among them, so that transparent and marker layers show through.
UInt32 RandomValue(std::mt19937& random, int depth)
{
    const RGBColor white = { 0xFFFF, 0xFFFF, 0xFFFF }, black = { 0, 0, 0 };
    const bool direct = depth == 16 || depth == 32;
    const UInt32 mask = depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1;
    // Two of the six outcomes are forced to white or black, about a third of the pixels; plain
    // random 32-bit values would hardly ever hit either. Without direct colour, white is value 0
    // and black is the mask, the highest value.
    switch (random() % 6) {
    case 0:
        return direct ? toolbox::DirectPixelOf(depth, white) : 0;
    case 1:
        return direct ? toolbox::DirectPixelOf(depth, black) : mask;
    default:
        return UInt32(random()) & mask & (depth == 32 ? 0x00FFFFFFu : 0xFFFFFFFFu);
    }
}

void Fill(CLayer* layer, std::mt19937& random)
{
    CGWorld* image = layer->GetImage();
    CGWLocker locker(image, false);
    toolbox::PixelAccess pixels(image->GetPortBits());
    const int width = pixels.Bounds().right - pixels.Bounds().left;
    const int height = pixels.Bounds().bottom - pixels.Bounds().top;
    // A deep grey image takes its values through its own setter, with coordinates from 0, and
    // DeepBufferToGWorld has to follow once they are all set. Other images are written through
    // PixelAccess, whose coordinates start at the bounds' left and top.
    if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(image)) {
        for (short y = 0; y < height; ++y) {
            for (short x = 0; x < width; ++x)
                deep->SetIndexValueOfPixel(
                    (unsigned long)x, (unsigned long)y, (unsigned short)RandomValue(random, deep->GetBitsDepth()));
        }
        deep->DeepBufferToGWorld();
        return;
    }
    for (short y = 0; y < height; ++y) {
        for (short x = 0; x < width; ++x)
            pixels.Set(pixels.Bounds().left + x, pixels.Bounds().top + y, RandomValue(random, pixels.Depth()));
    }
}

// Adds the layer below those already in the document, so calling it in the order of Case::layers
// gives a list with the top layer first. The generator is shared by the layers of a stack, so
// their order also decides their pixels.
CLayer* AddLayer(Document& doc, const LayerSpec& spec, std::mt19937& random)
{
    CLayer* layer = doc.Add(new CLayer(doc.Manager(), spec.type, spec.depth));
    Fill(layer, random);
    if (spec.type == kMarkerLayer) {
        RGBColor marker = { 0xFFFF, 0x8000, 0x1000 };
        layer->SetMarkerColour(&marker);
    } else {
        layer->SetLayerOpacity(spec.opacity);
    }
    if (spec.transparent)
        layer->SetLayerTransparency(true);
    return layer;
}

// Leaves the copies as they are, but is a bottleneck of the port's own: the layers then draw one by one.
void PassBits(const BitMap* bits, const Rect* from, const Rect* to, short mode, RgnHandle mask)
{
    StdBits(bits, from, to, mode, mask);
}

// The port's pixels after the document's layers were drawn into it over noise.
std::vector<UInt8> Draw(const Case& c, Document& doc, bool layerByLayer)
{
    CGWorld port(&c.port, c.portDepth, nullptr, 0);
    CGWLocker locker(&port, true);
    toolbox::PixelAccess pixels(port.GetPortBits());
    const size_t bytes = size_t(pixels.RowBytes()) * size_t(c.port.bottom - c.port.top);
    // The fixed seed gives the ports of two runs the same starting bytes, and noise makes a pixel
    // stand out that one run draws and the other leaves alone. The stretch is the row bytes times
    // the height, so padding at the row ends is compared as well.
    std::mt19937 noise(11);
    for (size_t n = 0; n < bytes; ++n)
        pixels.RowAddress(c.port.top)[n] = UInt8(noise());
    CQDProcs procs;
    if (layerByLayer) {
        SetStdCProcs(&procs);
        procs.bitsProc = PassBits;
        SetPortGrafProcs(port.GetGWorldPort(), &procs);
    }
    // NewRgn gives an empty region, which grows by one rectangle at a time; the three rectangles
    // of the L case become one region this way. The holes come off after the last union, or a
    // later rectangle could fill them again.
    RgnHandle clip = NewRgn();
    for (const Rect& r : c.clip) {
        RgnHandle piece = NewRgn();
        RectRgn(piece, &r);
        UnionRgn(clip, piece, clip);
        DisposeRgn(piece);
    }
    for (const Rect& r : c.holes) {
        RgnHandle hole = NewRgn();
        RectRgn(hole, &r);
        DiffRgn(clip, hole, clip);
        DisposeRgn(hole);
    }
    // With no rectangles the region is still empty and would clip away all drawing, so the port
    // keeps its own clip.
    if (!c.clip.empty())
        SetClip(clip);
    DisposeRgn(clip);
    // CopyBits tints what it copies with the port's foreground and background colours; black on
    // white leaves the colours as they are.
    ForeColor(blackColor);
    BackColor(whiteColor);
    bool channels = false;
    for (CLayer* layer : doc.Manager()->LayersToDraw())
        channels = channels || !layer->RendersAsCopy();
    // Makes sure the two runs take different paths: if the single pass were refused in both, the
    // comparison would hold without testing it. A channel in the stack is the exception, where
    // both runs draw layer by layer. The bottleneck must be in place before this is asked, since
    // it decides the answer too.
    EXPECT_EQ(doc.Manager()->CanCompositeLayers(), !layerByLayer && !channels) << c.name;
    Rect source = c.source, destination = c.destination;
    doc.Manager()->RenderToCurrentPort(&source, &destination);
    // procs is declared after port and so is destroyed before it; the port must not be left
    // pointing at it.
    if (layerByLayer)
        SetPortGrafProcs(port.GetGWorldPort(), nullptr);
    std::vector<UInt8> result(bytes);
    std::memcpy(result.data(), pixels.RowAddress(c.port.top), bytes);
    return result;
}

TEST(LayerCompositor, LaysTheLayersAsTheyWouldDrawThemselves)
{
    // The scales follow from the rectangles: "four times" takes 19 rows by 29 columns to 76 by
    // 116, "three times" takes 14 by 21 to 42 by 63, and "shrunk unevenly" takes 17 by 25 to 7 by
    // 17, a different factor in each direction.
    const Case cases[] = {
        { "three colour layers", { kHalf, kThird, kOpaque } },
        { "a quarter", { kHalf, kThird, kOpaque }, 1, { 0, 0, kHeight, kWidth }, { 0, 0, 5, 7 } },
        { "four times", { kHalf, kThird, kOpaque }, 1, { 0, 0, kHeight, kWidth }, { 0, 0, 76, 116 },
            { 0, 0, 76, 116 } },
        { "three times, an odd part at an odd place", { kNearly, kSee, kOpaque }, 1, { 3, 5, 17, 26 },
            { -7, -11, 35, 52 }, { -10, -20, 40, 45 } },
        { "shrunk unevenly", { kHalf, kOpaque }, 1, { 1, 2, 18, 27 }, { 4, 3, 11, 20 }, { 0, 0, 14, 24 } },
        { "clipped to a rectangle", { kHalf, kOpaque }, 1, { 0, 0, kHeight, kWidth }, { 0, 0, 38, 58 },
            { 0, 0, 38, 58 }, 32, { { 5, 9, 30, 41 } } },
        { "clipped to an L", { kHalf, kOpaque }, 1, { 0, 0, kHeight, kWidth }, { 0, 0, 57, 87 }, { 0, 0, 57, 87 },
            32, { { 0, 0, 10, 87 }, { 0, 0, 57, 13 }, { 40, 60, 50, 70 } } },
        { "transparent white", { kClear, kHalf, kOpaque } },
        { "a transparent bottom layer over white", { kHalf, kClear } },
        { "layers above the current one stay hidden", { kOpaque, kHalf, kThird, kOpaque }, 2 },
        { "layers below the first opaque one stay hidden", { kHalf, kOpaque, kThird, kOpaque } },
        { "grey and colour tables", { kGrey8Half, kColour8, kGrey8 } },
        { "16-bit layers", { kDirect16Half, kHalf, kDirect16 }, 1, { 0, 0, kHeight, kWidth }, { 0, 0, 38, 58 },
            { 0, 0, 38, 58 } },
        { "deep grey", { kDeep16Half, kHalf, kDeep12 }, 1, { 0, 0, kHeight, kWidth }, { 0, 0, 9, 14 } },
        { "1-bit and marker layers", { kMarker, kMarkerCopy, kHalf, kBits } },
        { "a marker over a blended stack", { kMarker, kHalf, kOpaque }, 1, { 0, 0, kHeight, kWidth },
            { 0, 0, 57, 87 }, { 0, 0, 57, 87 } },
        { "a colour channel among them", { kHalf, kRedChannel, kOpaque } },
        { "a 16-bit port", { kHalf, kThird, kOpaque }, 1, { 0, 0, kHeight, kWidth }, { 0, 0, 38, 58 },
            { 0, 0, 38, 58 }, 16 },
        { "an 8-bit port", { kHalf, kGrey8, kOpaque }, 1, { 0, 0, kHeight, kWidth }, { 0, 0, kHeight, kWidth },
            { 0, 0, kHeight, kWidth }, 8 },
        { "a 1-bit port", { kHalf, kOpaque }, 1, { 0, 0, kHeight, kWidth }, { 0, 0, 38, 58 }, { 0, 0, 38, 58 },
            1 },
    };
    for (const Case& c : cases) {
        Document doc(nullptr, kWidth, kHeight);
        std::mt19937 random(7);
        for (const LayerSpec& spec : c.layers)
            AddLayer(doc, spec, random);
        doc.Manager()->SelectLayer(doc.Manager()->GetNthLayer(c.current));
        std::vector<UInt8> stacked = Draw(c, doc, false);
        std::vector<UInt8> oneByOne = Draw(c, doc, true);
        ASSERT_EQ(stacked.size(), oneByOne.size()) << c.name;
        // Stops at the first mismatch, or at the size when there is none, so a failure prints one
        // offset instead of two whole buffers. The size check above keeps the index inside both.
        size_t first = 0;
        while (first < stacked.size() && stacked[first] == oneByOne[first])
            ++first;
        EXPECT_EQ(first, stacked.size()) << c.name << ": the first byte that differs";
    }
}

// Large stacks are laid by several threads in pieces of rows; each piece starts without repeating the row above,
// which another piece lays. What they leave is what one thread leaves, byte for byte: at zooms that repeat and
// skip rows, through a clip with holes, and with a bottom layer that takes another shortcut.
TEST(LayerCompositor, ThreadsLayWhatOneThreadLays)
{
    struct Big {
        short width, height;
        Case c;
    };
    Big cases[] = {
        { 1200, 900, { "a third", { kHalf, kThird, kOpaque }, 1, { 0, 0, 900, 1200 }, { 0, 0, 300, 400 },
                         { 0, 0, 300, 400 } } },
        { 120, 90, { "three and a half times", { kHalf, kThird, kOpaque }, 1, { 0, 0, 90, 120 }, { 0, 0, 315, 420 },
                       { 0, 0, 315, 420 } } },
        { 150, 110, { "clipped with holes", { kHalf, kThird, kOpaque }, 1, { 7, 9, 107, 139 }, { -5, -3, 285, 373 },
                        { 0, 0, 280, 370 }, 32, { { 0, 0, 280, 370 } } } },
        { 130, 100, { "an 8-bit grey bottom layer", { kHalf, kGrey8 }, 1, { 0, 0, 100, 130 }, { 0, 0, 330, 420 },
                        { 0, 0, 330, 420 } } },
    };
    // Index 2 is the case clipped with holes, so the order of the table matters. One hole is a
    // single row high, 150 to 151, while another spans 140 rows, 100 to 240.
    cases[2].c.holes = { { 40, 50, 90, 120 }, { 150, 20, 151, 300 }, { 100, 200, 240, 230 } };
    for (Big& big : cases) {
        const Case& c = big.c;
        Rect laid;
        SectRect(&c.destination, &c.port, &laid);
        // The work is the visible area times the number of layers: 280 × 370 × 3 = 310,800 for the
        // clipped case and 330 × 420 × 2 = 277,200 for the grey one, the smallest. With too little
        // work the second run might not be split, and one thread would be compared with itself.
        ASSERT_GE(long(laid.bottom - laid.top) * (laid.right - laid.left) * long(c.layers.size()),
            4 * toolbox::BandedRows::kPieceWork)
            << c.name << ": too small to be shared out";
        Document doc(nullptr, big.width, big.height);
        std::mt19937 random(5);
        for (const LayerSpec& spec : c.layers)
            AddLayer(doc, spec, random);
        // The worker count is not tied to the document or the port and outlasts both. It is set to
        // 0 before the assertions because ASSERT_EQ leaves the test when it fails, which would
        // otherwise keep 4 workers for the tests that follow.
        toolbox::SetParallelWorkers(1);
        std::vector<UInt8> serial = Draw(c, doc, false);
        toolbox::SetParallelWorkers(4);
        std::vector<UInt8> threaded = Draw(c, doc, false);
        toolbox::SetParallelWorkers(0);
        ASSERT_EQ(serial.size(), threaded.size()) << c.name;
        size_t first = 0;
        while (first < serial.size() && serial[first] == threaded[first])
            ++first;
        EXPECT_EQ(first, serial.size()) << c.name << ": the first byte that differs";
    }
}

TEST(LayerCompositor, OnlyPlainCopiesOnAPortThatTakesThemStraightAreComposited)
{
    Document doc(nullptr, kWidth, kHeight);
    std::mt19937 random(3);
    CLayer* top = AddLayer(doc, kHalf, random);
    CLayer* bottom = AddLayer(doc, kOpaque, random);
    Rect frame { 0, 0, kHeight, kWidth };
    CGWorld port(&frame, 32, nullptr, 0);
    CGWLocker locker(&port, true);
    EXPECT_TRUE(CLayerCompositor::CanComposite({ bottom, top }));
    EXPECT_FALSE(CLayerCompositor::CanComposite({})) << "nothing to lay";
    top->SetLayerType(6);
    EXPECT_FALSE(CLayerCompositor::CanComposite({ bottom, top })) << "a channel draws through its own table";
    // The type has to be back before Composite is tried, so that the bottleneck is the one reason
    // left for it to refuse.
    top->SetLayerType(kImageLayer);

    CQDProcs procs;
    SetStdCProcs(&procs);
    procs.bitsProc = PassBits;
    SetPortGrafProcs(port.GetGWorldPort(), &procs);
    EXPECT_FALSE(toolbox::PortTakesStackedCopies());
    EXPECT_FALSE(CLayerCompositor::Composite({ bottom, top }, frame, frame));
    SetPortGrafProcs(port.GetGWorldPort(), nullptr);
    EXPECT_TRUE(CLayerCompositor::Composite({ bottom, top }, frame, frame));
}

} // namespace
