/*
 * Paints a region once into an 8-bit offscreen image and caches its address and row length for the
 * inline test. The image stays locked from BuildMask until DisposeMask, because the cached address
 * is good only while the pixels cannot move. The bounds are set before the empty-region return,
 * which is what makes an empty region contain nothing.
 */
#include "image/CRegionTester.h"

#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "image/CGWorld.h"

namespace {

constexpr Rect kWidestBounds = { -32768, -32768, 32767, 32767 };

} // namespace

CRegionTester::CRegionTester(RgnHandle region)
    : fMask(nullptr)
    , fBounds(kWidestBounds)
    , fBaseAddress(nullptr)
    , fRowBytes(0)
{
    BuildMask(region);
}

CRegionTester::CRegionTester(const CRegion& region)
    : CRegionTester(static_cast<RgnHandle>(region))
{
}

CRegionTester::~CRegionTester()
{
    DisposeMask();
}

void CRegionTester::BuildMask(RgnHandle region)
{
    if (!region)
        return;
    GetRegionBounds(region, &fBounds);
    if (EmptyRgn(region))
        return;
    try {
        fMask = new CGWorld(&fBounds, 8, nullptr, 0);
    } catch (...) {
        Failure(memFullErr, 0);
    }
    // The constructor has not finished at this point, so the destructor would not run on an error
    // and the mask must be released here.
    try {
        fMask->Lock();
        PaintMask(region);
    } catch (...) {
        DisposeMask();
        throw;
    }
    fBaseAddress = reinterpret_cast<const UInt8*>(fMask->GetBaseAddress());
    fRowBytes = fMask->GetRowBytes();
}

// Erased bytes are 0 (white) and painted ones 255 (black) in the system's 8-bit table.
void CRegionTester::PaintMask(RgnHandle region)
{
    // Its destructor puts the caller's port and device back even when a drawing step throws.
    struct SavedWorld {
        GWorldPtr port = nullptr;
        GDHandle device = nullptr;
        ~SavedWorld() { SetGWorld(port, device); }
    } saved;
    GetGWorld(&saved.port, &saved.device);
    fMask->SetPortToGW(&saved.port, &saved.device);
    fMask->ResetPortColours();
    ClipRect(&fBounds);
    EraseRect(&fBounds);
    PaintRgn(region);
}

void CRegionTester::DisposeMask() noexcept
{
    if (!fMask)
        return;
    try {
        if (fMask->GetLockCount() > 0)
            fMask->Unlock();
    } catch (...) {
        // The mask goes away whatever its lock says.
    }
    delete fMask;
    fMask = nullptr;
    fBaseAddress = nullptr;
}
