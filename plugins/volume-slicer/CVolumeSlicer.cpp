/*
 * Connects the slicer to the host in two ways: a menu command that opens the modal dialog, and an
 * automation task that slices with a saved settings set. The constructor must run first, as it
 * sets the globals from which command and text numbers are computed. The task keeps only a set's
 * position between setup and execution; when it runs, it reads that set, turns it into a plan and
 * makes the slices one by one, in a new document or the same one. The menu command is also
 * registered as a second task.
 */
#include "CVolumeSlicer.h"

#include "CImageResampleTool.h"
#include "CSliceSources.h"
#include "CVolumeSlicePlan.h"
#include "CVolumeSlicerControlPane.h"
#include "CVolumeSlicerDlg.h"
#include "CVolumeSlicerSettings.h"
#include "CVolumeSlicerTool.h"
#include "VolumeSlicing.h"

#include "automation/MAutomatorTask.h"
#include "controls/CBetterPopupPane.h"
#include "controls/CColourPickerPane.h"
#include "controls/CExpansion.h"
#include "controls/CNeoArrowButton.h"
#include "controls/CSettingSaver.h"
#include "controls/CSettingSaverUI.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CGWorldPreviewPane.h"
#include "documents/CImageWindow.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/LayerCriteria.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"

#include "shared/entry/PlugInEntry.h"
#include "shared/entry/ResultDocument.h"
#include "shared/entry/TaskPanel.h"
#include "shared/entry/TaskTexts.h"

CVolumeSlicer* gVolumeSlicer = nullptr;
// The base that command and text numbers are added to; 0 until the constructor sets it.
short gRB = 0;

namespace {

constexpr long kSliceTask = 1;
constexpr Size kTaskDataSize = 12;
constexpr short kLayersMenu = 8960;
constexpr UInt32 kDialogTaskID = 2;
constexpr long kDialogTaskFailure = 9503;
constexpr short kSetPopupItem = 1;
constexpr long kFirstLayers = kCritSelected | kCritNoVideo;
constexpr short kModalDefaultCommand = 100;

// The chosen set's position, counted from 1 (0: none chosen); data too short holds none.
long StoredPosition(Handle data)
{
    if (!data || GetHandleSize(data) < 4)
        return 0;
    // Big-endian, as AutoAcceptSetupPanel stores it, so the data reads alike on any processor.
    return SInt32(toolbox::LoadBE32(reinterpret_cast<const UInt8*>(*data)));
}

// The image types the resampler takes; the slices of any other are 32-bit.
bool ResamplerTakes(unsigned long type)
{
    // Types 7 and 15, for example, are refused, and AutoDoSliceLayers then makes slices of type 8.
    return type == 5 || type == 8 || (type >= 9 && type <= 14) || type == 16;
}

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CVolumeSlicer(plugIn);
}

CVolumeSlicer::CVolumeSlicer(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gVolumeSlicer = this;
    registry = std::make_unique<CClassRegistry>();
    ForceReferences();
    gRB = GetResBase();
}

CVolumeSlicer::~CVolumeSlicer()
{
    registry.reset();
    // Another instance may have put itself in the global since; its pointer must stay.
    if (gVolumeSlicer == this)
        gVolumeSlicer = nullptr;
}

void CVolumeSlicer::ForceReferences()
{
    // The registry must exist by now: the constructor makes it just before calling this.
    const std::pair<const char*, TCL_CClassInfo::Factory> classes[]
        = { { "CGWorldPreviewPane", _TCLNewCGWorldPreviewPane }, { "CBetterPopupPane", _TCLNewCBetterPopupPane },
              { "CVolumeSlicerControlPane", _TCLNewCVolumeSlicerControlPane },
              { "CValidatedText", _TCLNewCValidatedText }, { "CExpansion", _TCLNewCExpansion },
              { "CSettingSaverUI", _TCLNewCSettingSaverUI }, { "CColourPickerPane", _TCLNewCColourPickerPane },
              { "CNeoArrowButton", _TCLNewCNeoArrowButton } };
    for (const auto& [name, factory] : classes)
        registry->RegisterClass(CBetterString(name), factory);
}

void CVolumeSlicer::MakeMenus()
{
    CPlugLoader own(this);
    // A Pascal string: the length byte 1, then the dash that menus draw as a dividing line.
    Str255 separator = { 1, '-' };
    InstallMenuItem(kLayersMenu, -1, separator, 0);
    Str255 text;
    CBetterString(short(gRB + kSlicerMenuTexts), 1).GetPStr(text);
    // The same number is enabled in UpdateMenus, answered in DoCommand and registered in
    // DispatchPlugMessage; change them together.
    InstallMenuItem(kLayersMenu, -1, text, gRB + 1);
}

bool CVolumeSlicer::CanSlice(CBenchMainDocument* document)
{
    CLayerManager* manager = document ? document->GetLayerManager() : nullptr;
    return manager && manager->CountLayers(kValidLayers) > 0;
}

