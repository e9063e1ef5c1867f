#pragma once

// The framework's plain zero-terminated string: one owned array of text, never null once constructed.

#include "toolbox/base/MacTypes.h"

#include <string_view>

class CString {
public:
    CString();
    CString(const char* text);
    CString(ConstStr255Param text);
    CString(const CString& other);
    virtual ~CString();

    CString& operator=(const char* text);
    CString& operator=(ConstStr255Param text);
    CString& operator=(const CString& other);
    CString& operator+=(const char* text);
    CString& operator+=(ConstStr255Param text);
    CString& operator+=(const CString& other);

    void CopyStr(const char* text);
    void CatStr(const char* text);
    long length() const;
    // A length-prefixed copy, cut at 255 characters; answers its length.
    short GetPStr(unsigned char* out) const;
    operator const char*() const { return mText; }

    // A negative index gives the first character, one at or past the end the last (the zero of an empty text).
    char& operator[](int index);

private:
    void SetPieces(std::initializer_list<std::string_view> pieces);

    char* mText;
};
