// The tasks on the target document and its layers.

#include "CMacroTasks.h"

#include "shared/entry/PaletteFileTable.h"
#include "shared/entry/TaskTexts.h"
#include "shared/entry/TaskValues.h"

#include "automation/CParamList.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CImageWindow.h"
#include "documents/CLayerPanorama.h"
#include "files/CFileFilterManager.h"
#include "foundation/CException.h"
#include "foundation/CThread.h"
#include "foundation/CTimeStamp.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "foundation/ScopeGuard.h"
#include "image/CColourTable.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CImageSelection.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"

#include <cstring>

namespace {

// These numbers go through DoCommand: close to the target document, open to the application.
constexpr long kCloseCommand = 4;
constexpr long kOpenCommand = 3;
constexpr short k8BitTableID = 8;
constexpr short kCoreLayerTexts = 8951, kCopySuffix = 14;
constexpr unsigned long kSelectedUnlockedAnyType = 0xA0003FFF;
// Type names sit at type + 1, so type 17, the highest that TypeOfChoice gives, uses string 18 and
// the fallback comes right after it.
constexpr short kTypeNameFallback = 19;
constexpr short kDeepRequestBit = 0x80;
constexpr SInt64 kMicroseconds = 1000000;

// A document may have no panorama, and there is then nothing to redraw. Callers use this after a
// change to the layers without testing for the pane themselves.
void RefreshPane(CBenchMainDocument* document)
{
    if (CLayerPanorama* pane = document->GetPanorama())
        pane->Refresh();
}

// The name a new layer gets: the parameter's text, else a default text of the module and the layer counter.
CBetterString NewLayerName(const taskExecuteRec* task, CLayerManager* manager, short defaultText)
{
    // A parameter that is present wins even when its text is empty; the default applies only when
    // there is no parameter. With a next layer ID of 7 the default is the module's text followed
    // by 7.
    if (CVariable* name = TaskParameter(task, 1))
        return VariableText(*name);
    std::string text = ModuleText(gMacroTasks, short(gRB + kMacroLayerNames), defaultText);
    text += std::to_string(manager->GetNextLayerID());
    return CBetterString(text.c_str());
}

// The layer type of task 4's type choice.
short TypeOfChoice(UInt16 choice)
{
    // The position in the table is the menu item minus one: choice 3 gives type 16, choice 5 gives
    // type 14. Choices 1 and 6 both give type 1, as do 0 and numbers above 14. A change to the
    // type menu has to be matched here.
    static const short types[] = { 1, 2, 16, 17, 14, 1, 4, 5, 6, 7, 8, 9, 10, 11 };
    return choice >= 1 && choice <= 14 ? types[choice - 1] : 1;
}

// A null layer or one without a time stamp counts as time 0, so callers can subtract without
// testing first.
SInt64 MicrosecondsOf(const CLayer* layer)
{
    SInt64 value = 0;
    if (layer && layer->GetTimeStamp())
        layer->GetTimeStamp()->GetMicroseconds(&value);
    return value;
}

bool SameFile(const MFileSpec& file, CBenchMainDocument* document)
{
    // A document that has no file yet cannot be the one on disk, and asking it for its file spec
    // would make no sense.
    if (!document->GetFile())
        return false;
    MFileSpec shown;
    document->GetMacFile(shown);
    return shown == file;
}

} // namespace

// Sets document even when the result is null, so the caller tests the manager alone: a non-null
// manager implies a valid document.
CLayerManager* CMacroTasks::TargetLayers(taskExecuteRec* task, CBenchMainDocument*& document)
{
    document = GetTargetDoc(task);
    return document ? document->GetLayerManager() : nullptr;
}

CLayer* CMacroTasks::RequiredCurrentLayer(CLayerManager* manager)
{
    // The top layer, as the manager reports it, is what these tasks call the current layer.
    // Callers use the result without a null check and rely on the failure to end the task.
    CLayer* layer = manager->GetTopLayer();
    if (!layer)
        Failure(gRB + kMacroErrNoCurrentLayer, 0);
    return layer;
}