void CVolumeSlicer::UpdateMenus()
{
    CWindow* front = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    // A front window that is no image window, or whose supervisor is no such document, casts to
    // null and the command is not enabled here.
    if (dynamic_cast<CImageWindow*>(front) && CanSlice(dynamic_cast<CBenchMainDocument*>(front->GetSupervisor())))
        EnableCommand(gRB + 1);
    CAutoModule::UpdateMenus();
}

void CVolumeSlicer::DoCommand(long command)
{
    // Counted from the base, so gRB + 1 gives 1; other commands go to the base class.
    if (SInt16(command - GetResBase()) == 1) {
        DoVolumeSlicer();
        return;
    }
    CAutoModule::DoCommand(command);
}

void CVolumeSlicer::DoVolumeSlicer()
{
    // Zeroed beforehand, so info that stays unfilled gives a null document and no dialog.
    tImageDocInfo info {};
    GetImageDocInfo(&info);
    auto* document = reinterpret_cast<CBenchMainDocument*>(info.words[0]);
    if (!document)
        return;
    // Declared before the dialog, so it is destroyed after it.
    CPlugLoader own(this);
    CVolumeSlicerDlg dialog(gRB, gApplication, document);
    dialog.DoModalDialog(kModalDefaultCommand);
}

CBenchMainDocument* CVolumeSlicer::CloneDocument(short width, short height)
{
    return NewResultDocument(width, height);
}

short CVolumeSlicer::DispatchPlugMessage(short message, void* data)
{
    // Only the registration message is handled here, and it does not reach the base class.
    if (message != kAutoMsgRegisterTasks)
        return CAutoModule::DispatchPlugMessage(message, data);
    const CBetterString name(ModuleText(this, short(gRB + kSlicerTaskNames), 2).c_str());
    RegisterDialogCommandTask(this, name, kDialogTaskID, kSlicerSignature, gRB + 1, kDialogTaskFailure);
    return noErr;
}

// ---- Task 1: slicing with a saved settings set ---------------------------------------------------------------------

void CVolumeSlicer::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (!setup || setup->header[0] != kSliceTask)
        return;
    // Cleared data reads as position 0, no set chosen.
    setup->settings = NewHandleClear(kTaskDataSize);
    if (!setup->settings)
        Failure(memFullErr, 0);
}

void CVolumeSlicer::AutoEnterSetupPanel(taskSetupRec* setup)
{
    if (!setup || setup->header[0] != kSliceTask || !setup->dialog)
        return;
    CPlugLoader own(this);
    CSettingSaver sets(kSlicerSignature);
    sets.FillPopupWithDirectory(setup->dialog, PanelItem(setup, kSetPopupItem));
    SetPanelValue(setup, kSetPopupItem, StoredPosition(setup->settings));
}

void CVolumeSlicer::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (!setup || setup->header[0] != kSliceTask || !setup->dialog)
        return;
    // Data that is missing or shorter than twelve bytes is replaced by a cleared block before its
    // first four bytes are written.
    if (!setup->settings || GetHandleSize(setup->settings) < kTaskDataSize) {
        DisposeHandle(setup->settings);
        setup->settings = NewHandleClear(kTaskDataSize);
        if (!setup->settings)
            Failure(memFullErr, 0);
    }
    toolbox::StoreBE32(reinterpret_cast<UInt8*>(*setup->settings), UInt32(PanelValue(setup, kSetPopupItem)));
}

void CVolumeSlicer::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || setup->header[0] != kSliceTask || !setup->description)
        return;
    const long position = setup->settings ? StoredPosition(setup->settings) : 1;
    CPlugLoader own(this);
    CSettingSaver sets(kSlicerSignature);
    // Positions count from 1 and places from 0: a stored 3 asks for place 2.
    const long place = sets.CountEntries() > 0 && position == 0 ? 0 : position - 1;
    Str255 name { 0 };
    // A failed lookup leaves an empty name between the quotes.
    if (!sets.GetNameOfPos(place, name))
        name[0] = 0;
    std::string text = "Create slices from the selected layers using the saved setting \"%1\"";
    ReplaceFirst(text, "%1", std::string(reinterpret_cast<const char*>(name + 1), name[0]));
    *setup->description = CBetterString(text.c_str());
}

void CVolumeSlicer::AutoDoFunction(taskExecuteRec* task)
{
    if (task && task->taskNumber == kSliceTask)
        AutoDoSliceLayers(task);
}

void CVolumeSlicer::TraceAutoMessage(taskExecuteRec* task, short index, short listOffset, short kind)
{
    SendTaskText(task, kind, ModuleText(this, short(gRB + listOffset), index));
}

