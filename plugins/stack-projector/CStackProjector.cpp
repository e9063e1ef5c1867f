/*
 * Plug-in module that projects an image document's selected layers as a 3-D stack, either through
 * a dialog opened from a menu command or as an automation task. Both are reached through host
 * callbacks. For the task, the set-up callbacks create, show, store and describe the settings, and
 * execution reads them back. Settings live in two places: three flags in a small fixed-size data
 * block, and numbers and the layer name in task parameters. Execution checks these values,
 * configures a CSimple3DProjector and renders into a new layer, which is removed again if
 * rendering fails.
 */
#include "CStackProjector.h"

#include "CSimple3DProjector.h"
#include "CStackProjectorDlg.h"
#include "ProjectionSetup.h"

#include "automation/MAutomatorTask.h"
#include "controls/CBetterPopupPane.h"
#include "controls/CColourScalePane.h"
#include "controls/CNeoArrowButton.h"
#include "controls/CRangeSliderPane.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CGWorldPreviewPane.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CCalibration.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Controls.h"
#include "views/BusyCursors.h"
#include "views/CApplication.h"

#include "shared/entry/FrontDocument.h"
#include "shared/entry/PlugInEntry.h"
#include "shared/entry/TaskTexts.h"
#include "shared/entry/TaskValues.h"

#include <cmath>

// Set by the constructor and cleared by the destructor, so it is null whenever no module has
// registered itself.
CStackProjector* gStackProjector = nullptr;

namespace {

// Compared with header[0] during set-up and with taskNumber on execution; the callbacks ignore
// other task numbers.
constexpr long kProjectTask = 1;
// The size doubles as the validity test for stored data: FlagsOf reads a block of another length
// as all flags off, and AutoAcceptProject3D resizes it.
constexpr Size kTaskDataSize = 18;
// Bytes of the task data.
constexpr int kDepthCueByte = 2, kFillGapsByte = 3, kStereoByte = 4;
// Items of the set-up panel after its first.
constexpr short kDepthCueBox = 5, kStereoBox = 6, kFillGapsBox = 7, kFirstTextItem = 8;
// Parameters: spacing, the six window bounds, the three angles, the layer's name.
constexpr short kSpacingParam = 1, kFirstWindowParam = 2, kFirstAngleParam = 8, kNameParam = 11;
// Full angle between the two eyes in degrees: 2 turns the left eye by 1 and the right eye by 360 -
// 1 = 359.
constexpr long kStereoAngle = 2;
constexpr short kProcessMenu = 400;
constexpr short kMenuItemText = 1;
constexpr long kModalDefaultCommand = 100;
constexpr long kFullCircle = 360;

// The parameters' texts where the task has none, by parameter id 1 ... 10.
const char* const kDefaults[] = { "1.000", "0", "255", "0", "255", "0", "255", "0", "0", "0" };

ControlRef PanelControl(const taskSetupRec* setup, short item)
{
    return SetupPanelControl(setup, item);
}

// The fallback applies only when the task lacks the parameter; a parameter that is present is used
// whatever its value, so callers must check the range themselves.
double NumberParameter(const taskExecuteRec* task, short id, double fallback)
{
    CVariable* variable = TaskParameter(task, id);
    return variable ? variable->GetAsDouble() : fallback;
}

// Fractions are cut toward zero before any range check, so 255.9 becomes 255 and -0.5 becomes 0,
// and both pass as window bounds.
long WholeParameter(const taskExecuteRec* task, short id, long fallback)
{
    CVariable* variable = TaskParameter(task, id);
    return variable ? SaturatedInteger<long>(std::trunc(variable->GetAsDouble())) : fallback;
}

struct TaskFlags {
    bool depthCue = false, fillGaps = false, stereo = false;
};

// The flags of the task data; data of another size holds none.
TaskFlags FlagsOf(Handle data)
{
    TaskFlags flags;
    if (GetHandleSize(data) != kTaskDataSize)
        return flags;
    const auto* bytes = reinterpret_cast<const UInt8*>(*data);
    flags.depthCue = bytes[kDepthCueByte] != 0;
    flags.fillGaps = bytes[kFillGapsByte] != 0;
    flags.stereo = bytes[kStereoByte] != 0;
    return flags;
}

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CStackProjector(plugIn);
}