// Without a usable record or a target document the task does nothing. It settles on one layer, by
// ID, by sort position or by a walk from a start layer, and selects it at the end.
void CMacroTasks::DoViewLayer(taskExecuteRec* task)
{
    Handle data = UsableData(task->settings, kTaskViewLayer);
    CBenchMainDocument* document = data ? GetTargetDoc(task) : nullptr;
    CLayerManager* manager = document ? document->GetLayerManager() : nullptr;
    if (!manager)
        return;
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*data);
    const short mode = short(toolbox::LoadBE16(bytes));
    const bool byProperty = bytes[2] != 0;
    const short property = short(toolbox::LoadBE16(bytes + 4));
    CVariable* wanted = TaskParameter(task, 1);
    CLayer* chosen = nullptr;
    // ID and sort position identify a layer directly, so the mode plays no part. Without a value
    // to look for the view stays as it is.
    if (byProperty && property != 1) {
        if (!wanted)
            return;
        const long n = SaturatedInteger<SInt32>(wanted->GetAsDouble());
        chosen = property == 2 ? manager->FindLayer(n) : manager->GetNthSortedLayer(n);
    } else {
        // The start layer is the answer when no property is asked for, when the name to look for
        // is missing, and when no layer bears that name.
        CLayer* start = FindStartLayer(manager, mode);
        chosen = start;
        if (start && byProperty && wanted) {
            const CBetterString name = VariableText(*wanted);
            // Walks once round the layers as a ring, starting with the start layer itself: upwards
            // for mode 3, otherwise downwards. With layers A, B, C from the top, mode 2 and start
            // B, it tests B, C, then A.
            for (CLayer* layer = start;;) {
                CBetterString layerName;
                layer->GetLayerName(layerName);
                // The names must match exactly, including upper and lower case.
                if (layerName.View() == name.View()) {
                    chosen = layer;
                    break;
                }
                CLayer* next = mode == 3 ? manager->GetLayerAbove(layer) : manager->GetLayerBelow(layer);
                if (!next)
                    next = mode == 3 ? manager->GetBottomLayer() : manager->GetFirstLayer();
                // Coming back to the start ends the search. This also covers a single layer, whose
                // neighbour after wrapping is itself.
                if (!next || next == start)
                    break;
                layer = next;
            }
        }
    }
    if (!chosen)
        return;
    manager->SelectLayer(chosen);
    RefreshPane(document);
}

void CMacroTasks::DoNewLayer(taskExecuteRec* task)
{
    CBenchMainDocument* document = nullptr;
    CLayerManager* manager = TargetLayers(task, document);
    if (!manager)
        return;
    Str255 name;
    // The name is made before the layer is added, because the default name reads the manager's
    // layer counter.
    NewLayerName(task, manager, 1).GetPStr(name);
    CLayer* layer = manager->AddNewLayer(kImageLayer, 0, name, true);
    FailIfNull(layer);
    Handle data = UsableData(task->settings, kTaskNewLayer);
    // A missing record counts as "bring to the top". With the flag off, the layer is added but the
    // selection stays where it was.
    if (!data || (*data)[0]) {
        manager->SelectLayer(layer);
        RefreshPane(document);
    }
    document->SetChanged(true);
}

void CMacroTasks::DoGetInfo(taskExecuteRec* task)
{
    Handle data = UsableData(task->settings, kTaskGetInfo);
    CBenchMainDocument* document = nullptr;
    CLayerManager* manager = TargetLayers(task, document);
    if (!manager)
        return;
    // The current layer is demanded before the record is tested, so a document without one fails
    // even when no information is requested.
    CLayer* layer = RequiredCurrentLayer(manager);
    if (!data)
        return;
    const UInt8* flags = reinterpret_cast<const UInt8*>(*data);
    // A value is fetched only if its flag byte is set and its output variable exists; in either
    // other case the null result skips that item.
    auto wanted = [&](short n) { return flags[n - 1] ? TaskParameter(task, n) : nullptr; };
    if (CVariable* name = wanted(1)) {
        CBetterString text;
        layer->GetLayerName(text);
        *name = text;
    }
    if (CVariable* id = wanted(2))
        *id = double(layer->GetLayerID());
    if (CVariable* position = wanted(3))
        *position = double(manager->GetLayerPosition(layer));
    if (CVariable* type = wanted(4)) {
        // Strings in a list count from 1 while layer types may be 0, hence type + 1: type 2 reads
        // string 3. A type without a name gets the fallback string.
        std::string text = ModuleText(this, short(GetResBase() + 1), short(layer->GetLayerType() + 1));
        if (text.empty())
            text = ModuleText(this, short(GetResBase() + 1), kTypeNameFallback);
        *type = CBetterString(text.c_str());
    }
    CLayer* base = manager->GetTimeBaseLayer();
    // Time relative to the manager's time base layer, in seconds: stamps of 3500000 and 1000000
    // microseconds give 2.5. The subtraction is done on integers, so large absolute times lose no
    // precision before the division. Without a base layer the variable keeps its old value.
    if (CVariable* time = wanted(5); time && base)
        *time = double(MicrosecondsOf(layer) - MicrosecondsOf(base)) / double(kMicroseconds);
}

