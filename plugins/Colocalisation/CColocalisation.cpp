/*
 * Connects an image application to per-document colocalisation directors, through menu commands
 * and automation tasks. A document-made message creates a director, and later calls find it again
 * by searching the document's own director list. Menu use runs in two steps: UpdateMenus works out
 * which director belongs to the front window and stores it, then DoCommand acts on that stored
 * pointer. Tasks ignore the front window and resolve their director from the task's target
 * document. Resource ids and command numbers are offsets from gRB, which the constructor sets, so
 * the module must exist before the helpers here are used.
 */
#include "CColocalisation.h"

#include "CColocalisationDirector.h"
#include "CColocalisationGraphPane.h"

#include "automation/AutomationRunner.h"
#include "automation/CParamList.h"
#include "automation/CParameter.h"
#include "automation/MAutomatorTask.h"
#include "automation/MDoCommandAutoTask.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CImageWindow.h"
#include "files/CFileFilterManager.h"
#include "foundation/CException.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/ui/Menus.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"

#include "shared/entry/PlugInEntry.h"

#include <algorithm>
#include <cmath>
#include <string>

CColocalisation* gColocalisation = nullptr;
// Stays 0 until the constructor stores the module's resource base.
short gRB = 0;

namespace {

constexpr short kHostMenu = 400;
constexpr short kMenuTexts = 1; // 'STR#': show, hide, update
constexpr short kTaskTexts = 2; // 'STR#': item 5 the registered task's name
constexpr short kGroupName = 4; // 'STR '
// Lies outside the 1 to 4 that AutoDoFunction switches on; this task carries a command number
// instead.
constexpr UInt32 kShowTaskID = 5;
constexpr UInt32 kShowTaskIcon = 9621;
constexpr OSType kSignature = 'CLOC';
enum : long { kUpdateTask = 1, kSetInfoTask = 2, kGetInfoTask = 3, kOverlayTask = 4 };
constexpr short kGetInfoParameters = 13;
// Entry n - 1 names parameter id n, so the order must match the values array in DoGetInfoTask.
const char* const kStatisticNames[kGetInfoParameters] = { "Total Pixels in Image", "Total Pixels over Threshold",
    "Pearson's Correlation", "Overlap Coefficient (R)", "Overlap Coefficient (kx)", "Overlap Coefficient (ky)",
    "Selected Pixels", "Colocalization Coefficient (Mx)", "Colocalization Coefficient (My)", "X Minimum Threshold",
    "X Maximum Threshold", "Y Minimum Threshold", "Y Maximum Threshold" };

// ResError reports on the latest resource call, so it is checked before anything else can replace
// the result.
CBetterString MenuText(short index)
{
    Str255 text;
    GetIndString(text, short(gRB + kMenuTexts), index);
    FailIfOSErr(ResError());
    return CBetterString(text);
}

// Callers rely on this not returning: they carry on below the call as if the tested condition had
// been ruled out.
[[noreturn]] void ModuleFailure(short error)
{
    Failure(gRB + error, 0);
}

// The parameters' texts without the quotes at their ends, 1-based by parameter id.
std::vector<CBetterString> ParameterTexts(CParamList* params, short count)
{
    // One extra slot lets the parameter id be the index; slot 0 stays empty, as do ids without a
    // parameter.
    std::vector<CBetterString> texts(size_t(count) + 1);
    for (short id = 1; params && id <= count; ++id)
        if (CParameter* parameter = params->FindByParamID(id)) {
            std::string text(parameter->valueText.View());
            if (!text.empty() && text.front() == '"')
                text.erase(0, 1);
            // Tests for empty again because a text of a single quote was used up by the first
            // step, and back() on an empty string is undefined.
            if (!text.empty() && text.back() == '"')
                text.pop_back();
            texts[size_t(id)] = CBetterString(text.c_str());
        }
    return texts;
}

// A threshold from a task's number: inside 0 .. 2^32 - 1, truncated, then at most the last intensity.
UInt32 ThresholdFrom(double value, UInt32 fullRange)
{
    // NaN has to go first: it fails every comparison, so clamp would pass it through to an
    // undefined integer conversion.
    if (std::isnan(value))
        value = 0;
    // Clamping precedes the cast because converting an out-of-range double is undefined. With a
    // fullRange of 4096, -5 gives 0, 100.9 gives 100 and 5000 gives 4095. fullRange must be at
    // least 1, or the subtraction below wraps.
    const double clamped = std::clamp(value, 0.0, 4294967295.0);
    return std::min(UInt32(clamped), fullRange - 1);
}

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CColocalisation(plugIn);
}

