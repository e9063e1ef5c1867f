#pragma once

#include "controls/CDialogText.h"

// A dialog field that holds a 32-bit integer within a minimum and a maximum; an empty field that is not required
// stands for its default value.
class CIntegerText : public CDialogText {
public:
    CIntegerText();
    // Validates on leaving.
    CIntegerText(CView* enclosure, CView* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short lineWidth, Boolean hScroll, Boolean required, long maxLength,
        long minimum, long maximum, long defaultValue, Boolean rangeSpecified);

    // The whole 32-bit range, default 0.
    void IIntegerText(CView* enclosure, CView* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short lineWidth);
    // Bytes 54-57 minimum, 58-61 maximum (equal to the minimum: the whole range), 62-65 default, 66-67 range
    // specified follow the dialog text's part.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;

    virtual void SpecifyRange(long minimum, long maximum);
    // An empty field then means the default: the field is no longer required.
    virtual void SpecifyDefaultValue(long value);
    // Shows the value; when it is not valid (the alert shown) the text before comes back.
    virtual void SetIntValue(long value);
    virtual long GetIntValue();
    // Exactly -2147483648 ... 2147483647, an optional sign then digits only; an empty text is the default value,
    // valid unless required.
    virtual void ConvertToInteger(long* value, Boolean* valid);

    long GetMinimum() const { return minimum; }
    long GetMaximum() const { return maximum; }
    long GetDefaultValue() const { return defaultValue; }
    Boolean IsRangeSpecified() const { return rangeSpecified; }

    Boolean Validate() override;
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

protected:
    SInt32 minimum;
    SInt32 maximum;
    SInt32 defaultValue;
    Boolean rangeSpecified;
};

TCL_DECLARE_CLASS_INFO(CIntegerText)
