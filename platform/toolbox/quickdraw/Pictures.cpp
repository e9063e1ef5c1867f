/*
 * Opens, closes, plays and comments pictures on the current port. Both open calls end in
 * StartPicture, which makes the picture handle and a recorder, hangs the recorder on the port's
 * picSave and hides the pen; ClosePicture undoes this in turn and lets the recorder finish.
 * DrawPicture runs a player over the locked bytes. The Std procs at the end link the two sides to
 * the bottlenecks, writing to the port's recorder or reading from the active player. Most results
 * are reported through QDError.
 */
#include "toolbox/quickdraw/Pictures.h"

#include "toolbox/base/BigEndianReader.h"
#include "toolbox/quickdraw/PictOpcodes.h"
#include "toolbox/quickdraw/PicturePlayer.h"
#include "toolbox/quickdraw/PictureRecorder.h"
#include "toolbox/quickdraw/PictureRecording.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <cstring>
#include <memory>

namespace {

constexpr Fixed k72dpi = 0x00480000;
constexpr SInt16 kMaxCommentBytes = 0x7FFF;

void Report(OSErr err)
{
    toolbox::SetQDError(err);
}

// The open picture's recorder lives behind the port's picSave: a handle holding its address.
void AttachRecorder(GrafPtr port, toolbox::PictureRecorder* recorder)
{
    // The handle owns only the copy of the address, not the recorder. If it can't be allocated
    // picSave becomes null, which StartPicture tests for.
    Handle save = NewHandle(sizeof(recorder));
    if (save)
        std::memcpy(*save, &recorder, sizeof(recorder));
    port->picSave = save;
}

// Hands ownership of the recorder to the caller. The address must be read before the handle that
// holds it is disposed of.
toolbox::PictureRecorder* DetachRecorder(GrafPtr port)
{
    toolbox::PictureRecorder* recorder = toolbox::RecordingPicture(port);
    DisposeHandle(port->picSave);
    port->picSave = nullptr;
    return recorder;
}

PicHandle StartPicture(const Rect& frame, const OpenCPicParams* header)
{
    GrafPtr port = toolbox::CurrentPort();
    // A picSave already in place means the port is recording, and a second picture would lose the
    // first recorder. Empty or inverted frames are refused too.
    if (port->picSave || frame.right <= frame.left || frame.bottom <= frame.top) {
        Report(paramErr);
        return nullptr;
    }
    auto picture = reinterpret_cast<PicHandle>(NewHandleClear(sizeof(Picture)));
    if (!picture) {
        Report(memFullErr);
        return nullptr;
    }
    // The unique_ptr owns the recorder until it is attached, so the failure path below deletes it
    // on return.
    auto recorder = std::make_unique<toolbox::PictureRecorder>(port, picture, frame, header);
    AttachRecorder(port, recorder.get());
    if (!port->picSave) {
        DisposeHandle(reinterpret_cast<Handle>(picture));
        Report(memFullErr);
        return nullptr;
    }
    // From here the port holds the only reference; ClosePicture takes it back.
    recorder.release();
    // Paired with the increment in ClosePicture. A counter rather than a flag lets the caller's
    // own hiding and showing nest with it.
    port->pnVis--;
    Report(noErr);
    return picture;
}

} // namespace

PicHandle OpenCPicture(const OpenCPicParams* newHeader)
{
    if (!newHeader || newHeader->hRes <= 0 || newHeader->vRes <= 0) {
        Report(paramErr);
        return nullptr;
    }
    const Rect& src = newHeader->srcRect;
    // Scales a coordinate to 72 dpi, dropping the fraction: 300 at 150 dpi becomes 300 * 72 / 150
    // = 144. The product needs 64 bits, since x = 600 already exceeds 32 signed bits. The
    // resolution is a divisor, hence the test above for values of zero or less.
    auto at72 = [](SInt16 x, Fixed res) { return SInt16((long long)x * k72dpi / res); };
    Rect frame = { at72(src.top, newHeader->vRes), at72(src.left, newHeader->hRes), at72(src.bottom, newHeader->vRes),
        at72(src.right, newHeader->hRes) };
    return StartPicture(frame, newHeader);
}

PicHandle OpenPicture(const Rect* picFrame)
{
    if (!picFrame) {
        Report(paramErr);
        return nullptr;
    }
    return StartPicture(*picFrame, nullptr);
}

