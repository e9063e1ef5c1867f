#pragma once

#include "toolbox/appleevents/AEDataModel.h"

namespace toolbox {

// The built-in coercions between descriptor types: numbers (with range checks), Booleans, four-character codes,
// text, points and rectangles, file references, records relabelled as other record types, and lists.
class AECoercion {
public:
    // result receives a new descriptor of type toType, or the null descriptor and errAECoercionFail.
    static OSErr Coerce(const AEDesc* from, DescType toType, AEDesc* result);

private:
    static OSErr CoerceStructure(const AEDesc* from, DescType toType, AEDesc* result);
    static OSErr CoerceNumber(const AEDesc* from, DescType toType, AEDesc* result);
    static OSErr CoerceBoolean(const AEDesc* from, DescType toType, AEDesc* result);
    static OSErr CoerceCode(const AEDesc* from, DescType toType, AEDesc* result);
    static OSErr CoerceText(const AEDesc* from, DescType toType, AEDesc* result);
    static OSErr CoerceGeometry(const AEDesc* from, DescType toType, AEDesc* result);
    static OSErr CoerceFile(const AEDesc* from, DescType toType, AEDesc* result);
};

} // namespace toolbox
