/*
 * Runs one exchange with the stand: SetMessage lays out the frame, Execute writes it, and for the
 * classes that are answered ReadAnswer feeds the incoming bytes to itsReader until an answer
 * completes the exchange. Answers gather in itsReplies, which the reply getters read by index.
 * SetMessage has to come before Execute, and the replies mean something only once Execute has run.
 * An abort request is looked at before each wait and again at the end.
 */
#include "MCAN29Command.h"

#include "app/CSessionLog.h"
#include "foundation/CException.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "shared/serial/CHexidecimal.h"
#include "shared/serial/CSerialPort.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"

#include <string>

namespace {

// Index of the class byte in a built frame; the class decides whether Execute reads and when it
// stops.
enum : size_t { kClassOffset = 5 };

// GetReply returns a reference, so an index past the end needs a lasting empty entry to refer to.
const MCAN29Command::Entry kNoEntry;

} // namespace

MCAN29Command::MCAN29Command() = default;

void MCAN29Command::SetMessage(
    UInt8 messageClass, UInt8 command, UInt8 subCommand, UInt8 device, const UInt8* data, UInt8 size)
{
    if (data)
        QX_ASSERT(size > 0);
    else
        QX_ASSERT(size == 0);
    CCan29Frame::BuildLong(itsFrame, sStandAddress, { messageClass, command, subCommand }, device, data, size);
}

void MCAN29Command::SetMessage(UInt8 messageClass, UInt8 command, UInt8 subCommand)
{
    CCan29Frame::BuildShort(itsFrame, sStandAddress, { messageClass, command, subCommand });
}

const MCAN29Command::Entry& MCAN29Command::GetReply(UInt32 index) const
{
    return index < itsReplies.size() ? itsReplies[index] : kNoEntry;
}

const UInt8* MCAN29Command::GetReplyBuffer()
{
    return GetReplyBuffer(0);
}

UInt8 MCAN29Command::GetReplySize() const
{
    return UInt8(GetReply(0).size());
}

UInt32 MCAN29Command::GetReplyCount() const
{
    return UInt32(itsReplies.size());
}

const UInt8* MCAN29Command::GetReplyBuffer(UInt32 index)
{
    return GetReply(index).data();
}

UInt8 MCAN29Command::GetReplySize(UInt32 index)
{
    return UInt8(GetReply(index).size());
}

bool MCAN29Command::ReadsAnswer() const
{
    // A frame too short to hold a class byte, such as one never built, reads nothing. Completes
    // can therefore index the class without a check of its own.
    if (itsFrame.size() <= kClassOffset)
        return false;
    const UInt8 messageClass = itsFrame[kClassOffset];
    return messageClass == kQuery || messageClass == kWaitedSetting || messageClass == kListQuery;
}

bool MCAN29Command::Completes(const Entry& entry) const
{
    return itsFrame[kClassOffset] != kListQuery || entry[1] == kListEnd;
}

void MCAN29Command::Execute(CSerialPort& port)
{
    RunExecution([&] {
        WatchAbort(port);
        // Withdraws the watch on every way out, exceptions included.
        ScopeGuard unwatch([&] { port.WatchAbort(nullptr); });
        // Bytes left from an earlier exchange would otherwise be taken for the start of this
        // answer.
        port.FlushInputBuffer();
        Trace("Write CAN Frame: { ", itsFrame.data(), itsFrame.size());
        port.WriteData(itsFrame.data(), UInt32(itsFrame.size()));
        if (ReadsAnswer()) {
            // Traces the last answer even when ReadAnswer throws; if none arrived, an empty frame
            // is traced.
            ScopeGuard trace([&] {
                const Entry& last = itsReplies.empty() ? kNoEntry : itsReplies.back();
                Trace("Read CAN Frame: { ", last.data(), last.size());
            });
            ReadAnswer(port);
        }
        if (itsAbortRequested)
            Failure(kErrSerialCancelled, 0);
        if (itsDelay != 0)
            CThread::SleepTicks(itsDelay);
    });
}

void MCAN29Command::ReadAnswer(CSerialPort& port)
{
    itsReader.Reset();
    bool begun = false;
    // One deadline covers the whole answer, so events and list entries do not extend it: with a
    // time-out of 120 ticks and 50 gone, the next wait gets 70.
    const UInt32 deadline = TickCount() + UInt32(itsTimeout > 0 ? itsTimeout : 0);
    for (;;) {
        if (itsAbortRequested)
            Failure(kErrSerialCancelled, 0);
        // The signed difference stays right when the tick count wraps: deadline 5 less now
        // 0xFFFFFFFB gives 10.
        const SInt32 left = SInt32(deadline - TickCount());
        try {
            if (left <= 0)
                Failure(kErrSerialTimeout, 0);
            port.WaitForData(UInt32(left));
        } catch (const CException& failure) {
            // begun covers a list with some entries in, InFrame a frame cut off midway. The
            // time-out raised inside the try is translated here as well.
            if (failure.error == kErrSerialTimeout && (begun || itsReader.InFrame()))
                Failure(kErrSerialBadReply, 0);
            throw;
        }
        UInt8 byte = 0;
        port.ReadData(&byte, 1);
        switch (itsReader.Put(byte)) {
        case CCan29Reader::kMore:
        case CCan29Reader::kEvent:
            break;
        case CCan29Reader::kBadFrame:
            Failure(kErrSerialBadReply, 0);
        case CCan29Reader::kAnswer:
            itsReplies.push_back(itsReader.Entry());
            if (Completes(itsReplies.back()))
                return;
            begun = true;
            break;
        }
    }
}

void MCAN29Command::Trace(const char* prefix, const UInt8* bytes, size_t count)
{
    if (!gSessionLog || !CSessionLog::InDebugMode())
        return;
    std::string line(prefix);
    for (size_t n = 0; n < count; ++n) {
        line += CHexidecimal::GetIntHexChar(bytes[n] >> 4);
        line += CHexidecimal::GetIntHexChar(bytes[n] & 0xF);
        line += ", ";
    }
    // Drops the ", " after the last byte; with no bytes this would cut into the prefix instead.
    if (count > 0)
        line.resize(line.size() - 2);
    line += " }";
    gSessionLog->AddMessage(line.c_str(), long(line.size()), kTraceLevel);
}
