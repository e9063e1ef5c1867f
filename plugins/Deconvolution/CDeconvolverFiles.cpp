// Kernels as text: radial profiles read from profile files, and kernel dumps written through a safe save.

#include "CDeconvolver.h"
#include "CInterpolatedArray.h"
#include "DeconvolutionGlobals.h"

#include "documents/CBetterDataFile.h"
#include "foundation/CDataFile.h"
#include "foundation/CHandleStream.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "foundation/ScopeGuard.h"
#include "foundation/StreamMakers.h"
#include "imageops/CKernelFilter.h"
#include "toolbox/storage/MacMemory.h"

#include <memory>

namespace {

constexpr long kProfileKernelSize = 11;
constexpr long kProfileKernelBorder = 5;
constexpr double kProfileSpacing = 0.25;
constexpr OSType kKernelFileCreator = 'ROZU', kKernelFileType = 'TEXT';

// Owns the profiles of a list until they are handed on.
struct ProfileList {
    CPtrArray<CInterpolatedArray> items;
    ~ProfileList() { items.DisposeItems(); }
};

template <class T> void MoveItems(CPtrArray<T>& from, CPtrArray<T>& to)
{
    // Only the pointers move. The source must end up empty, because its owner disposes whatever it
    // still lists and would delete items that now belong to the target.
    for (long i = 1; i <= from.GetNumItems(); ++i)
        to.Add(from.NthItem(i));
    from.Empty();
}

} // namespace

void CDeconvolver::ReadGraphs(const MFileSpec& file, CPtrArray<CInterpolatedArray>* profiles)
{
    Handle text = nullptr;
    {
        CDataFile in;
        in.SpecifySpec(file);
        in.Open(fsRdPerm);
        // The file is closed at the end of this block, before any parsing, and also when reading
        // fails.
        ScopeGuard close([&in] { in.DoClose(false); });
        text = in.ReadAll();
    }
    // Declared before the stream, so the text is released after the stream that reads from it.
    ScopeGuard dispose([text] { DisposeHandle(text); });
    std::unique_ptr<CHandleStream> stream(NewInputHandleStream(text));
    ProfileList read;
    // The number of profiles is not known beforehand: the loop ends when a read reports the end of
    // the file. Any other failure is reported as a damaged profile, and the profiles read so far
    // are disposed.
    for (;;) {
        auto profile = std::make_unique<CInterpolatedArray>();
        try {
            profile->ReadFromText(*stream);
        } catch (const CException& failure) {
            if (failure.error == eofErr)
                break;
            Failure(FailureCode(kDamagedProfile), 0);
        }
        profile->SetStart(0.0);
        // Sample i, counted from 0, lies at i / 4 pixels, so sample 4 is the value one pixel from
        // the centre.
        profile->SetSpacing(kProfileSpacing);
        read.items.Add(profile.release());
    }
    stream->Close();
    // Reached only when the whole file was read, so the caller's list never receives part of a
    // file.
    MoveItems(read.items, *profiles);
}

void CDeconvolver::ReadFiltersFromText(const MFileSpec& aboveFile, const MFileSpec& belowFile)
{
    ProfileList above, below;
    ReadGraphs(aboveFile, &above.items);
    ReadGraphs(belowFile, &below.items);
    CPtrArray<CKernelFilter> newAbove, newBelow;
    // Owns the new kernels until they are moved. After the moves both lists are empty and the
    // guard has nothing to dispose.
    ScopeGuard dispose([&] {
        newAbove.DisposeItems();
        newBelow.DisposeItems();
    });
    try {
        // The corners of an 11 x 11 kernel lie 5 * sqrt(2), about 7.07 pixels, from its centre. At
        // quarter-pixel spacing that is sample position 28.3, which the profile has to cover.
        GraphsToFilters(&above.items, &newAbove, kProfileKernelSize);
        GraphsToFilters(&below.items, &newBelow, kProfileKernelSize);
    } catch (const CException& failure) {
        // A profile too short for the kernel's corners.
        Failure(failure.error == paramErr ? FailureCode(kDamagedProfile) : failure.error, 0);
    }
    // Must come before the moves, or it would delete the new kernels, and before the border is
    // set, since it resets the border to 0.
    ClearFilters();
    MoveItems(newAbove, *filtersAbove);
    MoveItems(newBelow, *filtersBelow);
    border = kProfileKernelBorder;
}

void CDeconvolver::WriteFilters(CPtrArray<CKernelFilter>* kernels, const MFileSpec& file)
{
    std::unique_ptr<CHandleStream> stream(NewOutputHandleStream(nullptr));
    for (long i = 1; i <= kernels->GetNumItems(); ++i) {
        kernels->NthItem(i)->DumpAsText(*stream);
        stream->PutRaw("\n\n", 2);
    }
    stream->Close();
    Handle text = stream->GetStreamHandle();
    ScopeGuard dispose([text] { DisposeHandle(text); });
    const long length = GetHandleSize(text);
    MFileSpec spec = file;
    CBetterDataFile out;
    out.SpecifySpec(spec);
    // Covers every failure between opening and closing the safe save; it is dismissed once
    // CloseSafe has succeeded.
    ScopeGuard abandon([&out] { out.CleanUpSafeSaveOnException(); });
    out.OpenSafe();
    // The write takes a plain pointer into a relocatable block, so the block must not move until
    // the write is over.
    HLock(text);
    out.WriteSome(*text, length);
    HUnlock(text);
    out.SetCreatorTypeOnDisk(kKernelFileCreator, kKernelFileType);
    out.CloseSafe();
    abandon.Dismiss();
    out.Close();
}

void CDeconvolver::DumpFiltersToText(const MFileSpec& aboveFile, const MFileSpec& belowFile)
{
    // Two separate saves: when the second fails, the first file has already been written.
    WriteFilters(filtersAbove, aboveFile);
    WriteFilters(filtersBelow, belowFile);
}