void CMacroTasks::DoSetInfo(taskExecuteRec* task)
{
    Handle data = UsableData(task->settings, kTaskSetInfo);
    CBenchMainDocument* document = nullptr;
    CLayerManager* manager = TargetLayers(task, document);
    if (!manager)
        return;
    CLayer* layer = RequiredCurrentLayer(manager);
    if (!data)
        return;
    // The record is copied because the block behind a handle can move while the calls below
    // allocate memory; the flags are read right to the end of the method.
    UInt8 record[kSetInfoDataSize];
    std::memcpy(record, *data, sizeof record);
    const bool video = layer->GetLayerType() == kVideoLayer;
    // Runs on every way out. If the colour table step fails, the name or opacity may have been
    // changed already, and the document must still be marked as changed.
    ScopeGuard changed([&] { document->SetChanged(true); });
    // A video layer keeps its name, and further down its type, whatever the record says.
    if (CVariable* name = TaskParameter(task, 1); record[0] && !video && name)
        layer->SetLayerName(VariableText(*name));
    if (CVariable* opacity = TaskParameter(task, 2); (record[1] & 0x01) && opacity) {
        long percent = SaturatedInteger<SInt32>(opacity->GetAsDouble());
        // Values outside the range are pulled in without an error: 150 becomes 100 and -5 becomes
        // 0.
        CheckRange(percent, 0, 100);
        layer->SetLayerOpacity(short(percent));
        RefreshPane(document);
    }
    // This step can fail, and the type, relative time and background after it are then not
    // applied.
    if (record[1] & 0x02)
        SetInfoColourTable(task, layer);
    if ((record[1] & 0x04) && !video) {
        // The choice is stored low byte first and is a menu item, not a layer type; TypeOfChoice
        // translates it.
        layer->SetLayerType(TypeOfChoice(UInt16(record[4] | (record[5] << 8))));
        RefreshPane(document);
    }
    CLayer* base = manager->GetTimeBaseLayer();
    if (CVariable* time = TaskParameter(task, 4); (record[1] & 0x08) && time && base && layer->GetTimeStamp()) {
        // The reverse of the calculation in DoGetInfo: a base stamp of 1000000 and a value of 2.5
        // seconds give 3500000 microseconds. A layer without a stamp of its own is left alone.
        const double at = double(MicrosecondsOf(base)) + time->GetAsDouble() * double(kMicroseconds);
        layer->GetTimeStamp()->SetMicroseconds(SaturatedInteger<SInt64>(at));
        // The stamp was altered through its own pointer, so the layer has to be told separately.
        layer->TimestampChanged();
    }
    if (record[2]) {
        // Item 2 of the background menu is transparent; other values make the layer opaque.
        layer->SetLayerTransparency(record[3] == 2);
        RefreshPane(document);
    }
}

void CMacroTasks::SetInfoColourTable(taskExecuteRec* task, CLayer* layer)
{
    // Tested before the parameter, so an unsuitable layer fails even if no LUT name was given.
    // Deep greyscale layers are accepted here, whereas ApplyWavelength refuses them.
    if (layer->GetLayerDepth() != 8 && !layer->IsDeepGreyscaleLayer())
        Failure(gRB + kMacroErrNot8Bit, 0);
    CVariable* name = TaskParameter(task, 3);
    if (!name)
        return;
    const std::string wanted = LowerCase(std::string(VariableText(*name).View()));
    CTabHandle table = nullptr;
    // "default", in any mix of cases, leaves the table null and passes that on. Other names have
    // to yield a table, or the task fails.
    if (wanted != "default") {
        table = TaskColourTable(wanted);
        if (!table)
            Failure(gRB + kMacroErrNoColourTable, 0);
    }
    // The table belongs to this method and is released once SetLayerDepth is done with it, also
    // when that call throws.
    ScopeGuard dispose([&] {
        if (table)
            DisposeCTable(table);
    });
    // The depth passed in is the layer's present one, so the call serves to change the colour
    // table alone.
    layer->SetLayerDepth(layer->GetLayerDepth(), table, false, false);
    if (CLayerManager* manager = layer->GetManager())
        manager->RefreshEnclosure();
}

