/*
 * Reads and writes a task's settings in its handle; Ensure reads, then writes back, which is how
 * an older record is upgraded.
 */
#include "SerialTaskData.h"

#include "foundation/Failure.h"
#include "toolbox/base/BigEndianReader.h"
#include "toolbox/base/BigEndianWriter.h"
#include "toolbox/storage/MacMemory.h"

SerialTaskData SerialTaskData::Read(Handle settings)
{
    SerialTaskData data;
    if (!settings || GetHandleSize(settings) != Size(kSize))
        return data;
    toolbox::BigEndianReader in(*settings, kSize);
    UInt32 version = in.Long();
    if (version != 1 && version != kVersion)
        return data;
    data.signature = in.Long();
    data.index = SInt32(in.Long());
    UInt8 append = in.Byte();
    // Version 1 had no flag, so its byte is disregarded.
    data.appendReturn = version == 1 || append != 0;
    return data;
}

void SerialTaskData::Write(Handle settings) const
{
    SetHandleSize(settings, Size(kSize));
    FailIfOSErr(MemError());
    toolbox::BigEndianWriter out(*settings, kSize);
    out.Long(kVersion);
    out.Long(signature);
    out.Long(UInt32(index));
    out.Byte(appendReturn ? 1 : 0);
    // Three longs and the flag make 13 bytes, leaving 19 to clear.
    out.Zeros(kSize - 13);
}

SerialTaskData SerialTaskData::Ensure(Handle& settings)
{
    if (!settings) {
        settings = NewHandleClear(Size(kSize));
        FailIfNull(settings);
    }
    // A new handle is all zeros, so its version 0 is refused and the defaults are written.
    SerialTaskData data = Read(settings);
    data.Write(settings);
    return data;
}
