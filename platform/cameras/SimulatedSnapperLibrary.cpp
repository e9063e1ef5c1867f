// The simulated Snapper board library: the boards of the sensor's script (or of QUORVEX_SNAPPER_BOARDS), their
// image and display objects, DIG-16 captures over the simulated sensor that follow the region of interest, the
// data width, the look-up table and the stream's pixel count, and each board's serial line on the terminal its
// model names (a camera peer's pseudo-terminal).
//
// A capture keeps the board busy for the model's busy period a frame, then writes its frames at once. A hanging
// capture ("DIG16_capture_to_image" set to hang) never completes: the blocking wait ends at the largest of the
// board's time-outs with a time-out error, or when the capture is aborted. Scripted statuses replace an entry's
// work; errors are reported through the reporting callback on the calling thread.
//
// The Snapper-24 and Snapper-8 boards digitise the sensor's pattern as video of their standard's size (640 x 480
// for standard 1, 768 x 576 for 2): 0x00RRGGBB words for image format 15, 16-bit grey words for 5, grey bytes
// otherwise. Their levels are taken in steps of four; their fields alternate with every look at the incoming one.

#include "SimulatedSensor.h"
#include "SnapperBoard.h"
#include "toolbox/base/PixelComponents.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

extern "C" {
__attribute__((visibility("default"))) void* Pimage_array[64] = {};
}