CColocalisation::CColocalisation(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gColocalisation = this;
    gRB = GetResBase();
}

CColocalisation::~CColocalisation()
{
    // A newer module may have taken over the global; in that case its pointer is left alone.
    if (gColocalisation == this)
        gColocalisation = nullptr;
}

// Makes the module a dependent of the application, so that the application's change messages reach
// ProviderChanged.
void CColocalisation::AppStartingUp()
{
    if (gApplication)
        DependUpon(gApplication);
}

void CColocalisation::Close()
{
}

// Other reasons go to the base class; the document-made message is dealt with here and not passed
// on.
void CColocalisation::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason != kDocumentMade) {
        CAutoModule::ProviderChanged(provider, reason, info);
        return;
    }
    auto* document = static_cast<CBenchMainDocument*>(info);
    if (!document)
        quorvex_assertion_failed("theDoc", __FILE__, __LINE__);
    // Guards against a second director when the document already has one.
    if (!GetColocalisationFromImageDoc(document)) {
        CPlugLoader own(this);
        MakeColocalisationDirector(document);
    }
}

// Returns the first match in the 1-based list, or null when the document, its list or a match is
// missing.
CColocalisationDirector* CColocalisation::GetColocalisationFromImageDoc(CBenchMainDocument* document)
{
    CPtrArray<CDirector>* directors = document ? document->GetDirectors() : nullptr;
    for (long n = 1; directors && n <= directors->GetNumItems(); ++n)
        if (auto* director = dynamic_cast<CColocalisationDirector*>(directors->NthItem(n)))
            return director;
    return nullptr;
}

CColocalisationDirector* CColocalisation::MakeColocalisationDirector(CBenchMainDocument* document)
{
    // Held by a unique_ptr so that an exception in SetupDirector deletes the half-made director;
    // after release the caller gets a plain pointer.
    auto director = std::make_unique<CColocalisationDirector>(document);
    director->SetupDirector();
    return director.release();
}

CBenchMainDocument* CColocalisation::GetTargetDoc(taskExecuteRec* task)
{
    return task ? MAutomatorTask::GetTargetDoc(task->callback, task->callbackReference) : nullptr;
}

// ---- Menus and commands ---------------------------------------------------------------------------------

void CColocalisation::MakeMenus()
{
    CPlugLoader own(this);
    // The host puts its menu in the bar with the first item a plug-in installs.
    const short menu = kHostMenu;
    // A Pascal string: length byte 1, then the dash that the menu shows as a separator. The buffer
    // is reused for the items below.
    Str255 item = { 1, '-' };
    InstallMenuItem(menu, -1, item, 0);
    MenuText(1).GetPStr(item);
    InstallMenuItem(menu, -1, item, gRB + kShowWindowCommand);
    MenuText(3).GetPStr(item);
    InstallMenuItem(menu, -1, item, gRB + kUpdateCommandOffset);
}

void CColocalisation::UpdateMenus()
{
    // Cleared first so that DoCommand can't act on a director left from an earlier front window.
    currentDirector = nullptr;
    CWindow* front = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    CBureaucrat* owner = front ? front->GetSupervisor() : nullptr;
    // Two windows lead to a director: an image window, through its document's list, and the
    // director's own window, whose supervisor is the director itself.
    if (auto* document = dynamic_cast<CBenchMainDocument*>(owner); document && dynamic_cast<CImageWindow*>(front))
        currentDirector = GetColocalisationFromImageDoc(document);
    else if (auto* director = dynamic_cast<CColocalisationDirector*>(owner))
        currentDirector = director;
    if (currentDirector) {
        CPlugLoader own(this);
        CWindow* window = currentDirector->GetWindow();
        Str255 text;
        // A visible window gets the hide text (2); a hidden or absent one gets the show text (1).
        MenuText(window && window->IsVisible() ? 2 : 1).GetPStr(text);
        if (gBartender)
            gBartender->SetCmdText(gRB + kShowWindowCommand, text);
        EnableCommand(gRB + kShowWindowCommand);
        if (currentDirector->IsUpdateEnabled())
            EnableCommand(gRB + kUpdateCommandOffset);
    }
    CAutoModule::UpdateMenus();
}

