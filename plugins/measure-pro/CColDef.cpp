/*
 * Loads a table column's definition from a packed resource record or a stream, saves it to a
 * stream, and guards the variable name other columns refer to it by. The resource constructor
 * moves the caller's cursor along, so records can be read one after another. The stream has its
 * own field order, which PutTo and GetFrom must keep in step.
 */
#include "CColDef.h"

#include "CColDefList.h"
#include "MeasureStreams.h"

#include "foundation/CStream.h"
#include "foundation/Failure.h"

TCL_DEFINE_CLASS_INFO(CColDef)

namespace {

constexpr UInt8 kColDefVersion = 1;
constexpr short kDefaultTitleHelp = 66;
constexpr short kDefaultContentHelp = 67;
constexpr short kDefaultWidth = 60;

// ReadWord makes no check of its own, so this has to come before it.
void Need(const unsigned char* cursor, const unsigned char* end, long count)
{
    if (end - cursor < count)
        Failure(paramErr, 0);
}

CBetterString ReadPString(const unsigned char*& cursor, const unsigned char* end)
{
    Need(cursor, end, 1);
    const long length = *cursor;
    Need(cursor + 1, end, length);
    CBetterString text;
    text.SetFromPtr(reinterpret_cast<const char*>(cursor + 1), length);
    cursor += 1 + length;
    return text;
}

short ReadWord(const unsigned char*& cursor)
{
    const short value = short(UInt16(cursor[0] << 8 | cursor[1]));
    cursor += 2;
    return value;
}

} // namespace

CColDef::CColDef()
{
    // A virtual call from a constructor runs this class's version, not an override in a derived
    // class.
    CommonInit();
}

CColDef::CColDef(const unsigned char*& cursor, const unsigned char* end)
{
    CommonInit();
    name = ReadPString(cursor, end);
    expression = ReadPString(cursor, end);
    varName = ReadPString(cursor, end);
    // Covers all the fixed fields at once: two single bytes and three words.
    Need(cursor, end, 8);
    type = short(SInt8(*cursor++));
    // Stored as a signed byte, so a width from a resource is at most 127.
    width = short(SInt8(*cursor++));
    titleHelp = short(UInt16(ReadWord(cursor)));
    contentHelp = short(UInt16(ReadWord(cursor)));
    flags = ReadWord(cursor);
}

void CColDef::CommonInit()
{
    type = kNumberColumn;
    titleHelp = kDefaultTitleHelp;
    contentHelp = kDefaultContentHelp;
    width = kDefaultWidth;
    flags = 0;
    base = 0;
}

void CColDef::PutTo(CStream& stream)
{
    stream.PutChar(char(kColDefVersion));
    measure_streams::PutString(stream, name);
    measure_streams::PutString(stream, expression);
    measure_streams::PutString(stream, varName);
    for (short value : { type, titleHelp, contentHelp, width, flags })
        stream.PutShort(value);
    stream.PutChar(char(base));
    // GetFrom reads these two longs and discards them; dropping them on one side would misplace
    // whatever follows.
    stream.PutLong(0);
    stream.PutLong(0);
}

void CColDef::GetFrom(CStream& stream)
{
    measure_streams::GetVersion(stream, kColDefVersion);
    measure_streams::GetString(stream, name);
    measure_streams::GetString(stream, expression);
    measure_streams::GetString(stream, varName);
    for (short* value : { &type, &titleHelp, &contentHelp, &width, &flags })
        *value = stream.GetShort();
    base = UInt8(stream.GetChar());
    stream.GetLong();
    stream.GetLong();
}

Boolean CColDef::SetVarName(const CBetterString& text, const CColDefList* list)
{
    // An empty name is accepted without the uniqueness check, so several columns may go without
    // one.
    if (text.length() == 0) {
        varName = text;
        return true;
    }
    if (text[0] >= '0' && text[0] <= '9')
        return false;
    // List items count from 1. The definition itself is skipped, so setting its present name again
    // succeeds; with no list the uniqueness check is omitted.
    for (long n = 1; list && n <= list->GetNumItems(); ++n) {
        const CColDef* other = list->NthItem(n);
        if (other && other != this && other->GetVarName() == text)
            return false;
    }
    varName = text;
    return true;
}

void CColDef::GetDescription(CBetterString& text) const
{
    text = name;
    text += " (";
    if (varName.length() > 0) {
        text += varName;
        text += " = ";
    }
    text += expression;
    text += ")";
}