void ClosePicture()
{
    GrafPtr port = toolbox::CurrentPort();
    std::unique_ptr<toolbox::PictureRecorder> recorder(DetachRecorder(port));
    // Without an open picture the pen was not hidden, so pnVis must stay as it is.
    if (!recorder) {
        Report(paramErr);
        return;
    }
    port->pnVis++;
    Report(recorder->Close());
}

void KillPicture(PicHandle myPicture)
{
    // Frees only the handle. A recorder still attached to a port is not told, so close the picture
    // first.
    DisposeHandle(reinterpret_cast<Handle>(myPicture));
}

void DrawPicture(PicHandle myPicture, const Rect* dstRect)
{
    if (!myPicture || !*myPicture || !dstRect) {
        Report(paramErr);
        return;
    }
    auto handle = reinterpret_cast<Handle>(myPicture);
    // The player works on a raw pointer into the block, so the block must not move while
    // bottlenecks run. Saving the state keeps a handle locked that the caller had locked before.
    HandleState state = HGetState(handle);
    HLock(handle);
    OSErr err;
    {
        toolbox::PicturePlayer player(
            toolbox::CurrentPort(), reinterpret_cast<const UInt8*>(*handle), size_t(GetHandleSize(handle)), *dstRect);
        err = player.Play();
    }
    HSetState(handle, state);
    // Reported last, so that QDError tells the outcome of the playback and not of some call made
    // during it.
    Report(err);
}

PicHandle GetPicture(short picID)
{
    return reinterpret_cast<PicHandle>(GetResource('PICT', picID));
}

void PicComment(short kind, short dataSize, Handle dataHandle)
{
    // The handle may be longer than dataSize but not shorter.
    if (dataSize < 0 || dataSize > kMaxCommentBytes || (dataHandle && GetHandleSize(dataHandle) < dataSize)) {
        Report(paramErr);
        return;
    }
    GrafPtr port = toolbox::CurrentPort();
    // A port without its own procs, or with a null commentProc, gets the standard one.
    QDCommentUPP proc = port->grafProcs && port->grafProcs->commentProc ? port->grafProcs->commentProc : StdComment;
    proc(kind, dataSize, dataHandle);
}

Rect* QDGetPictureBounds(PicHandle picH, Rect* outRect)
{
    if (!outRect)
        return nullptr;
    *outRect = Rect {};
    // The frame lies 2 bytes in, behind picSize, so a shorter handle has none to read; the caller
    // then gets an empty rectangle and paramErr. Success leaves QDError untouched.
    if (!picH || !*picH || GetHandleSize(reinterpret_cast<Handle>(picH)) < Size(toolbox::kPictPrefixBytes)) {
        Report(paramErr);
        return outRect;
    }
    *outRect = toolbox::BigEndianReader(reinterpret_cast<const UInt8*>(*picH) + 2, 8).ReadRect();
    return outRect;
}

// ---- Standard bottlenecks of pictures -------------------------------------------------------------------

void StdComment(short kind, short dataSize, Handle dataHandle)
{
    // With no picture open the comment is dropped without an error.
    if (toolbox::PictureRecorder* recorder = toolbox::RecordingPicture(toolbox::CurrentPort()))
        recorder->Comment(kind, dataSize, dataHandle);
}

// Reads the next bytes of the picture being played (zeros past its end).
void StdGetPic(void* dataPtr, short byteCount)
{
    toolbox::OpcodeReader* reader = toolbox::PicturePlayer::ActiveReader();
    if (!dataPtr || byteCount <= 0)
        return;
    // If no picture is playing or Take answers null, the whole buffer is zeroed, so the caller
    // never sees uninitialised bytes.
    const UInt8* bytes = reader ? reader->Take(size_t(byteCount)) : nullptr;
    if (bytes)
        std::memcpy(dataPtr, bytes, size_t(byteCount));
    else
        std::memset(dataPtr, 0, size_t(byteCount));
}

// Appends bytes to the picture being recorded in the current port.
void StdPutPic(const void* dataPtr, short byteCount)
{
    if (toolbox::PictureRecorder* recorder = toolbox::RecordingPicture(toolbox::CurrentPort()))
        recorder->RawBytes(dataPtr, byteCount);
}

// Opcodes QuickDraw does not know are passed over by the player itself; nothing is left to do here.
void StdOpcode(const Rect*, const Rect*, UInt16, SInt16)
{
}