// The resource base is kept in gRB because command numbers, text lists and failure codes in this
// module are offsets from it; it must be set before any of them is used.
CStackProjector::CStackProjector(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gStackProjector = this;
    ForceReferences();
    gRB = GetResBase();
}

// The pointer is cleared only if it still refers to this object, so destroying an older instance
// does not unhook a newer one.
CStackProjector::~CStackProjector()
{
    if (gStackProjector == this)
        gStackProjector = nullptr;
}

// Pairs each class name with its factory, so that these pane and control classes can be created
// from a name alone. A class used that way needs an entry here.
void CStackProjector::ForceReferences()
{
    const std::pair<const char*, TCL_CClassInfo::Factory> classes[]
        = { { "CValidatedText", _TCLNewCValidatedText }, { "CNeoArrowButton", _TCLNewCNeoArrowButton },
              { "CBetterPopupPane", _TCLNewCBetterPopupPane }, { "CGWorldPreviewPane", _TCLNewCGWorldPreviewPane },
              { "CRangeSliderPane", _TCLNewCRangeSliderPane }, { "CColourScalePane", _TCLNewCColourScalePane } };
    for (const auto& [name, factory] : classes)
        registry.RegisterClass(CBetterString(name), factory);
}

void CStackProjector::MakeMenus()
{
    CPlugLoader own(this);
    // A Pascal string: the first byte is the length, 1, followed by the dash. The same layout
    // makes text[0] == 0 below mean that no menu text was found.
    Str255 separator = { 1, '-' };
    InstallMenuItem(kProcessMenu, -1, separator, 0);
    Str255 text;
    GetIndString(text, short(gRB + kProjectorMenuTexts), kMenuItemText);
    if (text[0] == 0)
        projection::FailMissingResource();
    InstallMenuItem(kProcessMenu, -1, text, gRB + kProjectCommand);
}

// Needs a document, its layer manager and at least one selected layer; the null tests come first
// because the manager is dereferenced for the selection.
bool CStackProjector::CanProject(CBenchMainDocument* document)
{
    CLayerManager* manager = document ? document->GetLayerManager() : nullptr;
    return manager && !projection::SelectedLayers(manager)->IsEmpty();
}

void CStackProjector::UpdateMenus()
{
    if (CanProject(FrontImageDocument()))
        EnableCommand(gRB + kProjectCommand);
    CModule::UpdateMenus();
}

void CStackProjector::DoCommand(long command)
{
    // Only the low 16 bits carry the command number; taking gRB away gives the module's own
    // offset. Anything else goes on to the base class.
    if (SInt16(command & 0xFFFF) - gRB == kProjectCommand) {
        DoStackProjector();
        return;
    }
    CModule::DoCommand(command);
}

void CStackProjector::DoStackProjector()
{
    CBenchMainDocument* document = HostImageDocument(this);
    if (!document)
        return;
    CPlugLoader own(this);
    CStackProjectorDlg dialog(gRB, gApplication, document);
    dialog.DoModalDialog(kModalDefaultCommand);
}

void CStackProjector::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (!setup || setup->header[0] != kProjectTask)
        return;
    // The block starts zeroed, which FlagsOf reads as depth cue, stereo and fill gaps all off.
    setup->settings = NewHandleClear(kTaskDataSize);
    if (!setup->settings)
        Failure(memFullErr, 0);
}

void CStackProjector::AutoEnterSetupPanel(taskSetupRec* setup)
{
    if (setup && setup->header[0] == kProjectTask)
        AutoEnterSetupProject3D(setup);
}

void CStackProjector::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (setup && setup->header[0] == kProjectTask)
        AutoAcceptProject3D(setup);
}

void CStackProjector::AutoDoFunction(taskExecuteRec* task)
{
    if (task && task->taskNumber == kProjectTask)
        AutoDoProject3D(task);
}

