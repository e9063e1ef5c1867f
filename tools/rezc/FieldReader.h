#pragma once

#include "CompileError.h"
#include "Value.h"

#include "toolbox/base/MacTypes.h"

#include <string>
#include <vector>

namespace rezc {

// Reads the fields of one row of a resource body in order, checking each one's kind and range, so that a
// template reads like its layout. Every fault names the field and the line of the value.
class FieldReader {
public:
    FieldReader(const std::vector<Value>& fields, const SourceLocation& where, std::string context);

    bool AtEnd() const { return mNext >= mFields.size(); }
    const Value& Next(const std::string& what);

    long long Number(const std::string& what, long long min, long long max);
    long Byte(const std::string& what) { return long(Number(what, -128, 255)); }
    long Word(const std::string& what) { return long(Number(what, -32768, 65535)); }
    long Long(const std::string& what) { return long(Number(what, -2147483648LL, 4294967295LL)); }
    Fixed FixedNumber(const std::string& what);
    // A string of at most maxLength Mac Roman bytes.
    std::string String(const std::string& what, size_t maxLength = 255);
    // Hex bytes; exactSize 0 takes any length.
    std::string Hex(const std::string& what, size_t exactSize = 0);
    ::Rect Rect(const std::string& what);
    ::Point Point(const std::string& what);
    const Value& Group(const std::string& what);
    // Fails unless every field was read.
    void Finish() const;

    [[noreturn]] void Fail(const Value& at, const std::string& message) const;
    [[noreturn]] void Fail(const std::string& message) const;

    // A row of a group value, read the same way.
    FieldReader Row(const std::vector<Value>& row) const { return FieldReader(row, mWhere, mContext); }
    const SourceLocation& Where() const { return mWhere; }

private:
    long long NumberOf(const Value& value, const std::string& what) const;
    std::vector<long long> Numbers(const std::string& what, size_t count);

    const std::vector<Value>& mFields;
    SourceLocation mWhere;
    std::string mContext;
    size_t mNext = 0;
};

// The fields of a body: the rows of a group run together, or the single value itself.
std::vector<Value> BodyFields(const Value& body);

} // namespace rezc
