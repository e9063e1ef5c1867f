/*
 * Keeps the user's stamps, shows the current one in the pane and draws its picture into the
 * current layer. The list is read from the preferences when the pane is made and written back when
 * it is destroyed. Commands from the arrows and the edit button arrive in DoCommand, which steps
 * the current number or runs the list dialog; that dialog changes the list through the pane's own
 * methods. Stamp numbers count from 1 and 0 means no current stamp. The pane owns each picture
 * handle in itsStamps, and since a Stamp does not free its picture, code that drops one must kill
 * the picture first.
 */
#include "CStampToolPane.h"

#include "CPaintToolsModule.h"
#include "CStampListDialog.h"
#include "OutlineDrag.h"

#include "controls/CArrowButton.h"
#include "controls/CButton.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CBetterString.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/GraphicsUtilities.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CImageSelection.h"
#include "image/CLayer.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Scrap.h"
#include "toolbox/ui/TextEdit.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr RGBColor kWhite { 65535, 65535, 65535 };
constexpr RGBColor kBlack { 0, 0, 0 };
// 65280 is 255 * 256, so a 16-bit component at or above it has 255 as its high byte, the full
// value at 8 bits.
constexpr unsigned short kWhiteFloor = 65280;
// A Pascal string: the length byte 9, then the nine characters.
constexpr unsigned char kNewStampName[] = { 9, 'N', 'e', 'w', ' ', 'S', 't', 'a', 'm', 'p' };
constexpr unsigned char kSlash[] = { 1, '/' };

// Colours white at 8-bit precision become 0, every other colour 1.
Boolean StampThreshSProc(RGBColor* colour, long* position)
{
    const bool white = colour->red >= kWhiteFloor && colour->green >= kWhiteFloor && colour->blue >= kWhiteFloor;
    *position = white ? 0 : 1;
    // True tells the Color Manager that the position is settled and no further matching is needed.
    return true;
}

// Bit images of a stamp's picture leave the layer alone where they are white.
void ForceTranspBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, short, RgnHandle maskRgn)
{
    // The mode the picture asked for is dropped (the unnamed parameter) and transparent takes its
    // place.
    StdBits(srcBits, srcRect, dstRect, transparent, maskRgn);
}

// Gives a new handle that the caller owns, or null for empty bytes or lack of memory. A stamp may
// then stand in the list with a name and no picture.
PicHandle PictureOf(const std::string& bytes)
{
    if (bytes.empty())
        return nullptr;
    Handle h = NewHandle(Size(bytes.size()));
    if (!h)
        return nullptr;
    std::memcpy(*h, bytes.data(), bytes.size());
    return reinterpret_cast<PicHandle>(h);
}

std::string BytesOf(PicHandle picture)
{
    // A picture handle can be there while its block is not, so both levels are tested.
    if (!picture || !*picture)
        return {};
    const Size size = GetHandleSize(reinterpret_cast<Handle>(picture));
    // A negative size turned into size_t would be a huge length, hence the floor of 0.
    return std::string(reinterpret_cast<const char*>(*picture), size_t(std::max<Size>(size, 0)));
}

// Copies the clipboard's 'PICT' flavour into a handle the caller owns; null when there is none, it
// is empty, or a step fails.
PicHandle ClipboardPicture()
{
    ScrapRef scrap = nullptr;
    Size size = 0;
    if (GetCurrentScrap(&scrap) != noErr || GetScrapFlavorSize(scrap, 'PICT', &size) != noErr || size <= 0)
        return nullptr;
    Handle h = NewHandle(size);
    if (!h)
        return nullptr;
    if (GetScrapFlavorData(scrap, 'PICT', &size, *h) != noErr) {
        DisposeHandle(h);
        return nullptr;
    }
    return reinterpret_cast<PicHandle>(h);
}

} // namespace

