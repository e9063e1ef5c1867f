/*
 * Stores and reads the FRET task's settings at fixed offsets. Each flag takes one byte, at 8 and
 * 20, and the three bytes after it stay zero, which keeps the 32-bit fields on multiples of four.
 * The decoder does not check the field values themselves.
 */
#include "FRETTaskRecord.h"

#include "toolbox/base/BigEndian.h"

std::array<UInt8, kFRETTaskRecordLength> EncodeFRETTaskRecord(const TFRETTaskRecord& record)
{
    std::array<UInt8, kFRETTaskRecordLength> bytes {};
    toolbox::StoreBE32(&bytes[0], 1);
    toolbox::StoreBE32(&bytes[4], record.method);
    bytes[8] = record.logarithmic ? 1 : 0;
    toolbox::StoreBE32(&bytes[12], record.clutIndex);
    toolbox::StoreBE32(&bytes[16], record.imrLayer);
    bytes[20] = record.useDialogSettings ? 1 : 0;
    toolbox::StoreBE32(&bytes[24], record.layerOrder);
    return bytes;
}

bool DecodeFRETTaskRecord(const UInt8* bytes, size_t length, TFRETTaskRecord& record)
{
    if (!bytes || length != kFRETTaskRecordLength || toolbox::LoadBE32(bytes) != 1)
        return false;
    // Nothing can fail from here on, so the fields go straight into the caller's record without a
    // local copy.
    record.method = toolbox::LoadBE32(bytes + 4);
    record.logarithmic = bytes[8] != 0;
    record.clutIndex = toolbox::LoadBE32(bytes + 12);
    record.imrLayer = toolbox::LoadBE32(bytes + 16);
    record.useDialogSettings = bytes[20] != 0;
    record.layerOrder = toolbox::LoadBE32(bytes + 24);
    return true;
}
