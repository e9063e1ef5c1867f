#pragma once

// One row of a measurement table: what every measure has (a free name, the layer it was taken on, its number in
// its table, the unit of the calibration then) and the values it derives from its document's layers. Subclasses
// write their own part first and then this one.

#include "foundation/CBetterString.h"
#include "foundation/CCollaborator.h"

#include <string_view>
#include <typeinfo>

class CBenchMainDocument;
class CLayer;

enum : UInt32 { kNoMeasureNumber = 0xFFFFFFFF };
enum : short { kTimeStampFormat = 0x2800 };

class CMeasure : public CCollaborator {
public:
    CMeasure() = default;
    CMeasure(UInt32 number, SInt16 layer, SInt16 units);

    const CBetterString& GetName() const { return name; }
    void SetName(const CBetterString& text) { name = text; }
    void SetNameText(std::string_view text) { name.SetFromPtr(text.data(), long(text.size())); }
    SInt16 GetLayer() const { return layer; }
    UInt32 GetNumber() const { return number; }
    void SetNumber(UInt32 value) { number = value; }
    SInt16 GetUnitCode() const { return units; }
    // The table's mark for keeping a measure selected while its rows move.
    Boolean IsMarked() const { return marked; }
    void SetMarked(Boolean mark) { marked = mark; }

    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    // The measure's layer in the document, null when it is gone.
    CLayer* FindLayer(CBenchMainDocument* document) const;
    // "???" when the layer is gone.
    void GetLayerName(CBetterString& text, CBenchMainDocument* document) const;
    // -1 when the layer is gone; a deep grey layer's significant bits; else the layer's depth.
    short GetLayerDepth(CBenchMainDocument* document) const;
    // The calibration's own unit name for unit 15, else the core's unit name.
    void GetUnits(CBetterString& text, CBenchMainDocument* document) const;
    // The layer's time relative to the document's time base, "???" when either is missing.
    void GetLayerTimestamp(CBetterString& text, CBenchMainDocument* document) const;
    // The same in seconds, NaN (or "???") when either is missing.
    double GetLayerTimestampInSeconds(CBenchMainDocument* document) const;
    void GetLayerTimestampInSeconds(CBetterString& text, CBenchMainDocument* document) const;
    // 2^bits - 1 for a deep grey layer, else 255.
    double GetMaxValue(CBenchMainDocument* document) const;

private:
    CBetterString name;
    SInt16 layer = -1;
    UInt32 number = kNoMeasureNumber;
    SInt16 units = 0;
    Boolean marked = false;
};

// The measure as one of its kinds, or null. The exact class is tried first: a row of a table is loaded for every
// row of a sort, and a cast through the class tree costs more than the row's values.
template <class Kind> Kind* MeasureAs(CMeasure* measure)
{
    if (measure && typeid(*measure) == typeid(Kind))
        return static_cast<Kind*>(measure);
    return dynamic_cast<Kind*>(measure);
}