void CVolumeSlicer::AutoDoSliceLayers(taskExecuteRec* task)
{
    CBenchMainDocument* document = MAutomatorTask::GetTargetDoc(task->callback, task->callbackReference);
    if (!document)
        return;
    CLayerManager* manager = document->GetLayerManager();
    QX_ASSERT(manager);
    // Both this and the task function return void, so a check can report and leave in one return
    // statement.
    const auto message
        = [&](short index) { TraceAutoMessage(task, index, kSlicerTaskMessages, kTaskCallbackTraceError); };
    // Checked first, so that an empty selection gets its own message rather than the one about
    // valid layers.
    if (manager->CountSelections() == 0)
        return message(kNoSelectionMessage);
    // This layer supplies the bounds, type and colours, while the layers to slice are chosen by
    // kValidLayers; hence both the layer and the count are tested.
    CLayer* first = FindFirstLayerByCrit(manager, kFirstLayers);
    const long layers = manager->CountLayers(kValidLayers);
    if (layers == 0 || !first)
        return message(kNoValidLayerMessage);
    CVolumeSlicerSettings settings;
    {
        CPlugLoader own(this);
        CSettingSaver sets(kSlicerSignature);
        Handle data = nullptr;
        if (!sets.ReadData(StoredPosition(task->settings) - 1, &data) || !data)
            return message(kNoSetMessage);
        // Disposes of the data however the block is left, the return from the catch included.
        ScopeGuard release([data] { DisposeHandle(data); });
        try {
            settings.ReadStream(data);
        } catch (const CException&) {
            return message(kNoSetMessage);
        }
    }
    Rect bounds;
    first->GetLayerBounds(&bounds);
    // The plan takes a short: 40000 layers would otherwise wrap to -25536.
    const CVolumeSlicePlan plan(settings, bounds, short(std::min(layers, 32767L)));
    CRect stretchedRect = plan.stretchedRect;
    CBenchMainDocument* newDocument = nullptr;
    // Slices for the same document are scaled to the first layer's bounds; otherwise a new
    // document is made in the stretched size.
    if (settings.addToThisDocument)
        stretchedRect.ScaleTo(CRect(bounds));
    else
        newDocument = CloneDocument(stretchedRect.Width(), stretchedRect.Height());
    CLayerManager* target = newDocument ? newDocument->GetLayerManager() : manager;
    CVolumeSlicerTool tool(plan.start, plan.end, plan.normal, settings.blank);
    // The plan's line is in pane coordinates and its step in layer pixels, so the line is mapped
    // onto the layer before the first slice is made.
    tool.MapCoordinates(plan.paneRect, CRect(bounds));
    CBetterString baseName;
    {
        CPlugLoader own(this);
        baseName = CBetterString(short(gRB + kSlicerTexts), kBaseNameText);
    }
    first->GetDeferredImage();
    unsigned long type = first->GetImageTypeCode();
    CTabHandle colours = first->GetImage() ? first->GetImage()->GetColours() : nullptr;
    // The colour table belongs to the refused type and is dropped with it.
    if (!ResamplerTakes(type)) {
        type = 8;
        colours = nullptr;
    }
    CLayer* firstSlice = nullptr;
    // Runs on failure too, so slices made before an exception are still announced. firstSlice is
    // captured by reference because it is set only in the loop. Declared outside the loop, the
    // guard runs after each slice's locks are gone.
    ScopeGuard announce([target, newDocument, &firstSlice] {
        // A new document shows its first slice, not the live video layer it was made with.
        if (newDocument && firstSlice)
            target->SelectLayer(firstSlice);
        target->NotifyLayersAdded();
        if (newDocument)
            if (CWindow* window = newDocument->GetWindow())
                window->Select();
    });
    const auto resampler = MakeSliceResampler();
    double offset = 0.0;
    // Offsets add up from 0: four slices with a step of 10 lie at 0, 10, 20 and 30. A plan of no
    // slices skips the loop, yet the guard above still brings up a new document's window.
    for (short s = 1; s <= plan.slices; ++s, offset += plan.step) {
        CBetterString name = baseName;
        name += long(s);
        Str255 title;
        name.GetPStr(title);
        CLayer* layer = target->AddNewLayer(kImageLayer, 32, title, true);
        if (!layer)
            Failure(memFullErr, 0);
        if (!firstSlice)
            firstSlice = layer;
        // Must come before the sources are built: the layer's image is the pattern for their
        // converted copies.
        layer->SetLayerDepthFromQuorvexType(type, colours, false, false);
        // Built anew for each slice, so the layers are locked, and copied where their type
        // differs, each time round. The count was taken before the first slice was added.
        CSliceSources sources(*manager, kValidLayers, plan.sliceRect.Height(), *layer->GetImage(), type);
        CLayerLocker lock(layer, true);
        MakeStretchedSlice(
            tool, *resampler, sources.Images(), offset, *layer->GetImage(), plan.sliceRect, stretchedRect);
    }
}