void CMacroTasks::DoGetLayerCount(taskExecuteRec* task)
{
    CVariable* count = TaskParameter(task, 1);
    // The target is looked up only when there is a variable to receive the count. Without a
    // document the variable is left unchanged.
    CBenchMainDocument* document = count ? GetTargetDoc(task) : nullptr;
    if (CLayerManager* manager = document ? document->GetLayerManager() : nullptr)
        *count = double(manager->CountLayers());
}

void CMacroTasks::DoDeleteCurrentLayer(taskExecuteRec* task)
{
    CBenchMainDocument* document = nullptr;
    CLayerManager* manager = TargetLayers(task, document);
    if (!manager)
        return;
    CLayer* layer = RequiredCurrentLayer(manager);
    // A locked layer is refused before anything is touched.
    if (layer->IsLocked())
        Failure(gRB + kMacroErrLayerLocked, 0);
    // Removal takes the layer out of the manager but does not free it, so the delete has to
    // follow, in that order. The layer must not be used after this point.
    manager->RemoveLayer(layer, true);
    delete layer;
    manager->RefreshEnclosure();
    document->SetChanged(true);
}

void CMacroTasks::ApplyWavelength(CLayer* layer, double nanometres)
{
    CLayerLocker lock(layer, true);
    CGWorld* image = layer->GetImage();
    // The pixels must index a 256-entry table, which rules out other depths and deep greyscale.
    // The locker above is released when the failure leaves the method.
    if (!image || layer->GetLayerDepth() != 8 || layer->IsDeepGreyscaleLayer())
        Failure(gRB + kMacroErrNot8Bit, 0);
    CColourTable table(k8BitTableID);
    // Entries 0 to 255, the whole table, are computed for the wavelength before the image gets
    // them.
    table.Wavelength(0, 255, nanometres);
    image->SetColours(table.GetMacCT(), false);
}

void CMacroTasks::DoWavelengthLUT(taskExecuteRec* task)
{
    // A missing wavelength is an error, and it is reported before a document is looked for; a
    // missing document just ends the task.
    CVariable* wavelength = TaskParameter(task, 1);
    if (!wavelength)
        Failure(gRB + kMacroErrNoWavelength, 0);
    CBenchMainDocument* document = nullptr;
    CLayerManager* manager = TargetLayers(task, document);
    if (!manager)
        return;
    ApplyWavelength(RequiredCurrentLayer(manager), wavelength->GetAsDouble());
    RefreshPane(document);
    document->SetChanged(true);
}

void CMacroTasks::DoWavelengthLUTSelected(taskExecuteRec* task)
{
    CVariable* wavelength = TaskParameter(task, 1);
    if (!wavelength)
        Failure(gRB + kMacroErrNoWavelength, 0);
    CBenchMainDocument* document = nullptr;
    CLayerManager* manager = TargetLayers(task, document);
    if (!manager)
        return;
    // A null layer starts the walk, and each further call continues below the layer just handled,
    // taking those that match the selection mask.
    for (CLayer* layer = manager->GetLayerBelow(nullptr, kSelectedUnlockedAnyType); layer;
         layer = manager->GetLayerBelow(layer, kSelectedUnlockedAnyType)) {
        if (layer->GetLayerDepth() == 8) {
            ApplyWavelength(layer, wavelength->GetAsDouble());
            continue;
        }
        // A layer of another depth does not stop the task: its name is put into the warning text,
        // the runner shows it, and the loop goes on.
        CBetterString name;
        layer->GetLayerName(name);
        std::string text = ModuleText(this, short(gRB + kMacroWarningTexts), 1);
        ReplaceFirst(text, "%1", std::string(name.View()));
        SendTaskText(task, kTaskCallbackShowText, text);
    }
    RefreshPane(document);
    document->SetChanged(true);
}

void CMacroTasks::DoCloseImageDoc(taskExecuteRec* task)
{
    // The pointer is not used after the command, since closing can destroy the document.
    if (CBenchMainDocument* document = GetTargetDoc(task))
        document->DoCommand(kCloseCommand);
}