void CColocalisation::DoCommand(long command)
{
    // Removes the resource base, so with a base of 1000 command 1001 becomes 1, the show/hide
    // command.
    const short k = short(command - GetResBase());
    if (currentDirector && k == kShowWindowCommand) {
        CWindow* window = currentDirector->GetWindow();
        if (window && window->IsVisible()) {
            window->Hide();
            currentDirector->Deactivate();
        } else if (window) {
            // Showing the window also sends the director the update command, whereas hiding leaves
            // the analysis as it is.
            window->Select();
            currentDirector->DoCommand(gRB + kUpdateCommandOffset);
        }
        currentDirector->RegisterWindow();
    } else if (currentDirector && k == kUpdateCommandOffset) {
        currentDirector->DoCommand(command);
        if (CWindow* window = currentDirector->GetWindow())
            window->Select();
        currentDirector->UpdateButtonStates();
        currentDirector->UpdateColocalisation();
    }
    // Reached for the two commands handled above as well as for all others.
    CAutoModule::DoCommand(command);
}

// ---- Automation ------------------------------------------------------------------------------------------

short CColocalisation::DispatchPlugMessage(short message, void* data)
{
    if (message == kAutoMsgRegisterTasks) {
        RegisterTasks();
        return noErr;
    }
    return CAutoModule::DispatchPlugMessage(message, data);
}

void CColocalisation::RegisterTasks()
{
    CPlugLoader own(this);
    const CBetterString name(short(gRB + kTaskTexts), 5);
    CBetterString moduleName, group;
    moduleName.LoadString(gRB);
    group.LoadString(short(gRB + kGroupName));
    MAutomatorTask::RegisterTask(new MDoCommandAutoTask(name, kShowTaskID, kShowTaskIcon, moduleName, kSignature,
        kSignature, group, UInt32(gRB + kShowWindowCommand), 0));
}

// Null means the task has no target document, and callers then quit quietly. A document without a
// director is an assertion failure, since ProviderChanged gives each new document one.
CColocalisationDirector* CColocalisation::TaskDirector(taskExecuteRec* task)
{
    CBenchMainDocument* document = GetTargetDoc(task);
    if (!document)
        return nullptr;
    CColocalisationDirector* director = GetColocalisationFromImageDoc(document);
    if (!director)
        quorvex_assertion_failed("director", __FILE__, __LINE__);
    return director;
}

void CColocalisation::AutoDoFunction(taskExecuteRec* task)
{
    if (!task)
        return;
    switch (task->taskNumber) {
    case kUpdateTask:
        DoUpdateTask(task);
        break;
    case kSetInfoTask:
        DoSetInfoTask(task);
        break;
    case kGetInfoTask:
        DoGetInfoTask(task);
        break;
    case kOverlayTask:
        DoOverlayTask(task);
        break;
    default:
        break;
    }
}

void CColocalisation::DoUpdateTask(taskExecuteRec* task)
{
    CColocalisationDirector* director = TaskDirector(task);
    if (!director)
        return;
    // Raises a failure where the menu would merely leave the command disabled.
    if (!director->IsUpdateEnabled())
        ModuleFailure(kErrCannotUpdate);
    director->UpdateButtonStates();
    director->UpdateColocalisation();
}

