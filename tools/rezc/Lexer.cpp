#include "Lexer.h"

#include "toolbox/base/MacRoman.h"

#include <cctype>
#include <limits>

namespace rezc {

namespace {

bool IsIdentifierStart(char c)
{
    return std::isalpha(UInt8(c)) || c == '_';
}

bool IsIdentifierChar(char c)
{
    return std::isalnum(UInt8(c)) || c == '_';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

Lexer::Lexer(std::string text, std::string file)
    : mText(std::move(text))
    , mFile(std::move(file))
{
}

void Lexer::Fail(const std::string& message) const
{
    throw CompileError({ mFile, mLine }, message);
}

void Lexer::SkipSpaceAndComments()
{
    while (mPos < mText.size()) {
        char c = mText[mPos];
        if (c == '\n') {
            ++mLine;
            ++mPos;
        } else if (std::isspace(UInt8(c))) {
            ++mPos;
        } else if (mText.compare(mPos, 2, "//") == 0) {
            while (mPos < mText.size() && mText[mPos] != '\n')
                ++mPos;
        } else if (mText.compare(mPos, 2, "/*") == 0) {
            int startLine = mLine;
            size_t end = mText.find("*/", mPos + 2);
            if (end == std::string::npos) {
                mLine = startLine;
                Fail("unterminated comment");
            }
            for (size_t i = mPos; i < end; ++i)
                mLine += mText[i] == '\n';
            mPos = end + 2;
        } else {
            return;
        }
    }
}

Token Lexer::MakeToken(Token::Kind kind) const
{
    Token token;
    token.kind = kind;
    token.line = mLine;
    return token;
}

Token Lexer::Next()
{
    SkipSpaceAndComments();
    if (mPos >= mText.size())
        return MakeToken(Token::End);
    char c = mText[mPos];
    if (IsIdentifierStart(c))
        return Identifier();
    if (std::isdigit(UInt8(c)) || (c == '$' && mPos + 1 < mText.size() && HexDigit(mText[mPos + 1]) >= 0))
        return Number();
    if (c == '"')
        return QuotedString();
    if (c == '$' && mPos + 1 < mText.size() && mText[mPos + 1] == '"')
        return HexString();
    if (c == '\'')
        return CharacterCode();
    if (std::string_view("(){}[],;-+|").find(c) != std::string_view::npos) {
        ++mPos;
        Token token = MakeToken(Token::Punct);
        token.text.assign(1, c);
        return token;
    }
    if (std::isprint(UInt8(c)))
        Fail(std::string("unexpected character '") + c + "'");
    Fail("unexpected byte " + std::to_string(int(UInt8(c))));
}

Token Lexer::Identifier()
{
    Token token = MakeToken(Token::Identifier);
    size_t start = mPos;
    while (mPos < mText.size() && IsIdentifierChar(mText[mPos]))
        ++mPos;
    token.text = mText.substr(start, mPos - start);
    return token;
}

Token Lexer::Number()
{
    Token token = MakeToken(Token::Number);
    int base = 10;
    if (mText[mPos] == '$') {
        base = 16;
        ++mPos;
    } else if (mText.compare(mPos, 2, "0x") == 0 || mText.compare(mPos, 2, "0X") == 0) {
        base = 16;
        mPos += 2;
    }
    size_t start = mPos;
    unsigned long long value = 0;
    while (mPos < mText.size() && HexDigit(mText[mPos]) >= 0 && HexDigit(mText[mPos]) < base) {
        value = value * base + HexDigit(mText[mPos++]);
        if (value > unsigned(std::numeric_limits<UInt32>::max()))
            Fail("number too large");
    }
    if (mPos == start)
        Fail("malformed number");
    token.number = (long long)value;
    if (base == 10 && mPos + 1 < mText.size() && mText[mPos] == '.' && std::isdigit(UInt8(mText[mPos + 1]))) {
        ++mPos;
        double scale = 0.1;
        token.real = double(value);
        while (mPos < mText.size() && std::isdigit(UInt8(mText[mPos]))) {
            token.real += (mText[mPos++] - '0') * scale;
            scale /= 10;
        }
        token.isReal = true;
    }
    if (mPos < mText.size() && IsIdentifierChar(mText[mPos]))
        Fail("malformed number");
    return token;
}

char Lexer::Escape()
{
    if (mPos >= mText.size())
        Fail("unterminated string");
    char c = mText[mPos++];
    switch (c) {
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case '0':
        return '\0';
    case '\\':
    case '"':
    case '\'':
        return c;
    case 'x': {
        int high = mPos + 1 < mText.size() ? HexDigit(mText[mPos]) : -1;
        int low = high >= 0 ? HexDigit(mText[mPos + 1]) : -1;
        if (low < 0)
            Fail("\\x needs two hex digits");
        mPos += 2;
        return char(high * 16 + low);
    }
    default:
        Fail(std::string("unknown escape \\") + c);
    }
}

// The text between quotes, with escapes resolved. A \x escape gives a Mac Roman byte directly, so it is
// marked with a 0xFF 0x01 pair here that ToMacRoman passes through; other text is UTF-8.
std::string Lexer::Quoted(char quote)
{
    ++mPos;
    std::string text;
    while (true) {
        if (mPos >= mText.size() || mText[mPos] == '\n')
            Fail("unterminated string");
        char c = mText[mPos++];
        if (c == quote)
            return text;
        if (c != '\\') {
            text.push_back(c);
            continue;
        }
        bool raw = mText[mPos] == 'x';
        char value = Escape();
        if (raw) {
            text.push_back('\xFF');
            text.push_back('\x01');
        }
        text.push_back(value);
    }
}

std::string Lexer::ToMacRoman(const std::string& text) const
{
    std::string result;
    size_t start = 0;
    while (start <= text.size()) {
        size_t marker = text.find("\xFF\x01", start);
        std::string_view piece(text.data() + start, (marker == std::string::npos ? text.size() : marker) - start);
        std::u16string utf16 = toolbox::Utf8ToUtf16(piece);
        for (char16_t unit : utf16) {
            UInt8 byte = 0;
            if (!toolbox::UnicodeToMacRoman(unit, &byte))
                Fail("the string has a character that Mac Roman lacks (\"" + std::string(piece) + "\")");
            result.push_back(char(byte));
        }
        if (marker == std::string::npos)
            break;
        result.push_back(text[marker + 2]);
        start = marker + 3;
    }
    return result;
}

Token Lexer::QuotedString()
{
    Token token = MakeToken(Token::String);
    token.text = ToMacRoman(Quoted('"'));
    return token;
}

Token Lexer::HexString()
{
    Token token = MakeToken(Token::Hex);
    ++mPos;
    std::string digits = Quoted('"');
    int high = -1;
    for (char c : digits) {
        if (std::isspace(UInt8(c)))
            continue;
        int digit = HexDigit(c);
        if (digit < 0)
            Fail("bad hex digit in $\"...\"");
        if (high < 0) {
            high = digit;
        } else {
            token.text.push_back(char(high * 16 + digit));
            high = -1;
        }
    }
    if (high >= 0)
        Fail("odd number of hex digits in $\"...\"");
    return token;
}

Token Lexer::CharacterCode()
{
    Token token = MakeToken(Token::Number);
    std::string code = ToMacRoman(Quoted('\''));
    if (code.size() != 4)
        Fail("a four-character code needs exactly four characters: '" + code + "'");
    for (char c : code)
        token.number = (token.number << 8) | UInt8(c);
    token.text = code;
    return token;
}

} // namespace rezc