void CMacroTasks::DoROIToBinary(taskExecuteRec* task)
{
    CBenchMainDocument* document = nullptr;
    CLayerManager* manager = TargetLayers(task, document);
    if (!manager)
        return;
    const CBetterString name = NewLayerName(task, manager, 1);
    CLayerPanorama* pane = document->GetPanorama();
    CImageSelection* selection = pane ? pane->GetSelection() : nullptr;
    // No pane, no selection and an empty selection are the same failure, raised before a layer is
    // added, so there is nothing to undo.
    if (!selection || !selection->SelectionNotEmpty())
        Failure(gRB + kMacroErrNoRegion, 0);
    Str255 pascal;
    name.GetPStr(pascal);
    // Type 2 with a depth of 1 bit, in the argument order that CloneLayer uses too.
    CLayer* layer = manager->AddNewLayer(2, 1, pascal, true);
    FailIfNull(layer);
    // Painting can fail after the layer has joined the document. The locks and the region live
    // inside the block, so they are released before the handler removes and deletes the layer; the
    // failure then travels on to the caller.
    try {
        CLayerLocker lock(layer, true);
        toolbox::OwnedRegion region(selection->GetSelectionRgn());
        FailIfNull(region.get());
        CGWLocker port(layer->GetImage(), true);
        // PaintRgn fills with the foreground colour of the current port, so the colour must be set
        // after the port has been switched to the layer's image.
        ForeColor(blackColor);
        PaintRgn(region.get());
    } catch (const CException&) {
        manager->RemoveLayer(layer, true);
        delete layer;
        throw;
    }
    // The new layer is the user's work like any other: closing the document asks to save it.
    document->SetChanged(true);
}

void CMacroTasks::CloneLayer(CLayerManager* manager, CLayer* source, const CBetterString* name)
{
    // For deep greyscale the depth argument carries the colour information with a marker bit
    // instead of the plain depth: 12 (0x0C) becomes 140 (0x8C).
    short depth = source->GetLayerDepth();
    if (source->IsDeepGreyscaleLayer())
        depth = short(source->GetColourInfo() | kDeepRequestBit);
    CBetterString copyName;
    // A null name means that the copy is called after its source, with the suffix string added.
    if (name)
        copyName = *name;
    else {
        source->GetLayerName(copyName);
        copyName += CBetterString(kCoreLayerTexts, kCopySuffix);
    }
    Str255 pascal;
    copyName.GetPStr(pascal);
    // A copy of a video layer becomes an ordinary image layer.
    const short type = source->GetLayerType() == kVideoLayer ? short(kImageLayer) : source->GetLayerType();
    CLayer* copy = manager->AddNewLayer(type, depth, pascal, false);
    if (!copy)
        Failure(memFullErr, 0);
    if (CTabHandle table = source->GetLayerColourTable()) {
        // The table fetched from the source is disposed of here. The guard is declared before the
        // locker, so the copy is unlocked first and the table goes last, also on a failure.
        ScopeGuard dispose([&] { DisposeCTable(table); });
        CLayerLocker lock(copy, true);
        copy->GetImage()->SetColours(table, false);
    }
    // By now the copy has its type, depth and colours, so the contents go into a layer set up like
    // the source.
    copy->CopyFrom(source);
    if (copy->GetTimeStamp() && source->GetTimeStamp())
        copy->GetTimeStamp()->SetMicroseconds(MicrosecondsOf(source));
}

void CMacroTasks::DoCloneCurrentLayer(taskExecuteRec* task)
{
    CBenchMainDocument* document = nullptr;
    CLayerManager* manager = TargetLayers(task, document);
    if (!manager)
        return;
    CLayer* source = RequiredCurrentLayer(manager);
    // The earlier state is remembered and put back, not simply switched on, so a caller that had
    // broadcasting off finds it off again, even after a failure.
    const Boolean wasBroadcasting = manager->IsBroadcasting();
    manager->SetBroadcasting(false);
    ScopeGuard restore([&] { manager->SetBroadcasting(wasBroadcasting); });
    CVariable* name = TaskParameter(task, 1);
    // Held in a local so that the pointer handed to CloneLayer stays valid for the whole call.
    // Without a parameter a null pointer is passed and the source's name is used.
    const CBetterString given = name ? VariableText(*name) : CBetterString();
    CloneLayer(manager, source, name ? &given : nullptr);
    document->SetChanged(true);
}

void CMacroTasks::DoCloneSelectedLayers(taskExecuteRec* task)
{
    CBenchMainDocument* document = nullptr;
    CLayerManager* manager = TargetLayers(task, document);
    if (!manager)
        return;
    // The sources are collected before the first copy is made. Cloning adds layers to the same
    // manager, so counting and cloning in one loop would run over a list that changes under it.
    std::vector<CLayer*> sources;
    for (long n = 1; n <= manager->CountLayers(); ++n)
        if (CLayer* layer = manager->GetNthLayer(n); layer && layer->IsSelected())
            sources.push_back(layer);
    const Boolean wasBroadcasting = manager->IsBroadcasting();
    manager->SetBroadcasting(false);
    ScopeGuard restore([&] { manager->SetBroadcasting(wasBroadcasting); });
    // No name is passed, so each copy is named after its own source.
    for (CLayer* source : sources)
        CloneLayer(manager, source, nullptr);
    document->SetChanged(true);
}