void CColocalisation::DoSetInfoTask(taskExecuteRec* task)
{
    CColocalisationDirector* director = TaskDirector(task);
    if (!director)
        return;
    CColocalisationTool& tool = director->GetTool();
    bool given = false;
    // Ids 1 to 4 are X minimum, X maximum, Y minimum and Y maximum: odd ids are minimums and ids
    // up to 2 belong to X. Id 3 therefore moves the Y minimum. A missing variable skips its
    // threshold.
    for (short id = 1; id <= 4; ++id) {
        CVariable* variable = task->params ? task->params->ExtractVariable(id) : nullptr;
        if (!variable)
            continue;
        given = true;
        const UInt32 value = ThresholdFrom(variable->GetAsDouble(), tool.GetFullRange());
        const bool x = id <= 2;
        // Receives both thresholds of the axis, as left by any lower id handled before.
        CColocalisationGraphPane::DragHandle(id % 2 == 1, value, x ? tool.fXMinThreshold : tool.fYMinThreshold,
            x ? tool.fXMaxThreshold : tool.fYMaxThreshold);
    }
    // Called once after the loop, so several new thresholds cause a single update.
    if (given)
        director->UpdateThresholds();
}

void CColocalisation::DoGetInfoTask(taskExecuteRec* task)
{
    CColocalisationDirector* director = TaskDirector(task);
    if (!director)
        return;
    const CColocalisationTool& tool = director->GetTool();
    const CColocalisationTool::Statistics& s = tool.GetStatistics();
    // Position id - 1 holds the value for parameter id, in the order of kStatisticNames.
    const double values[kGetInfoParameters] = { double(s.totalPixels), double(s.overThreshold), s.pearson, s.overlapR,
        s.overlapKx, s.overlapKy, double(s.selectedPixels), s.mx, s.my, double(tool.fXMinThreshold),
        double(tool.fXMaxThreshold), double(tool.fYMinThreshold), double(tool.fYMaxThreshold) };
    for (short id = 1; id <= kGetInfoParameters; ++id) {
        CVariable* variable = task->params ? task->params->ExtractVariable(id) : nullptr;
        if (!variable)
            continue;
        // Checked per requested variable: ids 10 to 13 are thresholds and can be read without
        // valid statistics.
        if (id <= 9 && !s.valid)
            ModuleFailure(kErrNoStatistics);
        // Ids 7 to 9 also need a region. If 6 and 7 are requested without one, 6 has been stored
        // by the time 7 fails.
        if (id >= 7 && id <= 9 && tool.GetROI().Empty())
            ModuleFailure(kErrNoRegion);
        *variable = values[id - 1];
    }
}

void CColocalisation::DoOverlayTask(taskExecuteRec* task)
{
    CColocalisationDirector* director = TaskDirector(task);
    if (!director)
        return;
    if (director->GetTool().GetROI().Empty())
        ModuleFailure(kErrNoRegion);
    director->MakeOverlay();
}

CBetterString CColocalisation::SetInfoDescription(const std::vector<CBetterString>& p)
{
    // Yields an empty text past the end of the list, so a short list is accepted.
    auto text = [&](size_t n) { return n < p.size() ? p[n] : CBetterString(); };
    CBetterString d("Set \"X Minimum Threshold\" to \"");
    d += text(1);
    d += "\", \"X Maximum Threshold\" to \"";
    d += text(2);
    d += "\", \"Y Minimum Threshold\" to \"";
    d += text(3);
    d += "\" and \"Y Maximum Threshold\" to \"";
    d += text(4);
    d += "\"";
    return d;
}

CBetterString CColocalisation::GetInfoDescription(const std::vector<CBetterString>& p)
{
    CBetterString d("Put ");
    for (size_t n = 1; n <= size_t(kGetInfoParameters); ++n) {
        // Puts a comma before names 2 to 12 and "and" before the 13th.
        if (n > 1)
            d += n == size_t(kGetInfoParameters) ? " and " : ", ";
        d += "\"";
        d += kStatisticNames[n - 1];
        d += "\" into \"";
        // An absent or empty text reads as None, for example: "Pearson's Correlation" into "None".
        d += n < p.size() && p[n].length() > 0 ? p[n] : CBetterString("None");
        d += "\"";
    }
    return d;
}

void CColocalisation::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || !setup->description)
        return;
    // The first header entry is compared with the task numbers; for other tasks the description
    // keeps its present text. ParameterTexts strips the outer quotes because the descriptions add
    // their own.
    if (setup->header[0] == kSetInfoTask)
        *setup->description = SetInfoDescription(ParameterTexts(setup->params, 4));
    else if (setup->header[0] == kGetInfoTask)
        *setup->description = GetInfoDescription(ParameterTexts(setup->params, kGetInfoParameters));
}