CStampToolPane::CStampToolPane(CView* enclosure, CPaintToolsModule* module, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CPane(enclosure, module, width, height, hEncl, vEncl, hSizing, vSizing)
    , itsModule(module)
{
    SetWantsClicks(true);
    // Without a module there are no preferences to read and no resources for the controls, so the
    // pane stays bare.
    if (!itsModule)
        return;
    RestoreFromPrefs();
    CPlugLoader own(itsModule);
    auto* arrows = new CArrowButton(kArrowControl, this, this);
    arrows->SetClickCmd(kPreviousStamp, kNextStamp);
    arrows->Place(short(width - 16), 3, false);
    Str255 title;
    CBetterString(kPrefFileNames, kEditButtonTitle).GetPStr(title);
    // The button stands to the right of the square preview. A pane 180 wide and 76 high passes 92,
    // 16, 82 and 56.
    auto* edit = new CButton(
        short(width - height - 12), 16, short(height + 6), short(height - 20), title, true, pushButProc, this, this);
    edit->SetClickCmd(kEditCommand);
}

bool CStampToolPane::StampPickerDialog(short dialogID, bool canAddFromSelection)
{
    CStampListDialog dialog(this, itsModule);
    return dialog.Run(dialogID, canAddFromSelection);
}

// Saving comes before DisposeStamps because EncodeList reads the pictures. An exception leaving a
// destructor would end the program, so a failed save is only logged. In a destructor the virtual
// call runs this class's SaveToPrefs, not an override's.
CStampToolPane::~CStampToolPane()
{
    if (itsModule) {
        try {
            SaveToPrefs();
        } catch (...) {
            LogFailure(nullptr, nullptr, nullptr);
        }
    }
    DisposeStamps();
}

void CStampToolPane::DisposeStamps()
{
    for (Stamp& stamp : itsStamps) {
        if (stamp.picture)
            KillPicture(stamp.picture);
    }
    itsStamps.clear();
}

short CStampToolPane::GetNumStamps() const
{
    return short(itsStamps.size());
}

// The handle still belongs to the pane: callers must not kill it, nor keep it past the stamp's
// removal.
PicHandle CStampToolPane::GetPicture(short n) const
{
    return n >= 1 && n <= GetNumStamps() ? itsStamps[size_t(n - 1)].picture : nullptr;
}

// The caller's buffer must hold a full Str31, as all 32 bytes are copied. A number out of range
// gives an empty name.
void CStampToolPane::GetName(short n, Str31 name) const
{
    name[0] = 0;
    if (n >= 1 && n <= GetNumStamps())
        std::memcpy(name, itsStamps[size_t(n - 1)].name, sizeof(Str31));
}

void CStampToolPane::SetName(short n, ConstStr255Param name)
{
    if (n < 1 || n > GetNumStamps())
        return;
    Stamp& stamp = itsStamps[size_t(n - 1)];
    stamp.name[0] = std::min<unsigned char>(name[0], stamp_record::kMaxNameLength);
    std::memcpy(stamp.name + 1, name + 1, stamp.name[0]);
}

void CStampToolPane::SetStamp(short n)
{
    // Stepping stops at the ends: with 3 stamps, next from 3 asks for 4, gets 3 and redraws
    // nothing. With no stamps the result is 1, which LimitCurrent takes back to 0 when the pane is
    // drawn.
    n = std::max<short>(std::min(n, GetNumStamps()), 1);
    if (n == itsCurrent)
        return;
    itsCurrent = n;
    Refresh();
}

// Removing stamps does not touch the current number, so it can point past the end: 5 with 3 stamps
// left becomes 3, and an empty list gives 0.
void CStampToolPane::LimitCurrent()
{
    itsCurrent = std::min(itsCurrent, GetNumStamps());
}

void CStampToolPane::DoCommand(long command)
{
    switch (command) {
    case kNextStamp:
        SetStamp(short(itsCurrent + 1));
        return;
    case kPreviousStamp:
        SetStamp(short(itsCurrent - 1));
        return;
    case kEditCommand: {
        if (!itsModule)
            return;
        const bool fromSelection = itsModule->IsThereSelection();
        bool accepted = false;
        {
            CPlugLoader own(itsModule);
            // The dialog's ID is relative to the module's resources: a base of 1000 gives 1006.
            accepted = StampPickerDialog(short(itsModule->GetResBase() + kListDialogOffset), fromSelection);
        }
        if (accepted)
            Refresh();
        return;
    }
    default:
        CPane::DoCommand(command);
    }
}

// AddNewStamp stores the result and the list later kills it, so it must be a picture the caller
// may own.
PicHandle CStampToolPane::GetStampPic()
{
    if (!itsModule || !itsModule->IsThereSelection())
        return nullptr;
    CLayerPanorama* panorama = itsModule->Panorama();
    CImageSelection* selection = panorama ? panorama->GetSelection() : nullptr;
    return selection ? selection->GetSelectionPicture() : nullptr;
}

void CStampToolPane::AddNewStamp(Boolean fromClipboard)
{
    Stamp stamp;
    std::memcpy(stamp.name, kNewStampName, sizeof(kNewStampName));
    // Either source may give null; the stamp is added all the same, with its name and no picture.
    stamp.picture = fromClipboard ? ClipboardPicture() : GetStampPic();
    try {
        itsStamps.push_back(stamp);
    } catch (const std::bad_alloc&) {
        // The stamp never reached the list, so its picture has no other owner and is killed here.
        if (stamp.picture)
            KillPicture(stamp.picture);
        Failure(memFullErr, 0);
    }
}

void CStampToolPane::RemoveStamp(short n)
{
    if (n < 1 || n > GetNumStamps())
        return;
    if (PicHandle picture = itsStamps[size_t(n - 1)].picture)
        KillPicture(picture);
    itsStamps.erase(itsStamps.begin() + (n - 1));
}

// to is the place in the finished list: in A B C D, moving 1 to 3 leaves B C D, then inserts at
// index 2 for B C A D. The picture handle moves along and is not copied. The erase leaves room in
// the vector, so the insert needs no memory.
void CStampToolPane::MoveStamp(short from, short to)
{
    if (from < 1 || from > GetNumStamps() || to < 1 || to > GetNumStamps() || from == to)
        return;
    const Stamp moved = itsStamps[size_t(from - 1)];
    itsStamps.erase(itsStamps.begin() + (from - 1));
    itsStamps.insert(itsStamps.begin() + (to - 1), moved);
}

// ---- The stored list ---------------------------------------------------------------------------------------

std::string CStampToolPane::EncodeList() const
{
    std::vector<stamp_record::Stamp> stamps(itsStamps.size());
    for (size_t i = 0; i < itsStamps.size(); ++i) {
        std::memcpy(stamps[i].name, itsStamps[i].name, sizeof(Str31));
        stamps[i].picture = BytesOf(itsStamps[i].picture);
    }
    return stamp_record::Encode(itsCurrent, stamps);
}

void CStampToolPane::DecodeList(const void* bytes, size_t length)
{
    stamp_record::List list = stamp_record::Decode(bytes, length);
    if (!list.intact)
        AddSessionLogLine(CBetterString("The stored stamp list is damaged: only its readable stamps were kept."), 512);
    // The record is decoded first, then the old list goes, so the stamps read replace the earlier
    // ones and are not added to them.
    DisposeStamps();
    itsCurrent = list.current;
    for (const stamp_record::Stamp& stored : list.stamps) {
        Stamp stamp;
        std::memcpy(stamp.name, stored.name, sizeof(Str31));
        stamp.picture = PictureOf(stored.picture);
        itsStamps.push_back(stamp);
    }
}

void CStampToolPane::SaveToPrefs()
{
    if (itsStamps.empty())
        return;
    const std::string record = EncodeList();
    Handle data = NewHandle(Size(record.size()));
    if (!data)
        return;
    std::memcpy(*data, record.data(), record.size());
    Str255 fileName;
    {
        // Held just for the string lookup and gone before the preference file is written. Entry 1
        // of this string list is the file's name; the constructor takes the edit button's title
        // from the same list.
        CPlugLoader own(itsModule);
        CBetterString(kPrefFileNames, 1).GetPStr(fileName);
    }
    UpdateOrAddPrefToFile(kPrefType, kPrefID, data, fileName, PrefLevel(0));
}

void CStampToolPane::RestoreFromPrefs()
{
    Handle data = GetPrefResource(kPrefType, kPrefID, PrefLevel(0));
    if (!data)
        return;
    // The guard frees the record even if decoding throws.
    ScopeGuard drop([&] { DisposeHandle(data); });
    DecodeList(*data, size_t(GetHandleSize(data)));
}

// ---- Drawing and stamping ----------------------------------------------------------------------------------

void CStampToolPane::PictureRegion(PicHandle picture, RgnHandle region)
{
    if (!picture || !region)
        return;
    Rect frame;
    GetPictureFrame(picture, &frame);
    // A frame from 10, 20 to 40, 60 becomes 0, 0 to 30, 40, so the region does not depend on where
    // the picture was recorded.
    OffsetRect(&frame, short(-frame.left), short(-frame.top));
    if (EmptyRect(&frame)) {
        SetEmptyRgn(region);
        return;
    }
    try {
        CGWorld bits(&frame, 1, nullptr, 0);
        bits.Clear();
        {
            CGWLocker drawing(bits, true);
            // The search procedure is in place only while the picture is drawn, since it would
            // change colour matching for other drawing too.
            AddSearch(StampThreshSProc);
            DrawPicture(picture, &frame);
            DelSearch(StampThreshSProc);
        }
        CGWLocker lock(bits, false);
        // A region the bits cannot be turned into raises here and ends in the same catch.
        FailIfOSErr(BitMapToRegion(region, bits.GetPortBits()));
    } catch (...) {
        SetEmptyRgn(region);
    }
}

void CStampToolPane::GetStampRgn(RgnHandle region)
{
    PictureRegion(GetPicture(itsCurrent), region);
}

// Lets the user drag the stamp's outline, then draws the picture by the same shift. Does nothing
// without a picture, a panorama or a layer.
void CStampToolPane::ApplyStamp(Point where)
{
    PicHandle picture = GetPicture(itsCurrent);
    CLayerPanorama* panorama = itsModule ? itsModule->Panorama() : nullptr;
    CLayer* layer = itsModule ? itsModule->CurrentLayer() : nullptr;
    if (!picture || !panorama || !layer)
        return;
    toolbox::OwnedRegion outline;
    GetStampRgn(outline.get());
    Rect b0;
    GetRegionBounds(outline.get(), &b0);
    DragOutline(panorama, outline.get(), where);
    Rect b2;
    GetRegionBounds(outline.get(), &b2);
    Rect frame;
    GetPictureFrame(picture, &frame);
    // The outline may start inside the picture's frame, so the frame moves by the outline's shift
    // and not to its corner. With the outline at 4, the frame at 10 and a drop at 104, the offset
    // is 104 - 4 - 10 = 90: the frame lands at 100 and the outline's part at 104.
    OffsetRect(&frame, short(b2.left - b0.left - frame.left), short(b2.top - b0.top - frame.top));
    if (!layer->PrepareToDrawToImage())
        return;
    {
        // Guards run in reverse order: the port gets its old procedures back first, then the layer
        // finishes. The port must not keep &procs beyond this block, as procs is a local.
        ScopeGuard finish([&] { layer->FinishDrawing(); });
        CQDProcs procs;
        SetStdCProcs(&procs);
        procs.bitsProc = ForceTranspBits;
        GrafPtr port;
        GetPort(&port);
        CQDProcs* saved = GetPortGrafProcs(port);
        SetPortGrafProcs(port, &procs);
        ScopeGuard restore([&] { SetPortGrafProcs(port, saved); });
        DrawPicture(picture, &frame);
    }
    panorama->Refresh();
}

void CStampToolPane::Draw(const Rect*)
{
    // Must come first: it keeps the index into itsStamps below within the list.
    LimitCurrent();
    RGBBackColor(&kWhite);
    RGBForeColor(&kBlack);
    const Rect preview { 3, 3, short(height - 3), short(height - 3) };
    EraseRect(&preview);
    Rect frame = preview;
    // Grown by a pixel so that the frame lies around the preview and not on it.
    InsetRect(&frame, -1, -1);
    FrameRect(&frame);
    TextFace(0);
    TextMode(srcOr);
    MoveTo(short(height + 3), 15);
    Str255 number;
    NumToString(itsCurrent, number);
    DrawString(number);
    DrawString(kSlash);
    NumToString(GetNumStamps(), number);
    DrawString(number);
    // With no current stamp only the empty preview and the numbers, such as 0/0, are shown.
    if (itsCurrent < 1)
        return;
    const Stamp& stamp = itsStamps[size_t(itsCurrent - 1)];
    const Rect nameBox = NameBox();
    TETextBox(stamp.name + 1, stamp.name[0], &nameBox, teJustLeft);
    DrawFitted(stamp.picture, preview);
}

Rect CStampToolPane::NameBox() const
{
    return Rect { 30, short(height), 53, short(width - 3) };
}

void CStampToolPane::DrawFitted(PicHandle picture, const Rect& box)
{
    if (!picture)
        return;
    Rect pictureFrame;
    GetPictureFrame(picture, &pictureFrame);
    CentreRects(&pictureFrame, &box);
    // A picture that fits is drawn at its own size and not enlarged; one that sticks out on any
    // side is scaled.
    if (pictureFrame.left < box.left || pictureFrame.top < box.top || pictureFrame.right > box.right
        || pictureFrame.bottom > box.bottom) {
        Rect fit = box;
        BetterScale2Rects(&pictureFrame, &fit);
        pictureFrame = fit;
        InsetRect(&pictureFrame, 1, 1);
    }
    DrawPicture(picture, &pictureFrame);
}
