/*
 * Keeps the screen's size, desktop colour and strip setting, and derives from them the desk
 * region, the painted pixels and a PNG file. The first reading of the size fixes it against
 * SetScreenSize; after that ResizeScreen is the way to change it, and it also updates the desk
 * region, the noted changes and the follower. Fills go through FillScreen, which first makes sure
 * the desktop has been painted once. Drawing by others is reported through NoteDrawn and collected
 * with TakeScreenChanges. All coordinates here have the screen's top left pixel at (0, 0).
 */
#include "toolbox/quickdraw/Screen.h"

#include "toolbox/base/PixelComponents.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/quickdraw/PixelCopier.h"
#include "toolbox/quickdraw/ScreenChanges.h"
#include "toolbox/storage/FileReplacement.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

// The screen's geometry, the desktop and the menu bar strip, and the PNG picture of it all.

namespace {

// A Point holds v before h, so height comes first here and wherever a size is built.
Point gScreenSize = { kMainDeviceHeight, kMainDeviceWidth };
// Set by ScreenSize(), and so by anything that asks for the bounds or the desk region; from then
// on SetScreenSize refuses.
bool gSizeFixed = false;
bool gPainted = false;
bool gStripReserved = true;
// A 0x00RRGGBB word: red 0x5A, green 0x6E, blue 0x8C.
UInt32 gDesktopPixel = 0x005A6E8C;

toolbox::ScreenResizeFollower gResizeFollower = nullptr;

toolbox::ScreenChanges& Changes()
{
    static toolbox::ScreenChanges changes;
    return changes;
}

bool IsAcceptableSize(short width, short height)
{
    return width >= toolbox::kMinScreenSide && height >= toolbox::kMinScreenSide && width <= kMaxPixelMapSide
        && height <= kMaxPixelMapSide;
}

Rect DeskRect()
{
    Rect desk = toolbox::ScreenBounds();
    if (gStripReserved)
        desk.top = toolbox::kMenuBarHeight;
    return desk;
}

constexpr UInt32 kWhitePixel = toolbox::GreyPixel32(255);
constexpr UInt32 kBlackPixel = 0x00000000;

const UInt32* ScreenRow(short v)
{
    const PixMap& map = **(**GetMainDevice()).gdPMap;
    // The mask drops the top bit of rowBytes, which in a PixMap is a flag and not part of the row
    // length.
    return reinterpret_cast<const UInt32*>(map.baseAddr + long(v - map.bounds.top) * (map.rowBytes & 0x7FFF));
}

// Paints the desktop and the menu bar strip the first time the screen is shown as a desktop, so that
// plain QuickDraw use of the main device keeps its white pixels.
void PaintOnce()
{
    if (gPainted)
        return;
    // Set before painting, because PaintDesktop and FillScreen call back into PaintOnce; set
    // afterwards, the calls would recurse without end.
    gPainted = true;
    toolbox::PaintDesktop(GetGrayRgn());
    toolbox::PaintMenuBarStrip();
}

// Owns a stdio stream and the libpng structures for one picture. The order is construct, IsOpen,
// Write, Close; Close's result counts too, since buffered bytes may fail only when they are
// flushed.
class PngFile {
public:
    // Writes through a descriptor of its own, a duplicate of the one given.
    explicit PngFile(int descriptor)
    {
        int own = dup(descriptor);
        mFile = own < 0 ? nullptr : fdopen(own, "wb");
        if (own >= 0 && !mFile)
            close(own);
    }
    ~PngFile()
    {
        if (mPng)
            png_destroy_write_struct(&mPng, &mInfo);
        if (mFile)
            std::fclose(mFile);
    }
    PngFile(const PngFile&) = delete;
    PngFile& operator=(const PngFile&) = delete;

    bool IsOpen() const { return mFile; }