std::vector<CBenchMainDocument*> CMacroTasks::OpenImageDocuments() const
{
    std::vector<CBenchMainDocument*> documents;
    if (!gApplication)
        return documents;
    CPtrArray<CDirector>* directors = gApplication->GetDirectors();
    // The application's directors include other kinds; the cast keeps the image documents. The
    // list counts from 1 and may be null, which ends the loop at once.
    for (long n = 1; directors && n <= directors->GetNumItems(); ++n)
        if (auto* document = dynamic_cast<CBenchMainDocument*>(directors->NthItem(n)))
            documents.push_back(document);
    return documents;
}

bool CMacroTasks::OpenAskedDocument()
{
    if (!gApplication)
        return false;
    // DoCommand does not report what the user did, so the documents are compared before and after.
    const std::vector<CBenchMainDocument*> before = OpenImageDocuments();
    StopMainThread();
    // Restarts the main thread on every way out, also if the Open command throws.
    ScopeGuard restart([] { RestartMainThread(); });
    gApplication->DoCommand(kOpenCommand);
    // A cancelled Open dialog opens nothing: only a document that was not there before counts.
    for (CBenchMainDocument* document : OpenImageDocuments())
        if (std::find(before.begin(), before.end(), document) == before.end())
            return true;
    return false;
}

bool CMacroTasks::OpenNamedDocument(const FSSpec& file)
{
    return gFileFilterManager && gFileFilterManager->DoOpen(MFileSpec(file));
}

bool CMacroTasks::OpenByName(taskExecuteRec* task, Handle data)
{
    const FSSpec folderSpec = StoredFolder(data);
    // A damaged folder record is reported as "file not found", like the other failures of this
    // method.
    if (folderSpec.name[0] == 0 && folderSpec.parID == 0)
        Failure(fnfErr, 0);
    CVariable* nameVariable = TaskParameter(task, 5);
    const std::string name = nameVariable ? std::string(VariableText(*nameVariable).View()) : std::string();
    // One leaf name inside the stored folder: a path or a step out of it names another file.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos
        || name.find(':') != std::string::npos)
        Failure(fnfErr, 0);
    MFileSpec folder(folderSpec);
    MFileSpec file(folder, CBetterString(name.c_str()));
    if (!file.DoesExist() || file.IsDirectory())
        Failure(fnfErr, 0);
    // A file that is already open is not an error, but false tells DoOpenDocument that nothing new
    // was opened, so no window is targeted.
    for (CBenchMainDocument* document : OpenImageDocuments())
        if (SameFile(file, document))
            return false;
    if (!OpenNamedDocument(file.GetResolvedFSSpec(false)))
        Failure(fnfErr, 0);
    return true;
}

void CMacroTasks::DoOpenDocument(taskExecuteRec* task)
{
    Handle data = UsableData(task->settings, kTaskOpenDocument);
    if (!data)
        return;
    // Mode 1 asks the user and mode 4 opens by name; other values open nothing.
    const short mode = short(toolbox::LoadBE16(*data));
    bool opened = false;
    if (mode == 1)
        opened = OpenAskedDocument();
    else if (mode == 4)
        opened = OpenByName(task, data);
    // The flag is read through the handle again, not through a pointer kept from before, because
    // opening a document can move the block.
    if (opened && (*data)[2])
        TargetFrontImageWindow(task);
}

void CMacroTasks::TargetFrontImageWindow(taskExecuteRec* task)
{
    CImageWindow* front = nullptr;
    // Goes through the desktop's windows from number 1 and stops at the first image window;
    // windows of other kinds are passed over.
    if (gDesktop)
        for (long n = 1; n <= gDesktop->GetNumWindows() && !front; ++n)
            front = dynamic_cast<CImageWindow*>(gDesktop->NthWindow(n));
    // Without an image window or a callback to receive it, the task does not fail: the problem
    // goes into the trace as an error text.
    if (front && task->callback) {
        task->callback(task->callbackReference, kTaskCallbackTargetWindow, front);
        return;
    }
    SendTaskText(task, kTaskCallbackTraceError, "Could not target image window");
}
