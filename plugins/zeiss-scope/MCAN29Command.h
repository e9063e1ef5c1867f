#pragma once

// One CAN29 exchange with the AxioImager: the frame SetMessage builds is written, and the answer read as its class
// asks. Queries (0x18) and waited settings (0x19) end with the first answer frame; multi-frame queries (0x15)
// collect answer frames until one of class 9; any other class (0x1B) reads nothing. The events the stand sends
// unasked while a part moves are passed over, so the first reply entry is always the answer. A frame that cannot
// be one fails the command with 12504 at once; a time-out fails it with 12504 once an answer had begun, else with
// 12501. A command serves one exchange: every sender makes a new one.

#include "CCan29Frame.h"
#include "CCan29Reader.h"
#include "shared/serial/CSerialCommand.h"

#include <atomic>
#include <vector>

class MCAN29Command : public CSerialCommand {
public:
    enum : UInt8 { kQuery = 0x18, kWaitedSetting = 0x19, kListQuery = 0x15, kSetting = 0x1B, kListEnd = 9 };
    enum : short { kTraceLevel = 16384 };
    using Entry = std::vector<UInt8>;

    MCAN29Command();

    void Execute(CSerialPort& port) override;

    // The long form: the device byte and the data; data and size must agree (null data with size 0).
    virtual void SetMessage(
        UInt8 messageClass, UInt8 command, UInt8 subCommand, UInt8 device, const UInt8* data, UInt8 size);
    // The short form: no device byte, no data.
    virtual void SetMessage(UInt8 messageClass, UInt8 command, UInt8 subCommand);
    virtual const UInt8* GetReplyBuffer();
    virtual UInt8 GetReplySize() const;
    virtual UInt32 GetReplyCount() const;
    virtual const UInt8* GetReplyBuffer(UInt32 index);
    virtual UInt8 GetReplySize(UInt32 index);

    const std::vector<UInt8>& GetFrame() const { return itsFrame; }
    // Entry i, or an empty one when there is none.
    const Entry& GetReply(UInt32 index) const;

    // The address the stand answers at: the Z1 at 0x19, the A1 and D1 at 0x1B. Frames built later go to it.
    static void SetStandAddress(UInt8 address) { sStandAddress = address; }
    static UInt8 GetStandAddress() { return sStandAddress; }

private:
    bool ReadsAnswer() const;
    void ReadAnswer(CSerialPort& port);
    // Whether this answer frame ends the exchange.
    bool Completes(const Entry& entry) const;
    static void Trace(const char* prefix, const UInt8* bytes, size_t count);

    std::vector<UInt8> itsFrame;
    std::vector<Entry> itsReplies;
    CCan29Reader itsReader;
    static inline std::atomic<UInt8> sStandAddress { CCan29Frame::kZ1Address };
};