namespace {

using Clock = std::chrono::steady_clock;

// kStreamFlag is a bit of Image::flags, and kDataPointer is the one selector TMG_image_set_ptr
// accepts. At an exposure of 100000 µs the grey weight of 10 comes to a factor of exactly 1, so a
// grey sample equals pattern plus noise: at most 255 * 32 + 1024 + 63 = 9247, which stays clear of
// the clip at 16383.
enum : std::uint32_t { kStreamFlag = 64, kDataPointer = 100, kSimulatedExposure = 100000 };
// The first handle of each kind. The ranges start apart, so a handle of one kind passed where
// another is expected normally finds nothing. A board's capture module has handle 0x100 plus the
// board's index.
enum : ASLHandle { kSnapperHandles = 0x100, kImageHandles = 0x1000, kDisplayHandles = 0x2000 };

// An image's data points either into its own memory (owned) or at memory the caller lent through
// TMG_image_set_ptr (not owned). The entries that free or enlarge a buffer look at owned first, so
// that they leave the caller's memory alone.
struct Image {
    std::uint8_t* data = nullptr;
    bool owned = false;
    // Bytes usable at data while it is owned. It is 0 for a caller's pointer, whose size the
    // library is not told, so a 0 here does not mean that there is no data.
    std::size_t capacity = 0;
    std::uint32_t flags = 0;
    // The library's own frame memory, kept while its data is freed as a board's mapped frame memory would be, so
    // that the next grab into the image writes into pages already there.
    std::unique_ptr<std::uint8_t[]> memory;
    // Size of memory, which outlives TMG_image_free_data. GiveBuffer compares with this rather
    // than with capacity, which is 0 after a free.
    std::size_t memorySize = 0;
    // The board's noiseless frame that memory holds (its number), 0 for none: a board hands an unchanged frame
    // on without the processor's help, so it is not copied there again.
    std::uint64_t heldFrame = 0;
};

// Where an image is drawn. The pixel map belongs to the caller and is looked up through its handle
// again at every draw, so it must stay valid as long as the display is used.
struct Display {
    PixMapHandle pixels = nullptr;
    ASLROI roi = {};
};

// No thread drives these states. A start makes a capture Running, an abort makes it Aborted, and
// it becomes Complete or TimedOut only when some entry looks at it, through Advance for DIG-16
// captures or VideoComplete for video ones. A capture nobody looks at stays Running.
enum class Capture { Idle, Running, Complete, Aborted, TimedOut };

// One slot of the library's board list. Its index gives both handles (base is index + 1, capture
// module is 0x100 + index), so slots must not move while any board is created.
struct Board {
    simcamera::SnapperBoardModel model;
    bool created = false;
    int uart = -1;
    // The line's settings as the camera set them, kept by the board's UART whatever is plugged into it.
    std::optional<termios> uartSettings;
    std::uint32_t cameraType = 0;
    // Both are in sensor coordinates. The region may reach past the active area; MakeFrame fills
    // the part outside with 0.
    ASLROI roi = {}, active = {};
    // bytes is how a pixel is stored, imageBits how many of its bits carry data. They are set by
    // separate entries, and Delivered heeds imageBits only when pixels are not one byte wide.
    std::uint32_t imageBits = 8, bytes = 1;
    // Empty means that no table was loaded, and samples then pass through unchanged. Otherwise it
    // holds exactly model.lutEntries values.
    std::vector<std::uint16_t> lut;
    // In milliseconds from the start of the capture, for all its frames together.
    std::uint32_t timeOut = 5000;
    // Pixels of a whole stream, not of one frame: with a region of 1024 x 1024, a value of 4194304
    // asks for 4 frames.
    std::uint32_t streamPixels = 0;
    // The image last named by a set_image entry; TMG_image_malloc_a_strip finds through it the
    // board whose region gives the size.
    ASLHandle target = 0;
    Capture capture = Capture::Idle;
    // The image a capture writes to. It is kept after the capture ends, because TMG_display_image
    // uses it to learn which board's region and pixel size describe the image.
    ASLHandle capturing = 0;
    Clock::time_point started;
    std::uint32_t frames = 1;
    // Without noise every frame of a set-up is the same: the last one, and the set-up it was made with.
    std::vector<std::uint8_t> lastFrame;
    // Compared as a whole with SetUpOf's answer; any difference makes the frame anew.
    std::vector<std::uint32_t> lastSetUp;
    // The number SNP24_read_video_data gave lastFrame. An image whose heldFrame equals it already
    // has these bytes in its memory.
    std::uint64_t lastFrameNumber = 0;
    // The Snapper-24 and Snapper-8: their video set-up and the field the video is in.
    std::uint32_t standard = 2, inputFormat = 0, imageFormat = 2;
    // The first three can be set and are kept to multiples of four, which these defaults already
    // are; the fourth stays as it is.
    std::uint8_t levels[4] = { 80, 172, 84, 0 };
    std::int16_t videoArea[4] = { 0, 0, 767, 575 };
    bool fieldOne = false;
};

// Everything here is guarded by lock. Images and displays sit in maps so that a pointer to one
// stays good while others are created or destroyed; a pointer to a board is good only while the
// lock is held, since BASE_create may rebuild the list.
struct Library {
    std::mutex lock;
    std::vector<Board> boards;
    std::map<ASLHandle, Image> images;
    std::map<ASLHandle, Display> displays;
    ASLHandle nextImage = kImageHandles, nextDisplay = kDisplayHandles;
    ASLErrorReporter reporter = nullptr;
};

// Built at the first call, so it is ready even for an entry called while other static objects are
// still being set up.
Library& TheLibrary()
{
    static Library library;
    return library;
}

// Must be called without the lock. It takes the lock just to copy the callback and calls it after
// letting go, so that a callback may itself call entries of the library; under the held lock, that
// would deadlock on a mutex that is not recursive.
void Report(const char* function, ASLStatus status)
{
    ASLErrorReporter reporter;
    {
        std::lock_guard<std::mutex> hold(TheLibrary().lock);
        reporter = TheLibrary().reporter;
    }
    if (reporter && ASLErrorOf(status))
        reporter(function, status, "simulated board error");
}

// The scripted status of the call, or what body answers; errors reported.
template <typename Body> ASLStatus Answer(const char* function, Body body)
{
    // TakeCall both counts the call and uses up a scripted status, so it must run once per entry
    // call. An entry that waits keeps its loop inside body for that reason. With a scripted status
    // body does not run at all, so not even the handle is checked.
    const long scripted = simcamera::TakeCall(function);
    const ASLStatus status = scripted ? ASLStatus(scripted) : body();
    Report(function, status);
    return status;
}

// The lock covers body alone and is free again before Answer reports. A body must not call another
// entry or Report, as both take the same lock.
template <typename Body> ASLStatus Locked(const char* function, Body body)
{
    return Answer(function, [&] {
        std::lock_guard<std::mutex> hold(TheLibrary().lock);
        return body();
    });
}

// Entries call this before they check the handle or ask for a scripted status, so the notes also
// contain calls that then fail.
void Note(const char* function, std::initializer_list<long> arguments)
{
    simcamera::NoteArguments(function, arguments);
}

// Base handles count from 1, so 0 is no board. The bounds are tested before the slot is read, and
// a destroyed board's slot counts as absent. Call it with the lock held.
Board* BoardOf(ASLHandle base)
{
    auto& boards = TheLibrary().boards;
    if (base < 1 || base > boards.size() || !boards[base - 1].created)
        return nullptr;
    return &boards[base - 1];
}

// Turns a capture module's handle into a base handle: 0x100 becomes 1, 0x101 becomes 2. A handle
// below 0x100 lands outside the valid range after the subtraction, and BoardOf refuses it. A board
// without a capture module is refused too.
Board* BoardOfSnapper(ASLHandle snapper)
{
    Board* board = BoardOf(snapper - kSnapperHandles + 1);
    return board && board->model.captureModule ? board : nullptr;
}

// The pointer stays good until the image is destroyed. Code that lets go of the lock must keep the
// handle and look it up again, as Advance does for a running capture.
Image* ImageOf(ASLHandle image)
{
    auto found = TheLibrary().images.find(image);
    return found == TheLibrary().images.end() ? nullptr : &found->second;
}

// The number of address bits the table fills, rounded down: 4096 entries give 12, 256 give 8, 5000
// also give 12, and none give 0.
int BitsOf(std::uint32_t entries)
{
    return entries ? std::bit_width(entries) - 1 : 0;
}

// Whether the far end of the terminal has closed it: the camera's cable pulled out.
bool HungUp(int uart)
{
    // A time-out of 0 asks without waiting, which matters because callers hold the library's lock.
    // poll reports POLLHUP and POLLERR whether or not they are asked for.
    pollfd look = { uart, POLLIN, 0 };
    return ::poll(&look, 1, 0) > 0 && (look.revents & (POLLHUP | POLLERR)) != 0;
}

// May be called on a line that is already closed. The -1 tells OpenUart to open the terminal
// again.
void CloseUart(Board& board)
{
    if (board.uart >= 0)
        ::close(board.uart);
    board.uart = -1;
}

// The board's UART is always there: a terminal whose far end hung up is let go and the one at the path now (the
// cable plugged in again) taken, with the settings the camera gave the line.
void OpenUart(Board& board)
{
    // The hang-up test has to come first: a descriptor left over from a closed terminal is still 0
    // or more, and the next test would keep it.
    if (board.uart >= 0 && HungUp(board.uart))
        CloseUart(board);
    if (board.uart >= 0 || board.model.uart.empty())
        return;
    // Non-blocking, so that the read and write loops keep to their own deadlines, and O_NOCTTY so
    // that the terminal cannot become the program's controlling one.
    board.uart = ::open(board.model.uart.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // A terminal that cannot be opened is treated like nothing connected. uart stays -1, and the
    // next serial call tries again.
    if (board.uart < 0)
        return;
    termios settings;
    // Settings made through BASE_serial_set_parameter win over the defaults. Without them the line
    // starts raw at 9600 baud; raw, because a terminal's usual echo and line-end handling would
    // alter the bytes between program and camera.
    if (board.uartSettings) {
        ::tcsetattr(board.uart, TCSANOW, &*board.uartSettings);
    } else if (::tcgetattr(board.uart, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::cfsetspeed(&settings, B9600);
        ::tcsetattr(board.uart, TCSANOW, &settings);
    }
}

// One sample as the board delivers it: the camera's data through the look-up table, in the image's width.
std::uint32_t Delivered(const Board& board, long u, long v, unsigned long frame, bool noise)
{
    const std::int32_t width = std::int32_t(board.model.dataWidth);
    const std::uint32_t sample = simcamera::Sample(u, v, simcamera::kGrey, frame, kSimulatedExposure, noise);
    // Samples have 14 significant bits and are brought to the camera's width: 12-bit data turns
    // 9184 into 9184 >> 2 = 2296, 16-bit data shifts left by 2 instead.
    std::uint32_t raw = width <= 14 ? sample >> (14 - width) : sample << (width - 14);
    const int lutBits = BitsOf(board.model.lutEntries);
    // Aligns the data's top bit with the table's top address bit. 12-bit data uses a 4096-entry
    // table directly; with 256 entries its four lowest bits are dropped, so 2296 looks up entry
    // 143.
    std::uint32_t index = lutBits >= width ? raw << (lutBits - width) : raw >> (width - lutBits);
    index = std::min<std::uint32_t>(index, board.model.lutEntries - 1);
    const std::uint32_t mapped = board.lut.empty() ? index : board.lut[index];
    // Single-byte images take the top 8 bits whatever imageBits says.
    const int bits = board.bytes == 1 ? 8 : int(board.imageBits);
    // Table values are taken to be as wide as its address. With 4096 entries and no table loaded,
    // 2296 becomes 2296 >> 4 = 143 in an 8-bit image, stays 2296 at 12 bits and becomes 36736 at
    // 16 bits.
    return bits <= lutBits ? mapped >> (lutBits - bits) : mapped << (bits - lutBits);
}

// The right and bottom edges are exclusive: with an active area of 1024 columns from 0, column
// 1023 is inside and 1024 outside.
bool Outside(const Board& board, long u, long v)
{
    return u < board.active.x || v < board.active.y || u >= board.active.x + board.active.width
        || v >= board.active.y + board.active.height;
}

// A negative width or height counts as 0, since converting it straight to size_t would give an
// enormous size. A region of 1024 x 1024 at two bytes takes 2097152 bytes.
std::size_t FrameBytes(const Board& board)
{
    return std::size_t(std::max<int>(board.roi.width, 0)) * std::size_t(std::max<int>(board.roi.height, 0))
        * board.bytes;
}

// Writes the rows top to bottom without padding; out needs room for FrameBytes. u and v are sensor
// coordinates, so moving the region shows another part of the pattern instead of starting it
// afresh.
void MakeFrame(const Board& board, unsigned long frame, bool noise, std::uint8_t* out)
{
    for (long v = board.roi.y; v < board.roi.y + board.roi.height; ++v)
        for (long u = board.roi.x; u < board.roi.x + board.roi.width; ++u) {
            const std::uint32_t value = Outside(board, u, v) ? 0 : Delivered(board, u, v, frame, noise);
            if (board.bytes == 1) {
                *out++ = std::uint8_t(value);
            } else {
                // Copied rather than stored through a 16-bit pointer, because out may point into a
                // caller's memory of any alignment.
                const auto word = std::uint16_t(value);
                std::memcpy(out, &word, 2);
                out += 2;
            }
        }
}

// What a frame depends on besides its number and noise.
std::vector<std::uint32_t> SetUpOf(const Board& board)
{
    // Whatever changes a pixel must be listed here, or noiseless captures go on repeating the
    // frame made before the change. The model is left out because it changes only when BASE_create
    // rebuilds the boards, which empties the kept frame as well.
    std::vector<std::uint32_t> setUp
        = { std::uint32_t(board.roi.x), std::uint32_t(board.roi.y), std::uint32_t(board.roi.width),
              std::uint32_t(board.roi.height), std::uint32_t(board.active.x), std::uint32_t(board.active.y),
              std::uint32_t(board.active.width), std::uint32_t(board.active.height), board.imageBits, board.bytes };
    // The table goes last because its length varies; the ten values before it keep their places.
    setUp.insert(setUp.end(), board.lut.begin(), board.lut.end());
    return setUp;
}

// Writes all frames of a finished DIG-16 capture back to back. image.data must be set and have
// room for board.frames times FrameBytes.
void WriteFrames(Board& board, Image& image)
{
    // The library's memory is about to be overwritten, so the video frame number noted for it no
    // longer holds. When data is the caller's, the library's memory is not touched and the number
    // stays true.
    if (image.owned)
        image.heldFrame = 0;
    // Read once, so that every frame of one capture agrees even if a test switches noise
    // meanwhile.
    const bool noise = simcamera::NoiseOn();
    const std::size_t frameBytes = FrameBytes(board);
    for (std::uint32_t f = 0; f < board.frames; ++f) {
        // Taken even when the frame turns out to be a repeat, so that frame numbers keep counting
        // deliveries.
        const unsigned long frame = simcamera::NextFrame();
        std::uint8_t* out = image.data + f * frameBytes;
        if (noise) {
            MakeFrame(board, frame, noise, out);
            continue;
        }
        std::vector<std::uint32_t> setUp = SetUpOf(board);
        // Without noise the frame number has no effect on the samples, so one rendering serves
        // until the set-up changes. Comparing the size as well keeps the copy below within
        // lastFrame.
        if (setUp != board.lastSetUp || board.lastFrame.size() != frameBytes) {
            board.lastFrame.resize(frameBytes);
            MakeFrame(board, frame, noise, board.lastFrame.data());
            board.lastSetUp = std::move(setUp);
        }
        std::memcpy(out, board.lastFrame.data(), frameBytes);
    }
}

// Moves a running capture on: completes it once its busy period is over, times it out past the time-out.
void Advance(Board& board)
{
    // Only a running capture can move on, so one that was aborted or timed out writes nothing into
    // its image later.
    if (board.capture != Capture::Running)
        return;
    const auto elapsed = Clock::now() - board.started;
    // Tested before completion: with a time-out of 5000 ms and a busy period of 100 ms, a capture
    // first looked at after 6 s is timed out and its frames are not written. This is also what
    // ends a hanging capture.
    if (elapsed > std::chrono::milliseconds(board.timeOut)) {
        board.capture = Capture::TimedOut;
        return;
    }
    // The busy period counts for each frame: 40 ms and 3 frames keep the capture running for 120
    // ms, and then all three appear together.
    if (simcamera::Hangs("DIG16_capture_to_image")
        || elapsed < std::chrono::milliseconds(board.model.busyMilliseconds * long(board.frames)))
        return;
    // Looked up by handle again, because the image may have been destroyed or its data freed since
    // the start. The capture then completes without writing anything.
    Image* image = ImageOf(board.capturing);
    if (image && image->data)
        WriteFrames(board, *image);
    board.capture = Capture::Complete;
}

// Idle falls under the default and answers complete, so waiting on a board that never captured
// returns at once.
ASLStatus CaptureStatus(const Board& board)
{
    switch (board.capture) {
    case Capture::Running:
        return kASLCaptureRunning;
    case Capture::Aborted:
        return ASLError(kASLErrAborted);
    case Capture::TimedOut:
        return ASLError(kASLErrTimeout);
    default:
        return kASLCaptureComplete;
    }
}

// The library's own buffer of an image that has none, large enough for the board's region.
bool GiveBuffer(Image& image, std::size_t bytes)
{
    // A caller's pointer is kept whatever its size, since it is not the library's to replace. An
    // owned buffer is kept when it is large enough.
    if (image.data && (!image.owned || image.capacity >= bytes))
        return true;
    // The memory only grows: a smaller frame reuses it, and a larger one replaces it without
    // carrying the old contents over. New memory holds no known frame, hence the reset of
    // heldFrame.
    if (image.memorySize < bytes) {
        // The non-throwing form turns a failed allocation into a false answer, which callers
        // report as kASLErrNoMemory, instead of an exception leaving through a C entry.
        image.memory.reset(new (std::nothrow) std::uint8_t[std::max<std::size_t>(bytes, 1)]);
        image.memorySize = image.memory ? bytes : 0;
        image.heldFrame = 0;
    }
    // Also the way back after TMG_image_free_data: the same memory is attached again, neither
    // cleared nor copied, and heldFrame still describes it. capacity may therefore exceed the
    // bytes asked for.
    image.data = image.memory.get();
    image.owned = image.data != nullptr;
    image.capacity = image.memorySize;
    return image.data != nullptr;
}

// Scales 0..255 to the range of one colour component at this depth. 255 gives exactly the largest
// component and values between are rounded down; equal components make the pixel grey.
UInt32 GreyPixel(int depth, std::uint32_t level)
{
    const UInt32 c = level * toolbox::ComponentMax(depth) / 255;
    return toolbox::PixelOf(depth, c, c, c);
}

// The Snapper-24 and Snapper-8 and their other types (144, 152).
bool IsVideoBoard(const Board& board)
{
    // The low three bits do not count towards the kind of board, so 178 is taken as 176. That
    // matters because BASE_get_parameter answers the type with bit 2 set.
    const std::uint8_t type = board.model.type & 0xF8;
    return type == kSnapper24Board || type == kSnapper8Board || type == 144 || type == 152;
}

// Draws the image's first frame at the display region's corner without scaling, clipped to the
// pixel map. The image is read by the board's present region and pixel size, so these must still
// be the ones it was captured with.
void CopyToPixels(const Board& board, const Image& image, const Display& display)
{
    PixMap& map = **display.pixels;
    // The two top bits of a pixel map's rowBytes are flags, not length: 0x8C00 means rows of
    // 0x0C00 = 3072 bytes, or 768 pixels of 32 bits.
    const long rowBytes = map.rowBytes & 0x3FFF;
    // bounds need not start at 0. Only its size counts here, and display positions are measured
    // from the map's first pixel.
    const long mapWidth = map.bounds.right - map.bounds.left, mapHeight = map.bounds.bottom - map.bounds.top;
    // The smaller of the display's and the frame's extents, so neither a large display region nor
    // a large frame leads past the other's end.
    const long rows = std::min<long>(display.roi.height, board.roi.height);
    const long columns = std::min<long>(display.roi.width, board.roi.width);
    for (long v = 0; v < rows; ++v) {
        const long y = display.roi.y + v;
        if (y < 0 || y >= mapHeight)
            continue;
        auto* row = reinterpret_cast<std::uint8_t*>(map.baseAddr) + y * rowBytes;
        if (IsVideoBoard(board) && map.pixelSize == int(board.bytes * 8)) {
            // Video data is in the pixels' own format already: the row's part inside the map is copied whole.
            const long first = std::max<long>(0, -display.roi.x);
            // Example: at x = -10 with 768 columns and a map 640 wide, first is 10 and last is
            // min(768, 650) = 650, so 640 pixels land in columns 0 to 639.
            const long last = std::min<long>(columns, mapWidth - display.roi.x);
            if (last > first)
                std::memcpy(row + (display.roi.x + first) * board.bytes,
                    image.data + (std::size_t(v) * std::size_t(board.roi.width) + std::size_t(first)) * board.bytes,
                    std::size_t(last - first) * board.bytes);
            continue;
        }
        for (long u = 0; u < columns; ++u) {
            const long x = display.roi.x + u;
            if (x < 0 || x >= mapWidth)
                continue;
            // The row length is that of the board's region, not of the clipped columns; otherwise
            // each row would start too early in the image.
            const std::size_t at = std::size_t(v) * std::size_t(board.roi.width) + std::size_t(u);
            std::uint32_t level = image.data[at * board.bytes];
            if (board.bytes == 2) {
                std::uint16_t word;
                std::memcpy(&word, image.data + at * 2, 2);
                // Brings a word down to 8 bits by its significant width: a 12-bit 2296 becomes
                // 2296 >> 4 = 143.
                level = board.imageBits > 8 ? word >> (board.imageBits - 8) : word;
            }
            // An 8-bit map gets the level itself as its pixel value, deeper maps get a grey
            // colour. At other depths nothing is drawn.
            if (map.pixelSize == 8) {
                row[x] = std::uint8_t(level);
            } else if (map.pixelSize == 16) {
                const auto pixel = std::uint16_t(GreyPixel(16, level));
                std::memcpy(row + x * 2, &pixel, 2);
            } else if (map.pixelSize == 32) {
                const UInt32 pixel = GreyPixel(32, level);
                std::memcpy(row + x * 4, &pixel, 4);
            }
        }
    }
}

// Answers null for a name it does not know, which BASE_get_property turns into a parameter error.
// The texts are constants, so the pointers stay good.
const char* PropertyText(const char* name)
{
    static const std::map<std::string, const char*> kProperties
        = { { "mapdate", "2001-03-14" }, { "mapfpga_name", "dm16" }, { "mapfpga", "rev C" }, { "micro", "simulated" },
              { "micro_revlevel", "3" }, { "revlevel", "2" }, { "snapclk", "40 MHz" } };
    auto found = kProperties.find(name ? name : "");
    return found == kProperties.end() ? nullptr : found->second;
}

// An entry of the DIG-16 board: body answers for the board, which must exist.
template <typename Body> ASLStatus OnBoard(const char* function, ASLHandle snapper, Body body)
{
    return Locked(function, [&] {
        Board* board = BoardOfSnapper(snapper);
        return board ? body(board) : ASLError(kASLErrBadHandle);
    });
}

// A DIG-16 entry that only sets the board up: the call and its arguments are noted.
template <typename... Values> ASLStatus NotedSetting(const char* function, ASLHandle snapper, Values... values)
{
    Note(function, { long(values)... });
    return Locked(function, [&] { return BoardOfSnapper(snapper) ? ASLStatus(0) : ASLError(kASLErrBadHandle); });
}

} // namespace

// C linkage keeps the entry names unmangled and default visibility exports them, so that they can
// be found by name in the built library.
#define ASL_ENTRY extern "C" __attribute__((visibility("default"))) ASLStatus

// There is one callback for the whole library, and the latest one set wins; mode 0 switches
// reporting off. The call bypasses Answer, so it is neither counted nor open to a scripted status.
ASL_ENTRY ASL_err_set_reporting(std::uint32_t mode, ASLErrorReporter reporter)
{
    std::lock_guard<std::mutex> hold(TheLibrary().lock);
    TheLibrary().reporter = mode ? reporter : nullptr;
    return 0;
}

// Each call opens the first board not yet open. With two boards the answers are 1, 2 and then
// kASLErrNoBoard; after board 1 is destroyed the next answer is 1 again. A board reopened while
// another is still open keeps its earlier settings.
ASL_ENTRY BASE_create(std::uint32_t)
{
    return Locked("BASE_create", [] {
        auto& boards = TheLibrary().boards;
        // The list is read from the script only while no board is open, since rebuilding it would
        // change what existing handles refer to. A test that sets new boards sees them after all
        // the old ones are destroyed.
        if (std::none_of(boards.begin(), boards.end(), [](const Board& b) { return b.created; })) {
            // Leaves no terminal open behind it: only created boards open their line, and
            // BASE_destroy closes it.
            boards.clear();
            for (const auto& model : simcamera::SnapperBoards()) {
                boards.emplace_back();
                boards.back().model = model;
            }
        }
        for (std::size_t i = 0; i < boards.size(); ++i)
            if (!boards[i].created) {
                boards[i].created = true;
                return ASLStatus(i + 1);
            }
        return ASLError(kASLErrNoBoard);
    });
}

// The slot stays in the list with created off, so the other boards keep their handles. Both the
// base handle and the capture module's handle are refused from here on.
ASL_ENTRY BASE_destroy(ASLHandle base)
{
    return Locked("BASE_destroy", [&] {
        Board* board = BoardOf(base);
        if (!board)
            return ASLError(kASLErrBadHandle);
        CloseUart(*board);
        board->created = false;
        return ASLStatus(0);
    });
}

// Parameter 9 answers the board's type with bit 2 set, 192 becoming 194. Parameter 6 answers the
// handle the DIG16 and SNP24 entries take, 0x101 for base 2, or 0 when the board has no capture
// module.
ASL_ENTRY BASE_get_parameter(ASLHandle base, std::uint32_t parameter)
{
    return Locked("BASE_get_parameter", [&] {
        Board* board = BoardOf(base);
        if (!board)
            return ASLError(kASLErrBadHandle);
        if (parameter == 9)
            return ASLStatus(board->model.type | 2);
        if (parameter == 6)
            return board->model.captureModule ? ASLStatus(kSnapperHandles + base - 1) : ASLStatus(0);
        return ASLError(kASLErrBadParameter);
    });
}

ASL_ENTRY BASE_get_property(ASLHandle base, const char* name, char* text, std::uint32_t length)
{
    return Locked("BASE_get_property", [&] {
        const char* value = PropertyText(name);
        if (!BoardOf(base))
            return ASLError(kASLErrBadHandle);
        if (!value || !text || length == 0)
            return ASLError(kASLErrBadParameter);
        // A text too long is cut to length - 1 characters, and strncpy does not end it then, so
        // the last byte is set by hand: length 5 gives "simu" for "simulated".
        std::strncpy(text, value, length - 1);
        text[length - 1] = 0;
        return ASLStatus(0);
    });
}

// Runs under the lock throughout, so other entries wait until the bytes are out or the time has
// passed. count comes in as the number to send and leaves as the number sent, except without a
// line, when it is left alone.
ASL_ENTRY BASE_serial_transmit_buffer(
    ASLHandle base, const std::uint8_t* bytes, std::uint32_t* count, std::uint32_t milliseconds)
{
    return Locked("BASE_serial_transmit_buffer", [&] {
        Board* board = BoardOf(base);
        if (!board)
            return ASLError(kASLErrBadHandle);
        if (!bytes || !count)
            return ASLError(kASLErrBadParameter);
        OpenUart(*board);
        if (board->uart < 0)
            return ASLStatus(0); // nothing connected: the bytes go nowhere, as on a real line
        const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
        const std::uint32_t wanted = *count;
        std::uint32_t sent = 0;
        while (sent < wanted) {
            // The non-blocking write may take only part of the bytes, or none while the terminal
            // is full. It comes before the deadline test, so even a time-out of 0 gets one
            // attempt.
            const ssize_t n = ::write(board->uart, bytes + sent, wanted - sent);
            if (n > 0) {
                sent += std::uint32_t(n);
                continue;
            }
            if (Clock::now() > until || HungUp(board->uart))
                break;
            // Waits for room in steps of 5 ms, so that the deadline and a hang-up are looked at
            // again soon.
            pollfd wait = { board->uart, POLLOUT, 0 };
            ::poll(&wait, 1, 5);
        }
        *count = sent;
        return sent == wanted ? ASLStatus(0) : ASLError(kASLErrTimeout);
    });
}

// Parameter 10 answers how many received bytes are waiting, held to 0xFFFF so that the count keeps
// to the 16 bits the create entries use for their answers. With nothing connected it answers 0.
ASL_ENTRY BASE_serial_get_parameter(ASLHandle base, std::uint32_t parameter)
{
    return Locked("BASE_serial_get_parameter", [&] {
        Board* board = BoardOf(base);
        if (!board)
            return ASLError(kASLErrBadHandle);
        if (parameter != 10)
            return ASLError(kASLErrBadParameter);
        OpenUart(*board);
        int waiting = 0;
        if (board->uart >= 0 && ::ioctl(board->uart, FIONREAD, &waiting) != 0)
            waiting = 0;
        return ASLStatus(std::min(waiting, 0xFFFF));
    });
}

// Takes the descriptor under the lock but waits without it, unlike the transmit entry, so that
// other threads can use the library while this one waits for the camera.
ASL_ENTRY BASE_serial_receive_buffer(
    ASLHandle base, std::uint8_t* buffer, std::uint32_t* count, std::uint32_t milliseconds)
{
    int uart;
    {
        std::lock_guard<std::mutex> hold(TheLibrary().lock);
        Board* board = BoardOf(base);
        if (board)
            OpenUart(*board);
        // -2 stands for a bad handle and -1 for a board with nothing connected. They are kept
        // apart because the first is an error at once, the second a silent line.
        uart = board ? board->uart : -2;
    }
    return Answer("BASE_serial_receive_buffer", [&] {
        if (uart == -2)
            return ASLError(kASLErrBadHandle);
        if (!buffer || !count)
            return ASLError(kASLErrBadParameter);
        // count is both the request and the answer. It is set to 0 early so that it tells the
        // bytes received however the loop ends.
        const std::uint32_t wanted = *count;
        *count = 0;
        const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
        while (uart >= 0 && *count < wanted) {
            // Reads before looking at the time, so bytes already waiting are delivered even with a
            // time-out of 0.
            const ssize_t n = ::read(uart, buffer + *count, wanted - *count);
            if (n > 0) {
                *count += std::uint32_t(n);
                continue;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0)
                break;
            pollfd wait = { uart, POLLIN, 0 };
            ::poll(&wait, 1, int(std::min<long>(left, 50)));
            // Nothing more comes over a terminal whose far end hung up: the next call takes the one there now.
            if ((wait.revents & (POLLHUP | POLLERR)) != 0)
                break;
        }
        // With nothing connected the full time-out passes, as on a line where the camera stays
        // silent, so a caller that tries again does not spin.
        if (uart < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        // Any byte at all counts as success: asked for 10 with 3 arriving in time, the answer is 0
        // and count is 3. Callers must therefore look at count.
        return *count ? ASLStatus(0) : ASLError(kASLErrTimeout);
    });
}

ASL_ENTRY BASE_set_timer(ASLHandle base, std::uint32_t timer, std::uint32_t value)
{
    Note("BASE_set_timer", { long(timer), long(value) });
    return Locked("BASE_set_timer", [&] { return BoardOf(base) ? ASLStatus(0) : ASLError(kASLErrBadHandle); });
}

ASL_ENTRY BASE_serial_set_parameter(ASLHandle base, std::uint32_t parameter, std::uint32_t value)
{
    Note("BASE_serial_set_parameter", { long(parameter), long(value) });
    return Locked("BASE_serial_set_parameter", [&] {
        Board* board = BoardOf(base);
        if (!board)
            return ASLError(kASLErrBadHandle);
        OpenUart(*board);
        termios settings;
        if (board->uart < 0 || ::tcgetattr(board->uart, &settings) != 0)
            return ASLStatus(0);
        // Parameter 1 is the speed, with values other than 19200 and 38400 meaning 9600; 2 is the
        // data bits, 7 or else 8; 3 is the stop bits, 2 or else 1. Other parameters leave the line
        // as it was.
        if (parameter == 1)
            ::cfsetspeed(&settings, value == 19200 ? B19200 : value == 38400 ? B38400 : B9600);
        else if (parameter == 2)
            settings.c_cflag = (settings.c_cflag & ~CSIZE) | (value == 7 ? CS7 : CS8);
        else if (parameter == 3)
            settings.c_cflag = value == 2 ? settings.c_cflag | CSTOPB : settings.c_cflag & ~CSTOPB;
        ::tcsetattr(board->uart, TCSANOW, &settings);
        // Kept on the board, not just on the terminal, so that OpenUart can apply it to the
        // terminal it finds after a hang-up.
        board->uartSettings = settings;
        return ASLStatus(0);
    });
}

// A new image has no data yet. It gets some from TMG_image_set_ptr, or from GiveBuffer through
// DIG16_set_image or TMG_image_malloc_a_strip.
ASL_ENTRY TMG_image_create()
{
    return Locked("TMG_image_create", [] {
        const ASLHandle handle = TheLibrary().nextImage++;
        TheLibrary().images[handle] = Image();
        return ASLStatus(handle & 0xFFFF);
    });
}

// Sets or clears the given bits and leaves the others. Only the stream flag has an effect here:
// DIG16_set_image then gives no buffer, and a capture may write several frames.
ASL_ENTRY TMG_image_set_flags(ASLHandle image, std::uint32_t flag, std::uint32_t on)
{
    return Locked("TMG_image_set_flags", [&] {
        Image* object = ImageOf(image);
        if (!object)
            return ASLError(kASLErrBadHandle);
        object->flags = on ? object->flags | flag : object->flags & ~flag;
        return ASLStatus(0);
    });
}

ASL_ENTRY TMG_image_set_ptr(ASLHandle image, std::uint32_t which, void* data)
{
    return Locked("TMG_image_set_ptr", [&] {
        Image* object = ImageOf(image);
        if (!object)
            return ASLError(kASLErrBadHandle);
        if (which != kDataPointer)
            return ASLError(kASLErrBadParameter);
        // The library's own memory is only detached, not freed, so that GiveBuffer can use it
        // again. The caller keeps ownership of data and must keep it alive while captures write to
        // it.
        object->owned = false;
        object->capacity = 0;
        object->data = static_cast<std::uint8_t*>(data);
        return ASLStatus(0);
    });
}

extern "C" __attribute__((visibility("default"))) void* TMG_image_get_ptr(ASLHandle image, std::uint32_t which)
{
    // The entry returns a pointer, which leaves no room for a status. The call is counted and a
    // scripted status used up, but its value is ignored.
    simcamera::TakeCall("TMG_image_get_ptr");
    std::lock_guard<std::mutex> hold(TheLibrary().lock);
    Image* object = ImageOf(image);
    return object && which == kDataPointer ? object->data : nullptr;
}

ASL_ENTRY TMG_image_free_data(ASLHandle image)
{
    return Locked("TMG_image_free_data", [&] {
        Image* object = ImageOf(image);
        if (!object)
            return ASLError(kASLErrBadHandle);
        // Only the library's own buffer is let go; a caller's pointer stays attached. The memory
        // and its heldFrame remain with the image for GiveBuffer.
        if (object->owned) {
            object->data = nullptr;
            object->owned = false;
            object->capacity = 0;
        }
        return ASLStatus(0);
    });
}

// Frees the library's memory with the image, but not memory the caller lent.
ASL_ENTRY TMG_image_destroy(ASLHandle image)
{
    return Locked("TMG_image_destroy", [&] {
        Image* object = ImageOf(image);
        if (!object)
            return ASLError(kASLErrBadHandle);
        TheLibrary().images.erase(image);
        return ASLStatus(0);
    });
}

ASL_ENTRY TMG_display_create()
{
    return Locked("TMG_display_create", [] {
        const ASLHandle handle = TheLibrary().nextDisplay++;
        TheLibrary().displays[handle] = Display();
        return ASLStatus(handle & 0xFFFF);
    });
}

ASL_ENTRY TMG_display_init(ASLHandle display, PixMapHandle pixels)
{
    return Locked("TMG_display_init", [&] {
        auto found = TheLibrary().displays.find(display);
        if (found == TheLibrary().displays.end())
            return ASLError(kASLErrBadHandle);
        if (!pixels || !*pixels)
            return ASLError(kASLErrBadParameter);
        found->second.pixels = pixels;
        return ASLStatus(0);
    });
}

// The region is copied, so the caller's structure may go. It may lie partly or wholly outside the
// pixel map, as CopyToPixels clips it.
ASL_ENTRY TMG_display_set_ROI(ASLHandle display, std::uint32_t, const ASLROI* roi)
{
    return Locked("TMG_display_set_ROI", [&] {
        auto found = TheLibrary().displays.find(display);
        if (found == TheLibrary().displays.end())
            return ASLError(kASLErrBadHandle);
        if (!roi)
            return ASLError(kASLErrBadParameter);
        found->second.roi = *roi;
        return ASLStatus(0);
    });
}

ASL_ENTRY TMG_display_image(ASLHandle display, ASLHandle image, std::uint32_t)
{
    return Locked("TMG_display_image", [&] {
        auto found = TheLibrary().displays.find(display);
        Image* object = ImageOf(image);
        if (found == TheLibrary().displays.end() || !object)
            return ASLError(kASLErrBadHandle);
        // An image does not record its own dimensions, so they come from the created board that
        // last captured into it. Without such a board the image cannot be drawn.
        const Board* board = nullptr;
        for (const Board& b : TheLibrary().boards)
            if (b.created && b.capturing == image)
                board = &b;
        // capacity is 0 for a caller's pointer, so an image with lent data is refused here unless
        // the board's region is empty.
        if (!found->second.pixels || !object->data || !board || object->capacity < FrameBytes(*board))
            return ASLError(kASLErrBadParameter);
        CopyToPixels(*board, *object, found->second);
        return ASLStatus(0);
    });
}

ASL_ENTRY TMG_display_destroy(ASLHandle display)
{
    return Locked("TMG_display_destroy",
        [&] { return TheLibrary().displays.erase(display) ? ASLStatus(0) : ASLError(kASLErrBadHandle); });
}

// Puts region, pixel format and table back to the whole sensor at 8 bits without a table, so it
// has to come before the entries that set these. The time-out and the stream's pixel count keep
// their values.
ASL_ENTRY DIG16_initialize(ASLHandle snapper, std::uint32_t cameraType, std::uint32_t flags)
{
    Note("DIG16_initialize", { long(cameraType), long(flags) });
    return OnBoard("DIG16_initialize", snapper, [&](Board* board) {
        board->cameraType = cameraType;
        board->active = { 0, 0, board->model.width, board->model.height };
        board->roi = board->active;
        board->imageBits = 8;
        board->bytes = 1;
        board->lut.clear();
        return ASLStatus(0);
    });
}

ASL_ENTRY DIG16_get_parameter(ASLHandle snapper, std::uint32_t parameter)
{
    return Locked("DIG16_get_parameter", [&] {
        if (!BoardOfSnapper(snapper))
            return ASLError(kASLErrBadHandle);
        return parameter == 4 ? ASLStatus(0x4000) : ASLStatus(0);
    });
}

// Parameter 2 is the pixel count of a stream and 256 the capture's time-out in milliseconds.
// Others are noted and accepted without effect.
ASL_ENTRY DIG16_set_parameter(ASLHandle snapper, std::uint32_t parameter, std::uint32_t value)
{
    Note("DIG16_set_parameter", { long(parameter), long(value) });
    return OnBoard("DIG16_set_parameter", snapper, [&](Board* board) {
        if (parameter == 2)
            board->streamPixels = value;
        else if (parameter == 256)
            board->timeOut = value;
        return ASLStatus(0);
    });
}

ASL_ENTRY DIG16_set_ROI(ASLHandle snapper, std::uint32_t which, const ASLROI* roi)
{
    if (roi)
        Note("DIG16_set_ROI", { long(which), roi->x, roi->y, roi->width, roi->height });
    return OnBoard("DIG16_set_ROI", snapper, [&](Board* board) {
        // The region must have an extent and start at 0 or beyond, but it is not held to the
        // active area, because the pixels past it are delivered as 0.
        if (!roi || roi->x < 0 || roi->y < 0 || roi->width <= 0 || roi->height <= 0)
            return ASLError(kASLErrBadParameter);
        board->roi = *roi;
        return ASLStatus(0);
    });
}

ASL_ENTRY DIG16_get_ROI(ASLHandle snapper, ASLROI* roi)
{
    return OnBoard("DIG16_get_ROI", snapper, [&](Board* board) {
        if (!roi)
            return ASLError(kASLErrBadParameter);
        *roi = board->roi;
        return ASLStatus(0);
    });
}

// Cuts the wanted area to the model's sensor and writes the result back, so the caller learns what
// it got. On a sensor 1024 wide, x = 1000 with width 100 gives left 1000, right 1024 and a width
// of 24.
ASL_ENTRY DIG16_set_active_area(ASLHandle snapper, ASLROI* roi)
{
    return OnBoard("DIG16_set_active_area", snapper, [&](Board* board) {
        if (!roi)
            return ASLError(kASLErrBadParameter);
        const std::int16_t left = std::clamp<std::int16_t>(roi->x, 0, board->model.width);
        const std::int16_t top = std::clamp<std::int16_t>(roi->y, 0, board->model.height);
        // The sum is formed in int, where two 16-bit values cannot overflow. With left as the
        // lower bound the width cannot turn negative: x = -10 with width 5 gives left 0, right 0,
        // width 0.
        const auto right = std::int16_t(std::clamp(roi->x + roi->width, int(left), int(board->model.width)));
        const auto bottom = std::int16_t(std::clamp(roi->y + roi->height, int(top), int(board->model.height)));
        *roi = { left, top, std::int16_t(right - left), std::int16_t(bottom - top) };
        board->active = *roi;
        return ASLStatus(0);
    });
}

ASL_ENTRY DIG16_get_active_area(ASLHandle snapper, ASLROI* roi)
{
    return OnBoard("DIG16_get_active_area", snapper, [&](Board* board) {
        if (!roi)
            return ASLError(kASLErrBadParameter);
        *roi = board->active;
        return ASLStatus(0);
    });
}

ASL_ENTRY DIG16_set_image(ASLHandle snapper, ASLHandle image)
{
    return Locked("DIG16_set_image", [&] {
        Board* board = BoardOfSnapper(snapper);
        Image* object = ImageOf(image);
        if (!board || !object)
            return ASLError(kASLErrBadHandle);
        // A stream image gets no buffer of the library's, because one frame's worth would not hold
        // its frames; the caller must attach memory before the capture starts.
        if (!(object->flags & kStreamFlag) && !GiveBuffer(*object, FrameBytes(*board)))
            return ASLError(kASLErrNoMemory);
        board->target = image;
        return ASLStatus(0);
    });
}

// Mode 2 starts a capture and mode 4 aborts one; aborting when nothing runs succeeds and changes
// nothing. Either mode needs a valid image handle. Starting only notes the image and the time, and
// the frames are written when Advance finds the capture finished.
ASL_ENTRY DIG16_capture_to_image(ASLHandle snapper, ASLHandle image, std::uint32_t mode)
{
    Note("DIG16_capture_to_image", { long(image), long(mode) });
    return Locked("DIG16_capture_to_image", [&] {
        Board* board = BoardOfSnapper(snapper);
        Image* object = ImageOf(image);
        if (!board || !object)
            return ASLError(kASLErrBadHandle);
        if (mode == 4) {
            if (board->capture == Capture::Running)
                board->capture = Capture::Aborted;
            return ASLStatus(0);
        }
        if (mode != 2 || !object->data)
            return ASLError(kASLErrBadParameter);
        const std::size_t frame = FrameBytes(*board);
        board->frames = 1;
        // A stream's length follows from the pixel count. For a single frame, the library's buffer
        // is enlarged if the region or pixel size has grown since DIG16_set_image.
        if (object->flags & kStreamFlag) {
            const std::size_t pixels = std::size_t(board->roi.width) * std::size_t(board->roi.height);
            // Only whole frames count: 3000000 pixels with a region of 1024 x 1024 give 2. A count
            // below one frame gives 0 and is refused.
            board->frames = pixels ? std::uint32_t(board->streamPixels / pixels) : 0;
            if (board->frames == 0)
                return ASLError(kASLErrBadParameter);
        } else if (object->owned && object->capacity < frame && !GiveBuffer(*object, frame)) {
            return ASLError(kASLErrNoMemory);
        }
        board->capture = Capture::Running;
        board->capturing = image;
        board->started = Clock::now();
        return ASLStatus(0);
    });
}

// Mode 1 waits until the capture no longer runs, other modes answer at once. The lock is taken for
// each look and released for the 1 ms sleep, so that another thread can abort the capture. The
// board is looked up each time because it may be destroyed in between.
ASL_ENTRY DIG16_get_capture_status(ASLHandle snapper, std::uint32_t mode)
{
    return Answer("DIG16_get_capture_status", [&] {
        for (;;) {
            {
                std::lock_guard<std::mutex> hold(TheLibrary().lock);
                Board* board = BoardOfSnapper(snapper);
                if (!board)
                    return ASLError(kASLErrBadHandle);
                Advance(*board);
                if (mode != 1 || board->capture != Capture::Running)
                    return CaptureStatus(*board);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

ASL_ENTRY DIG16_read_dig16_reg(ASLHandle snapper, std::uint32_t reg)
{
    return OnBoard("DIG16_read_dig16_reg", snapper, [&](Board* board) {
        // Looking at the register moves the capture on as well, so a caller that polls only this
        // register still gets its frames. Bit 0x80 of register 3 is set while the capture runs.
        Advance(*board);
        return reg == 3 && board->capture == Capture::Running ? ASLStatus(0x80) : ASLStatus(0);
    });
}

ASL_ENTRY DIG16_get_LUT_max_addr(ASLHandle snapper)
{
    return Locked("DIG16_get_LUT_max_addr", [&] {
        Board* board = BoardOfSnapper(snapper);
        // Held to 0xFFFF, so a table of 65536 entries is answered as 65535.
        return board ? ASLStatus(std::min<std::uint32_t>(board->model.lutEntries, 0xFFFF)) : ASLError(kASLErrBadHandle);
    });
}

ASL_ENTRY DIG16_set_LUTs(ASLHandle snapper, std::uint32_t which, std::uint32_t first, const std::uint16_t* table)
{
    Note("DIG16_set_LUTs", { long(which), long(first) });
    return OnBoard("DIG16_set_LUTs", snapper, [&](Board* board) {
        if (!table || first != 0)
            return ASLError(kASLErrBadParameter);
        // The table must have model.lutEntries values, since that many are copied whatever the
        // caller meant to pass. It is replaced as a whole, which is why first has to be 0.
        board->lut.assign(table, table + board->model.lutEntries);
        return ASLStatus(0);
    });
}

ASL_ENTRY DIG16_get_data_width(ASLHandle snapper, std::uint32_t)
{
    return Locked("DIG16_get_data_width", [&] {
        Board* board = BoardOfSnapper(snapper);
        return board ? ASLStatus(board->model.dataWidth) : ASLError(kASLErrBadHandle);
    });
}

// Sets the significant bits only. The storage size comes from DIG16_set_format, and without
// two-byte pixels the width does not change the data.
ASL_ENTRY DIG16_set_image_data_width(ASLHandle snapper, std::uint32_t bits)
{
    Note("DIG16_set_image_data_width", { long(bits) });
    return OnBoard("DIG16_set_image_data_width", snapper, [&](Board* board) {
        if (bits < 8 || bits > 16)
            return ASLError(kASLErrBadParameter);
        board->imageBits = bits;
        return ASLStatus(0);
    });
}

ASL_ENTRY DIG16_set_format(ASLHandle snapper, std::uint32_t bytes, std::uint32_t format)
{
    Note("DIG16_set_format", { long(bytes), long(format) });
    return OnBoard("DIG16_set_format", snapper, [&](Board* board) {
        if (bytes != 1 && bytes != 2)
            return ASLError(kASLErrBadParameter);
        board->bytes = bytes;
        return ASLStatus(0);
    });
}

// This entry and the settings after it up to DIG16_set_comms leave the simulated frames unchanged.
// They check the handle and keep their arguments, which tests can read through
// simcamera::Arguments.
ASL_ENTRY DIG16_set_capture(ASLHandle snapper, std::uint32_t mode)
{
    return NotedSetting("DIG16_set_capture", snapper, mode);
}
ASL_ENTRY DIG16_set_mplus_ctrl(ASLHandle snapper, std::uint32_t control)
{
    return NotedSetting("DIG16_set_mplus_ctrl", snapper, control);
}
ASL_ENTRY DIG16_set_ROI_rounding(ASLHandle snapper, std::uint32_t x, std::uint32_t y)
{
    return NotedSetting("DIG16_set_ROI_rounding", snapper, x, y);
}
ASL_ENTRY DIG16_set_timer(ASLHandle snapper, std::uint32_t timer, std::uint32_t microseconds, std::uint32_t flags)
{
    return NotedSetting("DIG16_set_timer", snapper, timer, microseconds, flags);
}
ASL_ENTRY DIG16_set_data_stream_ctrl(ASLHandle snapper, std::uint32_t control)
{
    return NotedSetting("DIG16_set_data_stream_ctrl", snapper, control);
}

ASL_ENTRY DIG16_set_C4742_ctrl(ASLHandle snapper, std::uint32_t word)
{
    return NotedSetting("DIG16_set_C4742_ctrl", snapper, word);
}
ASL_ENTRY DIG16_set_X1400_ctrl(ASLHandle snapper, std::uint32_t word)
{
    return NotedSetting("DIG16_set_X1400_ctrl", snapper, word);
}
ASL_ENTRY DIG16_set_camera_info(ASLHandle snapper, std::uint32_t info, std::uint32_t flags, std::uint32_t topBit)
{
    return NotedSetting("DIG16_set_camera_info", snapper, info, flags, topBit);
}
ASL_ENTRY DIG16_set_trigger(ASLHandle snapper, std::uint32_t trigger)
{
    return NotedSetting("DIG16_set_trigger", snapper, trigger);
}
ASL_ENTRY DIG16_set_clk(ASLHandle snapper, std::uint32_t clock, std::uint32_t flags)
{
    return NotedSetting("DIG16_set_clk", snapper, clock, flags);
}
ASL_ENTRY DIG16_set_ctrl_io(ASLHandle snapper, std::uint32_t lines)
{
    return NotedSetting("DIG16_set_ctrl_io", snapper, lines);
}
ASL_ENTRY DIG16_set_comms(ASLHandle snapper, std::uint32_t comms)
{
    return NotedSetting("DIG16_set_comms", snapper, comms);
}

namespace {

// The full picture of the board's standard, and the limit for its region. SNP24_initialize lets
// only 1 and 2 through, so everything but 1 here is 2.
ASLROI VideoMax(const Board& board)
{
    return board.standard == 1 ? ASLROI { 0, 0, 640, 480 } : ASLROI { 0, 0, 768, 576 };
}

// Drops the 14-bit sample to 8 bits: grey 9184 becomes 9184 >> 6 = 143. Green and blue come out
// darker, as their weights are 8 and 6 against 10.
std::uint32_t Level8(long u, long v, int c, unsigned long frame, bool noise)
{
    return simcamera::Sample(u, v, c, frame, kSimulatedExposure, noise) >> 6;
}

void MakeVideoFrame(const Board& board, unsigned long frame, bool noise, std::uint8_t* out)
{
    for (long v = board.roi.y; v < board.roi.y + board.roi.height; ++v)
        for (long u = board.roi.x; u < board.roi.x + board.roi.width; ++u) {
            // Also serves as the red component below, since red and grey are the same channel of
            // the sensor.
            const std::uint32_t grey = Level8(u, v, simcamera::kGrey, frame, noise);
            if (board.bytes == 4) {
                const UInt32 pixel = toolbox::PixelOf(32, grey, Level8(u, v, simcamera::kGreen, frame, noise),
                    Level8(u, v, simcamera::kBlue, frame, noise));
                std::memcpy(out, &pixel, 4);
            } else if (board.bytes == 2) {
                const auto pixel = std::uint16_t(GreyPixel(16, grey));
                std::memcpy(out, &pixel, 2);
            } else {
                *out = std::uint8_t(grey);
            }
            out += board.bytes;
        }
}

// A video board's entry: body answers for the board, which must exist and be a Snapper-24 or Snapper-8.
template <typename Body> ASLStatus OnVideoBoard(const char* function, ASLHandle snapper, Body body)
{
    return OnBoard(function, snapper, [&](Board* board) {
        // A DIG-16 board is refused as if the handle were wrong, so bodies can rely on having a
        // video board.
        if (!IsVideoBoard(*board))
            return ASLError(kASLErrBadHandle);
        return body(board);
    });
}

template <typename... Values> ASLStatus NotedVideoSetting(const char* function, ASLHandle snapper, Values... values)
{
    Note(function, { long(values)... });
    return OnVideoBoard(function, snapper, [](Board*) { return ASLStatus(0); });
}

// The video counterpart of Advance, with two differences: it has no time-out, and it writes no
// data, which SNP24_read_video_data does on request. Whatever is not running counts as complete,
// aborted and idle boards included. function names the entry whose hang script applies.
bool VideoComplete(Board& board, const char* function)
{
    if (board.capture == Capture::Running && !simcamera::Hangs(function)
        && Clock::now() - board.started >= std::chrono::milliseconds(board.model.busyMilliseconds))
        board.capture = Capture::Complete;
    return board.capture != Capture::Running;
}

} // namespace

ASL_ENTRY SNP24_initialize(ASLHandle snapper, std::uint32_t standard)
{
    Note("SNP24_initialize", { long(standard) });
    return OnVideoBoard("SNP24_initialize", snapper, [&](Board* board) {
        if (standard != 1 && standard != 2)
            return ASLError(kASLErrBadParameter);
        board->standard = standard;
        // Follows the standard just stored, so the order matters. The pixel format is left as it
        // was.
        board->roi = VideoMax(*board);
        board->capture = Capture::Idle;
        return ASLStatus(0);
    });
}

ASL_ENTRY SNP24_set_sync(ASLHandle snapper, std::uint32_t word)
{
    return NotedVideoSetting("SNP24_set_sync", snapper, word);
}

ASL_ENTRY SNP24_get_levels(ASLHandle snapper, std::uint8_t* levels)
{
    return OnVideoBoard("SNP24_get_levels", snapper, [&](Board* board) {
        if (!levels)
            return ASLError(kASLErrBadParameter);
        std::memcpy(levels, board->levels, 4);
        return ASLStatus(0);
    });
}

ASL_ENTRY SNP24_set_levels(ASLHandle snapper, std::uint32_t count, std::uint8_t* levels)
{
    // Noted before the body rounds the values in place, so tests see what the caller asked for.
    if (levels && count >= 3)
        Note("SNP24_set_levels", { long(count), levels[0], levels[1], levels[2] });
    return OnVideoBoard("SNP24_set_levels", snapper, [&](Board* board) {
        if (!levels || count != 4)
            return ASLError(kASLErrBadParameter);
        // Each level drops to a multiple of four, 85 becoming 84, and goes back into the caller's
        // array, so the caller sees the levels in effect. The fourth byte is left alone.
        for (int i = 0; i < 3; ++i)
            levels[i] = board->levels[i] = std::uint8_t(levels[i] & 0xFC);
        return ASLStatus(0);
    });
}

ASL_ENTRY SNP24_set_trigger(ASLHandle snapper, std::uint32_t word)
{
    return NotedVideoSetting("SNP24_set_trigger", snapper, word);
}

ASL_ENTRY SNP24_set_capture(ASLHandle snapper, std::uint32_t word)
{
    return NotedVideoSetting("SNP24_set_capture", snapper, word);
}

ASL_ENTRY SNP24_get_ROI_max(ASLHandle snapper, ASLROI* roi)
{
    return OnVideoBoard("SNP24_get_ROI_max", snapper, [&](Board* board) {
        if (!roi)
            return ASLError(kASLErrBadParameter);
        *roi = VideoMax(*board);
        return ASLStatus(0);
    });
}

ASL_ENTRY SNP24_set_format(ASLHandle snapper, std::uint32_t input, std::uint32_t image)
{
    Note("SNP24_set_format", { long(input), long(image) });
    return OnVideoBoard("SNP24_set_format", snapper, [&](Board* board) {
        board->inputFormat = input;
        board->imageFormat = image;
        // Sets the size of a pixel and with it FrameBytes, so a buffer should be asked for after
        // the format. SNP24_read_video_data refuses a library buffer that has become too small.
        board->bytes = image == 15 ? 4 : image == 5 ? 2 : 1;
        return ASLStatus(0);
    });
}

ASL_ENTRY SNP24_set_ROI(ASLHandle snapper, std::uint32_t which, const ASLROI* roi)
{
    if (roi)
        Note("SNP24_set_ROI", { long(which), roi->x, roi->y, roi->width, roi->height });
    return OnVideoBoard("SNP24_set_ROI", snapper, [&](Board* board) {
        const ASLROI max = VideoMax(*board);
        // Unlike the DIG-16 region, this one must lie wholly within the picture: in standard 2, x
        // = 700 with width 100 ends at 800, past 768, and is refused.
        if (!roi || roi->x < 0 || roi->y < 0 || roi->width <= 0 || roi->height <= 0 || roi->x + roi->width > max.width
            || roi->y + roi->height > max.height)
            return ASLError(kASLErrBadParameter);
        board->roi = *roi;
        return ASLStatus(0);
    });
}

// Sets target for TMG_image_malloc_a_strip and capturing for TMG_display_image, because
// SNP24_capture itself names no image. No buffer is given here.
ASL_ENTRY SNP24_set_image(ASLHandle snapper, ASLHandle image)
{
    return Locked("SNP24_set_image", [&] {
        Board* board = BoardOfSnapper(snapper);
        if (!board || !IsVideoBoard(*board) || !ImageOf(image))
            return ASLError(kASLErrBadHandle);
        board->target = image;
        board->capturing = image;
        return ASLStatus(0);
    });
}

// Takes its size from the created board whose target the image is, so SNP24_set_image, the format
// and the region have to come first. An image with lent memory keeps it.
ASL_ENTRY TMG_image_malloc_a_strip(ASLHandle image)
{
    return Locked("TMG_image_malloc_a_strip", [&] {
        Image* object = ImageOf(image);
        const Board* board = nullptr;
        for (const Board& b : TheLibrary().boards)
            if (b.created && b.target == image)
                board = &b;
        if (!object || !board)
            return ASLError(kASLErrBadHandle);
        return GiveBuffer(*object, FrameBytes(*board)) ? ASLStatus(0) : ASLError(kASLErrNoMemory);
    });
}

// Mode 2 starts, or restarts the clock of a capture already running; 4 and 8 both abort. An abort
// leaves a completed capture complete, so its frame can still be read.
ASL_ENTRY SNP24_capture(ASLHandle snapper, std::uint32_t mode)
{
    Note("SNP24_capture", { long(mode) });
    return OnVideoBoard("SNP24_capture", snapper, [&](Board* board) {
        if (mode == 2) {
            board->capture = Capture::Running;
            board->started = Clock::now();
        } else if (mode == 4 || mode == 8) {
            if (board->capture == Capture::Running)
                board->capture = Capture::Aborted;
        } else {
            return ASLError(kASLErrBadParameter);
        }
        return ASLStatus(0);
    });
}

ASL_ENTRY SNP24_is_capture_complete(ASLHandle snapper)
{
    return OnVideoBoard("SNP24_is_capture_complete", snapper,
        [&](Board* board) { return ASLStatus(VideoComplete(*board, "SNP24_is_capture_complete")); });
}

ASL_ENTRY SNP24_is_sequence_mode(ASLHandle snapper)
{
    return OnVideoBoard("SNP24_is_sequence_mode", snapper, [](Board*) { return ASLStatus(0); });
}

// Asks under the name of SNP24_is_capture_complete, as does SNP24_is_field1_captured, so a hang
// set on that one entry holds all three back.
ASL_ENTRY SNP24_is_data_ready(ASLHandle snapper)
{
    return OnVideoBoard("SNP24_is_data_ready", snapper,
        [&](Board* board) { return ASLStatus(VideoComplete(*board, "SNP24_is_capture_complete")); });
}

ASL_ENTRY SNP24_is_field1_captured(ASLHandle snapper)
{
    return OnVideoBoard("SNP24_is_field1_captured", snapper,
        [&](Board* board) { return ASLStatus(VideoComplete(*board, "SNP24_is_capture_complete")); });
}

ASL_ENTRY SNP24_is_field1_incoming(ASLHandle snapper)
{
    return OnVideoBoard("SNP24_is_field1_incoming", snapper, [&](Board* board) {
        // Each look flips the field, so a caller waiting for either one gets it within two looks.
        board->fieldOne = !board->fieldOne;
        return ASLStatus(board->fieldOne);
    });
}

ASL_ENTRY SNP24_read_video_data(ASLHandle snapper, ASLHandle image, std::uint32_t mode)
{
    Note("SNP24_read_video_data", { long(mode) });
    return OnVideoBoard("SNP24_read_video_data", snapper, [&](Board* board) {
        Image* object = ImageOf(image);
        if (!object)
            return ASLError(kASLErrBadHandle);
        // Only modes 3 and 7 transfer data. Others succeed without touching the image or the frame
        // number.
        if (mode != 3 && mode != 7)
            return ASLStatus(0);
        // Reading does not move the capture on. The caller must first ask one of the completion
        // entries until it answers 1, or it gets kASLErrBusy even after the busy period is over.
        if (board->capture != Capture::Complete)
            return ASLError(board->capture == Capture::Aborted ? kASLErrAborted : kASLErrBusy);
        const std::size_t bytes = FrameBytes(*board);
        // The size can be compared only for the library's own buffer, since a lent one has its
        // capacity recorded as 0.
        if (!object->data || (object->owned && object->capacity < bytes))
            return ASLError(kASLErrBadParameter);
        const unsigned long frame = simcamera::NextFrame();
        const std::uint64_t held = object->heldFrame;
        // Cleared before anything is written, so a noisy frame does not leave the number of an
        // older noiseless one behind.
        object->heldFrame = 0;
        if (simcamera::NoiseOn()) {
            MakeVideoFrame(*board, frame, true, object->data);
            return ASLStatus(0);
        }
        std::vector<std::uint32_t> setUp = SetUpOf(*board);
        // Added for video only, so a change of standard makes the frame anew even when the region
        // stays the same.
        setUp.push_back(board->standard);
        if (setUp != board->lastSetUp || board->lastFrame.size() != bytes) {
            // Shared by all boards and guarded by the library's lock, so a number stands for one
            // frame of one board. It is raised before use and so starts at 1, leaving 0 free for
            // no frame.
            static std::uint64_t made = 0;
            board->lastFrame.resize(bytes);
            MakeVideoFrame(*board, frame, false, board->lastFrame.data());
            board->lastSetUp = std::move(setUp);
            board->lastFrameNumber = ++made;
        }
        // The copy is skipped only when the library's own buffer already holds this very frame.
        // Lent memory is filled every time.
        if (!object->owned || held != board->lastFrameNumber)
            std::memcpy(object->data, board->lastFrame.data(), bytes);
        if (object->owned)
            object->heldFrame = board->lastFrameNumber;
        return ASLStatus(0);
    });
}

ASL_ENTRY SNP24_set_LUTs(ASLHandle snapper, std::uint32_t which, std::uint32_t count, const std::uint8_t* table)
{
    // Notes the first and last of 256 entries, or -1 for each without a table, so a table passed
    // in must have 256 bytes. Its contents do not affect the frames.
    Note("SNP24_set_LUTs", { long(which), long(count), table ? table[0] : -1, table ? table[255] : -1 });
    return OnVideoBoard(
        "SNP24_set_LUTs", snapper, [&](Board*) { return table ? ASLStatus(0) : ASLError(kASLErrBadParameter); });
}

ASL_ENTRY SNP24_get_active_area(ASLHandle snapper, std::int16_t* area)
{
    return OnVideoBoard("SNP24_get_active_area", snapper, [&](Board* board) {
        if (!area)
            return ASLError(kASLErrBadParameter);
        std::memcpy(area, board->videoArea, sizeof board->videoArea);
        return ASLStatus(0);
    });
}

ASL_ENTRY SNP24_set_active_area(ASLHandle snapper, const std::int16_t* area)
{
    if (area)
        Note("SNP24_set_active_area", { area[0], area[1], area[2], area[3] });
    return OnVideoBoard("SNP24_set_active_area", snapper, [&](Board* board) {
        if (!area)
            return ASLError(kASLErrBadParameter);
        // Stored for SNP24_get_active_area to give back; neither the region nor the frames follow
        // it.
        std::memcpy(board->videoArea, area, sizeof board->videoArea);
        return ASLStatus(0);
    });
}

ASL_ENTRY SNP24_set_pix_per_line(ASLHandle snapper, std::uint32_t samples)
{
    return NotedVideoSetting("SNP24_set_pix_per_line", snapper, samples);
}

// Noted only. A DIG-16 capture times out by the value given through DIG16_set_parameter.
ASL_ENTRY OS_set_timeout(ASLHandle base, std::uint32_t milliseconds, std::uint32_t which)
{
    Note("OS_set_timeout", { long(milliseconds), long(which) });
    return Locked("OS_set_timeout", [&] { return BoardOf(base) ? ASLStatus(0) : ASLError(kASLErrBadHandle); });
}