void CStackProjector::AutoEnterSetupProject3D(taskSetupRec* setup)
{
    if (!setup->settings)
        quorvex_assertion_failed("setupRecord->taskData", "CStackProjector", __LINE__);
    const TaskFlags flags = FlagsOf(setup->settings);
    const std::pair<short, bool> boxes[]
        = { { kDepthCueBox, flags.depthCue }, { kStereoBox, flags.stereo }, { kFillGapsBox, flags.fillGaps } };
    for (const auto& [item, on] : boxes)
        if (ControlRef control = PanelControl(setup, item))
            SetControlValue(control, on ? 1 : 0);
    // Text items run parallel to kDefaults: item 8 belongs to the spacing and item 17 to the third
    // angle. The layer name has no default here, as an empty name is replaced during execution.
    for (short i = 0; i < short(std::size(kDefaults)); ++i)
        FillEmptySetupText(setup, short(kFirstTextItem + i), CBetterString(kDefaults[i]));
}

void CStackProjector::AutoAcceptProject3D(taskSetupRec* setup)
{
    if (!setup->settings)
        quorvex_assertion_failed("setupRecord->taskData", "CStackProjector", __LINE__);
    // Data of another size is made the right size, with the flags read from the panel.
    if (GetHandleSize(setup->settings) != kTaskDataSize) {
        SetHandleSize(setup->settings, kTaskDataSize);
        if (MemError() != noErr)
            Failure(MemError(), 0);
        std::fill_n(*setup->settings, kTaskDataSize, 0);
    }
    // The handle is dereferenced only after the resize, since SetHandleSize may move the block and
    // leave an earlier pointer stale.
    auto* bytes = reinterpret_cast<UInt8*>(*setup->settings);
    bytes[0] = bytes[1] = 0;
    const std::pair<short, int> boxes[]
        = { { kDepthCueBox, kDepthCueByte }, { kStereoBox, kStereoByte }, { kFillGapsBox, kFillGapsByte } };
    // A flag whose control is not found in the panel keeps its stored byte.
    for (const auto& [item, byte] : boxes)
        if (ControlRef control = PanelControl(setup, item))
            bytes[byte] = GetControlValue(control) ? 1 : 0;
}

void CStackProjector::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || setup->header[0] != kProjectTask || !setup->description)
        return;
    if (!setup->settings)
        Failure(memFullErr, 0);
    std::string text = "Render the selected layers to a new layer called \"%1\" with the following settings: Slice "
                       "spacing = \"%2\": Red = \"%3\" to \"%4\": Green = \"%5\" to \"%6\": Blue = \"%7\" to \"%8\": "
                       "x angle = \"%9\": y angle = \"%A\": z angle = \"%B\"";
    ReplaceFirst(text, "%1", ParameterText(setup->params, kNameParam, ""));
    // Parameter id n fills entry n - 1, so id 1 goes to %2 and id 10 to %B. Letters follow %9
    // because a placeholder such as %10 would also match a search for %1.
    const char* const placeholders[] = { "%2", "%3", "%4", "%5", "%6", "%7", "%8", "%9", "%A", "%B" };
    for (short id = 1; id <= 10; ++id)
        ReplaceFirst(text, placeholders[id - 1], ParameterText(setup->params, id, kDefaults[id - 1]));
    const TaskFlags flags = FlagsOf(setup->settings);
    // The template ends without a full stop; one is added only when flag sentences follow.
    if (flags.depthCue || flags.stereo || flags.fillGaps)
        text += ".";
    if (flags.depthCue)
        text += " \"Depth cueing\" is selected.";
    if (flags.stereo)
        text += " \"Stereo\" is selected.";
    if (flags.fillGaps)
        text += " \"Fill gaps\" is selected.";
    *setup->description = CBetterString(text.c_str());
}

CBenchMainDocument* CStackProjector::GetTargetDoc(taskExecuteRec* task)
{
    return MAutomatorTask::GetTargetDoc(task->callback, task->callbackReference);
}

// Limits are inclusive. The value is clamped in place and the result tells whether it had to
// change: with 0 to 255, 300 becomes 255 and gives true, while 255 stays and gives false.
bool CStackProjector::CheckRange(long& value, long minimum, long maximum)
{
    if (value < minimum) {
        value = minimum;
        return true;
    }
    if (value > maximum) {
        value = maximum;
        return true;
    }
    return false;
}

