/*
 * Keeps a text in one heap array that is rebuilt whole when text is assigned or appended. The
 * converting and copy constructors start from a valid empty array and then assign. CopyStr, CatStr
 * and the operators that change the text go through SetPieces, which builds the new array before
 * the old one is replaced. That order lets a piece point into the current text, as in s += s.
 */
#include "foundation/CString.h"

#include "foundation/Failure.h"
#include "foundation/TextArray.h"
#include "toolbox/base/MacErrors.h"

#include <cstring>

CString::CString()
    : mText(NewTextArray({}))
{
    FailIfNull(mText);
}

// The delegated constructor has finished before the copy starts, so a failure in CopyStr still
// runs the destructor and frees mText.
CString::CString(const char* text)
    : CString()
{
    CopyStr(text);
}

CString::CString(ConstStr255Param text)
    : CString()
{
    *this = text;
}

CString::CString(const CString& other)
    : CString()
{
    CopyStr(other.mText);
}

CString::~CString()
{
    delete[] mText;
}

void CString::SetPieces(std::initializer_list<std::string_view> pieces)
{
    ReplaceTextArray(&mText, NewTextArray(pieces));
}

void CString::CopyStr(const char* text)
{
    if (text != mText)
        SetPieces({ text ? std::string_view(text) : std::string_view() });
}

void CString::CatStr(const char* text)
{
    if (text && *text)
        SetPieces({ mText, text });
}

CString& CString::operator=(const char* text)
{
    CopyStr(text);
    return *this;
}

CString& CString::operator=(ConstStr255Param text)
{
    SetPieces({ PascalText(text) });
    return *this;
}

CString& CString::operator=(const CString& other)
{
    CopyStr(other.mText);
    return *this;
}

CString& CString::operator+=(const char* text)
{
    CatStr(text);
    return *this;
}

CString& CString::operator+=(ConstStr255Param text)
{
    std::string_view added = PascalText(text);
    if (!added.empty())
        SetPieces({ mText, added });
    return *this;
}

CString& CString::operator+=(const CString& other)
{
    CatStr(other.mText);
    return *this;
}

long CString::length() const
{
    return long(std::strlen(mText));
}

short CString::GetPStr(unsigned char* out) const
{
    return CopyTextToPascal(mText, out);
}

char& CString::operator[](int index)
{
    long size = length();
    if (index < 0 || size == 0)
        return mText[0];
    // With "abc", index 7 gives mText[2], the 'c'.
    return mText[index < size ? index : size - 1];
}
