#pragma once

// The built-in kernels: the plug-in's 'DFLT' resources, each a name (Str31 in 32 bytes), rows and columns
// (32-bit), a normalise flag, a spare byte, the number of values (16-bit) and the values (64-bit doubles), all
// big-endian. Loading one tells the dependants 'BIFL'.

#include "CPersistentDataTool.h"

#include "foundation/CCollaborator.h"

class CBetterKernelFilter;
class CModule;

enum : long { kBuiltInKernelLoaded = 'BIFL' };

class CKernelDataTool : public CPersistentDataTool, public CCollaborator {
public:
    // The module whose resources hold the kernels (none: the current resource file) and the kernel to load
    // into (may come later).
    CKernelDataTool(CModule* module, CBetterKernelFilter* kernel);

    bool GetNameOfPos(int entry, Str255 name) override;
    // A resource that is not a kernel of odd sizes from 3 to 21 with as many values as cells fails with
    // gRB + kErrDamagedKernel and leaves the kernel as it was.
    void LoadEntry(int entry) override;
    int CountEntries() override;
    ResType GetResID() override { return 'DFLT'; }
    virtual void SetKernelFilter(CBetterKernelFilter* kernel) { theKernel = kernel; }

private:
    CModule* module;
    CBetterKernelFilter* theKernel;
};