// Validates everything before the new layer is added, so a task refused for its document, values
// or selection leaves the document unaltered.
void CStackProjector::AutoDoProject3D(taskExecuteRec* task)
{
    if (!task->settings)
        Failure(memFullErr, 0);
    const TaskFlags flags = FlagsOf(task->settings);
    CBenchMainDocument* document = GetTargetDoc(task);
    // A task with nothing to work on must not pass for one that rendered.
    if (!document)
        Failure(gRB + kNoTargetFailure, 0);
    double spacing = NumberParameter(task, kSpacingParam, 1.0);
    long bounds[6];
    for (short i = 0; i < 6; ++i)
        bounds[i] = WholeParameter(task, short(kFirstWindowParam + i), i % 2 ? 255 : 0);
    bool changed = false;
    for (const int i : { 0, 2, 4, 1, 3, 5 })
        changed |= CheckRange(bounds[i], 0, 255);
    // A clamped bound refuses the task instead of rendering with the altered value. Writing the
    // spacing test as a negated comparison also rejects NaN, which a plain <= 0 would let through.
    if (changed || !(spacing > 0.0))
        Failure(gRB + kRangeFailure, 0);
    long angles[3];
    for (short i = 0; i < 3; ++i)
        angles[i] = WholeParameter(task, short(kFirstAngleParam + i), 0) % kFullCircle;
    CBetterString name;
    if (CVariable* variable = TaskParameter(task, kNameParam))
        name = VariableText(*variable);

    CLayerManager* manager = document->GetLayerManager();
    // Declared before the projector, which is handed only a raw pointer to it, so the array
    // outlives the projector.
    std::unique_ptr<CPtrArray<CLayer>> layers = projection::SelectedLayers(manager);
    if (layers->IsEmpty())
        Failure(gRB + kNoLayerFailure, 0);
    // Stereo output is a red/cyan pair and needs colour even when all the source layers are grey.
    const bool grey = !flags.stereo && projection::AllGrey(*layers);
    SetWatchCursor();
    CSimple3DProjector projector;
    projector.SetSource(layers.get());
    // Converts the spacing by the horizontal calibration: 3.0 with x = 0.5 becomes 6.0. This must
    // come before the slice spacing, depth step and fit factor, which all take the converted
    // value.
    if (CCalibration* calibration = document->GetCalibration()) {
        double x = 0, y = 0;
        calibration->GetCalibration(&x, &y);
        if (x > 0)
            spacing /= x;
    }
    projector.SetSliceSpacing(spacing);
    projector.SetDepthCue(flags.depthCue);
    projector.SetSubsample(1, 1, projection::DepthStep(flags.fillGaps, spacing));
    projector.SetVisibleRange(bounds[0], bounds[1], bounds[2], bounds[3], bounds[4], bounds[5]);
    if (name.View().empty()) {
        CPlugLoader own(this);
        name = CBetterString(short(gRB + kProjectorTexts), kLayerNameText);
        name += manager->GetNextLayerID();
    }
    Str255 layerName;
    name.GetPStr(layerName);
    CLayer* layer = manager->AddNewLayer(kImageLayer, grey ? short(8 | kGreyDepthFlag) : short(32), layerName, true);
    if (!layer)
        Failure(memFullErr, 0);
    Rect first;
    layers->FirstItem()->GetLayerBounds(&first);
    const double factor = projection::FitFactor(first, layers->GetNumItems(), spacing);
    // Stays paramErr if the layer cannot be prepared for drawing, so that case takes the same
    // clean-up path as a failed render.
    short result = paramErr;
    if (layer->PrepareToDrawToImage()) {
        // Runs when this block is left, also after a caught exception, so drawing is finished
        // before the layer can be removed and deleted below.
        ScopeGuard finish([layer] { layer->FinishDrawing(); });
        try {
            // One factor serves all three axes, which keeps the stack's proportions.
            result = flags.stereo ? projector.ProjectOneStereo(layer->GetImage(), 0, 0, 0, angles[0], angles[1],
                         angles[2], factor, factor, factor, nullptr, 0, 0, kStereoAngle)
                                  : projector.ProjectOne(layer->GetImage(), 0, 0, 0, angles[0], angles[1], angles[2],
                                      factor, factor, factor, nullptr, 0, 0);
        } catch (const CException& failure) {
            // The exception is turned into a result code so that the new layer is taken away
            // before the failure is raised again at the end.
            result = short(failure.error);
        }
    }
    if (result == noErr)
        return;
    // The layer is detached from the manager before it is deleted, so the manager is not left
    // holding a dangling pointer.
    manager->RemoveLayer(layer, false);
    delete layer;
    Failure(result, 0);
}
