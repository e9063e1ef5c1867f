#pragma once

// The string of the whole system: one owned, zero-terminated array of Mac Roman text.
//
// The text is never null once a constructor has run; the empty string is one zero byte. Every operation that
// replaces the text builds the new array first and keeps the old text when memory is short.

#include "foundation/TCL_CClassInfo.h"
#include "toolbox/base/MacTypes.h"

#include <string_view>

struct HFSUniStr255;
class LCFString;
class CStream;

class CBetterString {
public:
    enum TStringFormat {
        kGeneralFormat = 1, // "%g"
        kFixedFormat = 2, // the given number of digits after the decimal point
        kFloatFormat = 3 // exponent form with the given number of significant digits
    };

    CBetterString();
    CBetterString(const char* text);
    CBetterString(ConstStr255Param text);
    CBetterString(const CBetterString& other);
    explicit CBetterString(int value);
    explicit CBetterString(long value);
    explicit CBetterString(short value);
    explicit CBetterString(double value);
    CBetterString(double value, TStringFormat format, long digits);
    CBetterString(short listId, short index);
    explicit CBetterString(Handle h);
    // Unicode converted to Mac Roman, with fallback characters for what Mac Roman lacks.
    explicit CBetterString(const HFSUniStr255& name);
    // The Core Foundation string in Mac Roman; empty when Mac Roman cannot represent it.
    explicit CBetterString(const LCFString& string);
    virtual ~CBetterString();

    virtual void SetFromPtr(const char* p, long length);
    virtual void SetFromHandle(Handle h, long length);
    virtual void Trunc(long count, long start);
    virtual long FindSubStr(const CBetterString& other) const;
    virtual void RemoveWhiteSpace(bool respectQuotes);
    virtual bool Replace(const CBetterString& oldText, const CBetterString& newText);
    virtual bool Contains(const CBetterString& other) const;
    virtual bool StartsWith(const CBetterString& other) const;
    virtual bool EndsWith(const CBetterString& other) const;
    virtual void Upper();
    virtual void Lower();
    // The length (4 bytes), the text and its zero; read back through the zero, never more than length + 1.
    virtual void PutTo(CStream& stream);
    virtual void GetFrom(CStream& stream);
    virtual void LoadString(short id);
    virtual void LoadIndString(short listId, short index);
    // The text and its zero only; read back in chunks, so that a text of any length is read.
    virtual void PutPsz(CStream& stream);
    virtual void GetPsz(CStream& stream);
    virtual CBetterString SubWord(long first, long count, const CBetterString& delimiters) const;
    virtual void Strip(long which, char c);
    virtual void StripFirst(long n);
    virtual void StripLast(long n);
    virtual CBetterString& SetFromDouble(double value, TStringFormat format, long digits);

    CBetterString& operator=(char c);
    CBetterString& operator=(const char* text);
    CBetterString& operator=(ConstStr255Param text);
    CBetterString& operator=(const CBetterString& other);
    CBetterString& operator=(int value);
    CBetterString& operator=(long value);
    CBetterString& operator=(short value);
    CBetterString& operator=(double value);
    CBetterString& operator=(float value);

    CBetterString& operator+=(const CBetterString& other);
    CBetterString& operator+=(const char* text);
    CBetterString& operator+=(ConstStr255Param text);
    CBetterString& operator+=(char c);
    CBetterString& operator+=(int value);
    CBetterString& operator+=(short value);
    CBetterString& operator+=(long value);
    CBetterString& operator+=(double value);
    CBetterString& operator+=(float value);

    void CopyStr(const char* text);
    void CatStr(const char* text);

    long length() const;
    char SubChar(int index) const;
    char operator[](int index) const;
    operator const char*() const { return mText; }
    std::string_view View() const { return mText; }

    // A length-prefixed copy, cut at 255 characters; answers its length.
    short GetPStr(unsigned char* out) const;
    // The text as Unicode; text that does not fit the record's 255 units fails with the converter's status.
    void GetAsUniStr255(HFSUniStr255& out) const;

    // The number the text starts with: NaN when it starts with none.
    explicit operator double() const;
    explicit operator float() const;
    // The same truncated toward zero (and held to the type's range); text without a number fails -50.
    explicit operator long() const;
    explicit operator short() const;

    // True when the text from offset on begins with text (only A-Z folded to a-z with ignoreCase).
    bool CompareSubStr(const char* text, unsigned long offset, bool ignoreCase) const;

    friend bool operator==(const CBetterString& a, const CBetterString& b) { return a.View() == b.View(); }
    friend bool operator!=(const CBetterString& a, const CBetterString& b) { return !(a == b); }
    friend bool operator==(const CBetterString& a, const char* b) { return a.View() == std::string_view(b ? b : ""); }
    friend bool operator!=(const CBetterString& a, const char* b) { return !(a == b); }

private:
    void SetPieces(std::initializer_list<std::string_view> pieces);
    void Append(std::string_view text);

    char* mText;
};

TCL_DECLARE_CLASS_INFO(CBetterString)
