#pragma once

// The volume-restore plug-in's module: one command that opens the deconvolution dialog on the front image
// document when it holds a z-stack (more than two selected image layers, the top one 8-bit or deep grey), a task
// that runs the command under automation, and the new document that receives result layers when the user asks
// for one. It owns the dialog's class registry and the engine's memory manager.

#include "foundation/CClassRegistry.h"
#include "memory/XMemoryManager.h"
#include "automation/CAutoModule.h"

#include <memory>

class CBenchMainDocument;

// Offsets from the resource base.
enum : short {
    kDeconvolutionMenuTexts = 0, // 'STR#': the menu item; 'DLOG': the dialog; 'VRST': the settings record
    kDeconvolutionRunTexts = 1, // 'STR#': result-name suffix, status and button texts
    kLowMemoryAlert = 1, // 'ALRT'
    kDeconvolutionTaskTexts = 5 // 'STR#': the task's name (entry 2)
};
// Commands, from the resource base.
enum : long { kDeconvolutionCommand = 1, kStartStopCommand = 10, kPreviousLayerCommand = 11, kNextLayerCommand = 12 };
// Layers of image type 1 that are selected.
constexpr unsigned long kSelectedImageLayers = 0x80000001;
// Locked layers of any type.
constexpr unsigned long kLockedLayers = 0x40003FFF;

class CIterativeDeconvolution : public CAutoModule {
public:
    explicit CIterativeDeconvolution(CPlugIn* plugIn);
    ~CIterativeDeconvolution() override;
    CIterativeDeconvolution(const CIterativeDeconvolution&) = delete;
    CIterativeDeconvolution& operator=(const CIterativeDeconvolution&) = delete;

    void DoCommand(long command) override;
    void UpdateMenus() override;
    void MakeMenus() override;
    void Close() override {}
    short DispatchPlugMessage(short message, void* data) override;

    virtual void ForceReferences();
    // Runs the dialog on the front image document; the dialog is gone when this returns, also after a failure.
    virtual void DoDeconvolution();
    // A new, empty document of the source's size and spatial calibration, its window not yet in front.
    virtual CBenchMainDocument* CloneDocument(CBenchMainDocument* source);

    // Whether the document holds a stack the command can take.
    static bool CanDeconvolve(CBenchMainDocument* document);

    CClassRegistry* GetClassRegistry() const { return registry.get(); }

private:
    void RegisterAutomatorTasks();

    XMemoryManager memoryManager;
    std::unique_ptr<CClassRegistry> registry;
};

extern CIterativeDeconvolution* gDeconvolution;
