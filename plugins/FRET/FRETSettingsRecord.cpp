/*
 * Converts the FRET settings to and from a record with fixed offsets. The encoder writes what it
 * is given without checks, while the decoder fills a local copy, tests it and only then hands it
 * over. The offsets stand in both functions and have to be kept in step.
 */
#include "FRETSettingsRecord.h"

#include "FRETRecordBytes.h"

#include <cmath>

using fret_record::LoadDouble;
using fret_record::StoreDouble;

std::array<UInt8, kFRETSettingsRecordLength> EncodeFRETSettings(const TFRETSettings& settings)
{
    std::array<UInt8, kFRETSettingsRecordLength> bytes {};
    toolbox::StoreBE32(&bytes[0], 1);
    StoreDouble(&bytes[4], settings.bleedthroughA);
    StoreDouble(&bytes[12], settings.bleedthroughB);
    toolbox::StoreBE32(&bytes[20], settings.donorThreshold);
    toolbox::StoreBE32(&bytes[24], settings.acceptorThreshold);
    toolbox::StoreBE32(&bytes[28], settings.fretThreshold);
    StoreDouble(&bytes[32], settings.minNetOutput);
    StoreDouble(&bytes[40], settings.maxNetOutput);
    // These three fields have 32 bits in memory but one byte here, so only values from 0 to 255
    // survive the round trip.
    bytes[48] = UInt8(settings.method);
    bytes[49] = UInt8(settings.imrLayer);
    bytes[50] = UInt8(settings.acquisitionOrder);
    bytes[51] = settings.logarithmic ? 1 : 0;
    toolbox::StoreBE32(&bytes[52], settings.clutIndex);
    return bytes;
}

bool DecodeFRETSettings(const UInt8* bytes, size_t length, TFRETSettings& settings)
{
    // Null and length are tested before the version is loaded, so nothing is read from a record
    // that is too short.
    if (!bytes || length != kFRETSettingsRecordLength || toolbox::LoadBE32(bytes) != 1)
        return false;
    TFRETSettings read;
    read.bleedthroughA = LoadDouble(bytes + 4);
    read.bleedthroughB = LoadDouble(bytes + 12);
    read.donorThreshold = toolbox::LoadBE32(bytes + 20);
    read.acceptorThreshold = toolbox::LoadBE32(bytes + 24);
    read.fretThreshold = toolbox::LoadBE32(bytes + 28);
    read.minNetOutput = LoadDouble(bytes + 32);
    read.maxNetOutput = LoadDouble(bytes + 40);
    read.method = bytes[48];
    read.imrLayer = bytes[49];
    read.acquisitionOrder = bytes[50];
    // Any non-zero byte counts as set, although the encoder writes 1.
    read.logarithmic = bytes[51] != 0;
    read.clutIndex = toolbox::LoadBE32(bytes + 52);
    // This has to precede the logarithmic test: a NaN minimum would pass there, since NaN <= 0.0
    // is false.
    for (double value : { read.bleedthroughA, read.bleedthroughB, read.minNetOutput, read.maxNetOutput }) {
        if (!std::isfinite(value))
            return false;
    }
    // A logarithmic output from 0 or below has no scale.
    if (read.logarithmic && read.minNetOutput <= 0.0)
        return false;
    // Items 2 and 6 of the modulated layer's menu are separators, which name no layer to modulate by.
    if (read.imrLayer == 2 || read.imrLayer == 6)
        return false;
    settings = read;
    return true;
}
