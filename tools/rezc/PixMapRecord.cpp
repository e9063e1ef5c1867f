#include "PixMapRecord.h"

namespace rezc {

void PixMapRecord::Write(ByteWriter* out) const
{
    out->Word(rowBytes | 0x8000);
    out->Rect(bounds);
    out->Word(0); // pmVersion
    out->Word(packType);
    out->Long(0); // packSize
    out->Long(k72dpi);
    out->Long(k72dpi);
    out->Word(pixelType);
    out->Word(pixelSize);
    out->Word(cmpCount);
    out->Word(cmpSize);
    out->Long(0); // planeBytes
    out->Long(tableOffset); // pmTable
    out->Long(0); // pmReserved
}

} // namespace rezc
