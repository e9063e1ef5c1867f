// The styled-text pane's drops: text and pictures dragged from another pane, text and picture files dropped from
// another program, each put where the drag was released.

#include "CWASTEText.h"

#include "foundation/CDataFile.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/FileDrops.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>

// While false, InstallDragHandlers installs nothing. Clearing it later does not take out handlers
// that are already installed.
Boolean gHasDragAndDrop = true;

namespace {

// A picture file's data: a header of its own, then the picture.
constexpr Size kPictureFileHeader = 512;
// The file-system flavour's bytes: type, creator and Finder flags, then the file's FSSpec.
constexpr size_t kFileFlavourSpec = 10;

// Compares in lower case, so extension must be given in lower case. The name must be longer than
// the extension: "Notes.TXT" has 9 characters against 4 and matches from position 5, while a file
// called just ".txt" does not match.
bool EndsWith(const std::string& name, const char* extension)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const size_t length = std::strlen(extension);
    return lower.size() > length && lower.compare(lower.size() - length, length, extension) == 0;
}

enum class DroppedKind { kText, kPicture };

struct DroppedFile {
    FSSpec spec;
    DroppedKind kind;
};

// The first file of the drag that holds text or a picture.
std::optional<DroppedFile> TextOrPictureFile(DragReference drag)
{
    UInt16 items = 0;
    if (CountDragItems(drag, &items) != noErr)
        return std::nullopt;
    for (UInt16 index = 1; index <= items; ++index) {
        DragItemRef item = 0;
        // GetFlavorData takes the buffer's size in size and puts the real one there, so both are
        // set afresh for each item, and anything but a full flavour is skipped.
        UInt8 flavour[kFileFlavourSpec + sizeof(FSSpec)] = {};
        Size size = Size(sizeof flavour);
        if (GetDragItemReferenceNumber(drag, index, &item) != noErr
            || GetFlavorData(drag, item, toolbox::kFileSystemFlavor, flavour, &size, 0) != noErr
            || size != Size(sizeof flavour))
            continue;
        OSType type;
        std::memcpy(&type, flavour, sizeof type);
        DroppedFile file;
        std::memcpy(&file.spec, flavour + kFileFlavourSpec, sizeof file.spec);
        const std::string name(reinterpret_cast<const char*>(file.spec.name + 1), file.spec.name[0]);
        // The text test comes first, so a file of type 'TEXT' named "map.pict" is taken as text.
        // The extension serves files without a matching type.
        if (type == 'TEXT' || EndsWith(name, ".txt")) {
            file.kind = DroppedKind::kText;
            return file;
        }
        if (type == 'PICT' || EndsWith(name, ".pict") || EndsWith(name, ".pct")) {
            file.kind = DroppedKind::kPicture;
            return file;
        }
    }
    return std::nullopt;
}

// The picture of a picture file; fails when the file holds none.
PicHandle ReadPictureFile(const MFileSpec& file)
{
    MFileSpec spec = file;
    CDataFile in;
    in.SpecifySpec(spec);
    in.Open(fsRdPerm);
    Handle data = in.ReadAll();
    in.Close();
    // The data belongs to this guard until the picture is known to be usable, so both failures
    // below free it.
    ScopeGuard dispose([data] { DisposeHandle(data); });
    const Size size = GetHandleSize(data);
    Rect frame {};
    if (size <= kPictureFileHeader + Size(sizeof(Picture)))
        Failure(paramErr, 0);
    // The picture is moved to the front so that the same handle can serve as the PicHandle. Source
    // and target overlap once the picture is longer than the header, which memcpy does not allow:
    // a 2000-byte file moves 1488 bytes down by 512.
    std::memmove(*data, *data + kPictureFileHeader, size_t(size - kPictureFileHeader));
    SetHandleSize(data, size - kPictureFileHeader);
    auto picture = reinterpret_cast<PicHandle>(data);
    if (!QDGetPictureBounds(picture, &frame) || EmptyRect(&frame))
        Failure(paramErr, 0);
    dispose.Dismiss();
    return picture;
}

CWASTEText* PaneOfHandler(void* refCon)
{
    return static_cast<CWASTEText*>(refCon);
}

} // namespace

