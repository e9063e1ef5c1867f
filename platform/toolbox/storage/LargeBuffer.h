#pragma once

// Large blocks (images, compression buffers) come straight from the kernel, aligned for 2 MB pages and marked
// for them: a fresh 8 MB image then costs a handful of page faults instead of two thousand, which on virtual
// machines is most of the time it takes to open or save a document.

#include <cstddef>

namespace toolbox {

// Blocks of at least this many bytes take the large path.
constexpr size_t kLargeBlockSize = size_t(4) << 20;

// A zeroed block of bytes (any size), or nullptr when there is no memory. A block freed before with the same
// page-rounded size is cleared and reused.
void* AllocateLargeBlock(size_t bytes);
// Gives back a block of AllocateLargeBlock; bytes is the size it was made (or last resized) with. The block stays
// mapped for reuse, its pages the kernel's to take back, within a bound of an eighth of the machine's memory.
void FreeLargeBlock(void* block, size_t bytes);
// The block moved or grown to newBytes keeping its contents (new bytes zeroed), or nullptr with the old block
// untouched.
void* ResizeLargeBlock(void* block, size_t oldBytes, size_t newBytes);

// A scratch buffer that owns its bytes: large ones on the large path, small ones from the heap. Not zeroed.
// Large scratch blocks given back are kept a while for the next buffer of about their size: saving or opening a
// document asks for the same few sizes layer after layer, and a block already mapped costs no page faults.
class LargeBuffer {
public:
    LargeBuffer() = default;
    explicit LargeBuffer(size_t bytes); // throws std::bad_alloc when there is no memory
    ~LargeBuffer();
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;
    LargeBuffer(LargeBuffer&& other) noexcept;
    LargeBuffer& operator=(LargeBuffer&& other) noexcept;

    unsigned char* get() const { return fBytes; }
    size_t size() const { return fSize; }
    void reset();

private:
    unsigned char* fBytes = nullptr;
    size_t fSize = 0;
    size_t fMapped = 0; // the large block's own size, which a reused block may have larger than fSize
};

// Unmaps the large scratch blocks and the freed large blocks kept for reuse (when memory runs short, and for tests).
void ReleaseKeptScratchBlocks();

} // namespace toolbox