    // Writes width x height pixels from rows of 0x00RRGGBB words; false on any failure.
    bool Write(Point size)
    {
        mPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        mInfo = mPng ? png_create_info_struct(mPng) : nullptr;
        if (!mInfo)
            return false;
        // Allocated before setjmp, so that a libpng error jumping back there still leaves the
        // vector to be destroyed by the normal return.
        std::vector<png_byte> row(size_t(size.h) * 3);
        if (setjmp(png_jmpbuf(mPng)))
            return false;
        png_init_io(mPng, mFile);
        png_set_IHDR(mPng, mInfo, size.h, size.v, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
            PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(mPng, mInfo);
        for (short v = 0; v < size.v; ++v) {
            const UInt32* pixels = ScreenRow(v);
            for (short h = 0; h < size.h; ++h) {
                row[size_t(h) * 3] = png_byte(toolbox::Red32(pixels[h]));
                row[size_t(h) * 3 + 1] = png_byte(toolbox::Green32(pixels[h]));
                row[size_t(h) * 3 + 2] = png_byte(toolbox::Blue32(pixels[h]));
            }
            png_write_row(mPng, row.data());
        }
        png_write_end(mPng, nullptr);
        return true;
    }

    bool Close()
    {
        FILE* file = mFile;
        // Cleared so that the destructor does not close the stream a second time.
        mFile = nullptr;
        return std::fflush(file) == 0 && std::fclose(file) == 0;
    }

private:
    FILE* mFile = nullptr;
    png_structp mPng = nullptr;
    png_infop mInfo = nullptr;
};

} // namespace

short GetMBarHeight()
{
    return toolbox::kMenuBarHeight;
}

// The region is made once and the same handle is returned each time. ResizeScreen and
// SetMenuBarStripReserved rewrite it in place, so a caller must neither dispose of it nor change
// it.
RgnHandle GetGrayRgn()
{
    static RgnHandle gray = [] {
        RgnHandle rgn = NewRgn();
        Rect desk = DeskRect();
        RectRgn(rgn, &desk);
        return rgn;
    }();
    return gray;
}

OSStatus GetAvailableWindowPositioningBounds(GDHandle inDevice, Rect* outAvailableRect)
{
    if (!inDevice || !*inDevice || !outAvailableRect)
        return paramErr;
    *outAvailableRect = (**inDevice).gdRect;
    if (inDevice == GetMainDevice() && outAvailableRect->top < toolbox::kMenuBarHeight)
        outAvailableRect->top = toolbox::kMenuBarHeight;
    return noErr;
}

namespace toolbox {

bool SetScreenSize(short width, short height)
{
    if (gSizeFixed || !IsAcceptableSize(width, height))
        return false;
    gScreenSize = { height, width };
    return true;
}

Point ScreenSize()
{
    gSizeFixed = true;
    return gScreenSize;
}

Rect ScreenBounds()
{
    Point size = ScreenSize();
    return Rect { 0, 0, size.v, size.h };
}

bool ResizeScreen(short width, short height)
{
    Rect oldBounds = ScreenBounds();
    if (!IsAcceptableSize(width, height))
        return false;
    if (width == oldBounds.right && height == oldBounds.bottom)
        return true;
    // Comes before any state here changes, so a refusal leaves size, desk region and noted changes
    // as they were.
    if (!ResizeMainDevice(Point { height, width }))
        return false;
    gScreenSize = { height, width };
    Rect desk = DeskRect();
    RectRgn(GetGrayRgn(), &desk);
    // Changes noted before may lie off the smaller screen: all of it counts as changed now.
    Changes().Take();
    Changes().Add(ScreenBounds());
    if (gPainted) {
        // What the screen gained shows the desktop until a window is drawn there.
        RgnHandle gained = NewRgn();
        RgnHandle old = NewRgn();
        RectRgn(old, &oldBounds);
        // Growing from 640 x 480 to 800 x 600 gives columns 640 to 799 and rows 480 to 599, less a
        // reserved strip. Shrinking both sides gives an empty region.
        DiffRgn(GetGrayRgn(), old, gained);
        FillScreen(gained, gDesktopPixel);
        DisposeRgn(old);
        DisposeRgn(gained);
        PaintMenuBarStrip();
    }
    // Called last, when size, desk region and pixels already match the new screen; the old bounds
    // are passed because they can no longer be asked for.
    if (gResizeFollower)
        gResizeFollower(oldBounds);
    return true;
}

void SetScreenResizeFollower(ScreenResizeFollower follower)
{
    gResizeFollower = follower;
}

void NoteDrawn(const BitMap* dst, const Rect& area)
{
    if (!dst || !IsScreenMemory(dst->baseAddr))
        return;
    const Rect& bounds = dst->bounds;
    Rect screen = ScreenBounds();
    // Subtracting the bit map's origin turns local coordinates into screen ones: with bounds.left
    // -100, area.left 20 becomes 120. The clamp works on ints before narrowing, since the
    // difference of two shorts may not fit in SInt16. An area wholly off the screen collapses to
    // an empty rectangle.
    Rect global = { SInt16(std::clamp(area.top - bounds.top, 0, int(screen.bottom))),
        SInt16(std::clamp(area.left - bounds.left, 0, int(screen.right))),
        SInt16(std::clamp(area.bottom - bounds.top, 0, int(screen.bottom))),
        SInt16(std::clamp(area.right - bounds.left, 0, int(screen.right))) };
    Changes().Add(global);
}

std::vector<Rect> TakeScreenChanges()
{
    return Changes().Take();
}

const BitMap* ScreenBits()
{
    // A PixMap begins with the same base address, row bytes and bounds as a BitMap, which lets it
    // be passed as one.
    return reinterpret_cast<const BitMap*>(*(**GetMainDevice()).gdPMap);
}

UInt32 ScreenPixel(short h, short v)
{
    Point size = ScreenSize();
    // Points off the screen give 0, which is also the value of a black pixel.
    if (h < 0 || v < 0 || h >= size.h || v >= size.v)
        return 0;
    PaintOnce();
    return ScreenRow(v)[h] & 0x00FFFFFF;
}

void FillScreen(RgnHandle rgn, UInt32 value)
{
    PaintOnce(); // what is drawn now must not be painted over by the first desktop paint
    if (rgn)
        PixelCopier::Fill(ScreenBits(), rgn, value, nullptr);
}

void FillScreenRect(const Rect& r, UInt32 value)
{
    toolbox::OwnedRegion rgn;
    RectRgn(rgn.get(), &r);
    FillScreen(rgn.get(), value);
}

// Changes only the stored value; pixels already on the screen keep the old colour until the
// desktop is painted again.
void SetDesktopColor(const RGBColor& color)
{
    gDesktopPixel = toolbox::DirectPixelOf(32, color);
}

UInt32 DesktopPixel()
{
    return gDesktopPixel;
}

void PaintDesktop(RgnHandle rgn)
{
    PaintOnce();
    toolbox::OwnedRegion desk;
    // Cutting to the desk region keeps the desktop colour out of a reserved menu bar strip.
    SectRgn(rgn, GetGrayRgn(), desk.get());
    FillScreen(desk.get(), gDesktopPixel);
}

void SetMenuBarStripReserved(bool reserved)
{
    // Must precede DeskRect(), which reads the flag. Only the region is updated here; nothing is
    // repainted.
    gStripReserved = reserved;
    Rect desk = DeskRect();
    RectRgn(GetGrayRgn(), &desk);
}

bool IsMenuBarStripReserved()
{
    return gStripReserved;
}

void PaintMenuBarStrip()
{
    if (!gStripReserved)
        return;
    Rect bar = ScreenBounds();
    bar.bottom = kMenuBarHeight;
    FillScreenRect(bar, kWhitePixel);
    // Narrows the rectangle to its last row for the black line: for a strip 20 high, row 19.
    bar.top = SInt16(bar.bottom - 1);
    FillScreenRect(bar, kBlackPixel);
}

OSErr WriteScreenPNG(const char* path)
{
    if (!path || !*path)
        return paramErr;
    PaintOnce();
    FileReplacement replacement(path);
    OSErr err = replacement.Begin();
    if (err != noErr)
        return err;
    PngFile file(replacement.Descriptor());
    if (!file.IsOpen())
        return ioErr;
    bool written = file.Write(ScreenSize());
    // Close runs even when writing failed, and on success flushes the data before Commit; any
    // failure returns without committing.
    if (!file.Close() || !written)
        return ioErr;
    return replacement.Commit();
}

} // namespace toolbox