// Lets the engine judge the drag first, and looks for a file just when the engine refuses it and
// the pane is not read-only. Answering noErr then shows the drag as welcome, so that ReceiveFile
// can take the drop.
OSErr CWASTEText::TrackDragHandler(DragTrackingMessage message, WindowRef, void* refCon, DragRef drag)
{
    CWASTEText* pane = PaneOfHandler(refCon);
    pane->PrepareForDrag();
    const OSErr err = WETrackDrag(message, drag, pane->engine);
    if (err != dragNotAcceptedErr || WEFeatureFlag(weFReadOnly, weBitTest, pane->engine))
        return err;
    return TextOrPictureFile(drag) ? OSErr(noErr) : err;
}

OSErr CWASTEText::ReceiveDragHandler(WindowRef, void* refCon, DragRef drag)
{
    CWASTEText* pane = PaneOfHandler(refCon);
    try {
        return pane->ReceiveDrag(drag);
    } catch (const CException&) {
        // A failure must not unwind through the Drag Manager that called, so it is turned into a
        // refused drop.
        return dragNotAcceptedErr;
    }
}

void CWASTEText::PrepareForDrag()
{
    Prepare(true);
    CalcWERects();
    Rect bounds;
    GetPortBounds(GetMacPort(), &bounds);
    ClipRect(&bounds);
}

OSErr CWASTEText::ReceiveDrag(DragRef drag)
{
    PrepareForDrag();
    // Compared again after the drop, so that an undo task is posted just when the text has
    // changed.
    const UInt32 before = WEGetModCount(engine);
    OSErr err = WEReceiveDrag(drag, engine);
    if (err == dragNotAcceptedErr)
        err = ReceiveFile(drag);
    if (err != noErr)
        return err;
    AdjustBounds();
    if (WEGetModCount(engine) != before)
        PostUndoTask();
    return noErr;
}

OSErr CWASTEText::ReceiveFile(DragRef drag)
{
    const std::optional<DroppedFile> file = TextOrPictureFile(drag);
    Point mouse;
    if (!file || WEFeatureFlag(weFReadOnly, weBitTest, engine) || GetDragMouse(drag, &mouse, nullptr) != noErr)
        return dragNotAcceptedErr;
    HideDragHilite(drag);
    // GetDragMouse answers in global coordinates, while WEGetOffset wants those of the port.
    GlobalToLocal(&mouse);
    const WELongPt where = { mouse.v, mouse.h };
    SInt16 edge = 0;
    const SInt32 offset = WEGetOffset(&where, &edge, engine);
    const MFileSpec spec(file->spec);
    if (file->kind == DroppedKind::kPicture) {
        // The file is read before the selection moves, so a bad picture file leaves the selection
        // where it was.
        PicHandle picture = ReadPictureFile(spec);
        ScopeGuard dispose([picture] { DisposeHandle(Handle(picture)); });
        WESetSelection(offset, offset, engine);
        InsertPicture(picture, true);
        dispose.Dismiss();
    } else {
        WESetSelection(offset, offset, engine);
        InsertFile(spec);
    }
    return noErr;
}

void CWASTEText::InstallDragHandlers()
{
    WindowRef window = GetMacWindow();
    if (!gHasDragAndDrop || dragHandlersInstalled || !window)
        return;
    FailIfOSErr(InstallTrackingHandler(TrackDragHandler, window, this));
    // Both handlers go in or neither: when the second fails, the first is taken out again before
    // failing.
    if (const OSErr err = InstallReceiveHandler(ReceiveDragHandler, window, this); err != noErr) {
        RemoveTrackingHandler(TrackDragHandler, window);
        Failure(err, 0);
    }
    // Kept so that removal names the window the handlers were installed on, whatever GetMacWindow
    // answers by then.
    dragWindow = window;
    dragHandlersInstalled = true;
}

void CWASTEText::RemoveDragHandlers()
{
    if (!dragHandlersInstalled)
        return;
    RemoveTrackingHandler(TrackDragHandler, dragWindow);
    RemoveReceiveHandler(ReceiveDragHandler, dragWindow);
    dragHandlersInstalled = false;
    dragWindow = nullptr;
}
