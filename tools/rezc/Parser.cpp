#include "Parser.h"

#include "Constants.h"

#include "toolbox/storage/Resources.h"

#include <limits>

namespace rezc {

namespace {

constexpr int kMaxNesting = 200;

constexpr std::pair<const char*, int> kAttributes[] = {
    { "sysheap", resSysHeap },
    { "purgeable", resPurgeable },
    { "locked", resLocked },
    { "protected", resProtected },
    { "preload", resPreload },
    { "changed", resChanged },
};

std::string Describe(const Token& token)
{
    switch (token.kind) {
    case Token::End:
        return "the end of the file";
    case Token::Identifier:
        return "'" + token.text + "'";
    case Token::Number:
        return "a number";
    case Token::String:
        return "a string";
    case Token::Hex:
        return "a hex string";
    case Token::Punct:
        return "'" + token.text + "'";
    }
    return "?";
}

} // namespace

Parser::Parser(std::string text, std::string file)
    : mLexer(std::move(text), std::move(file))
{
    Advance();
}

void Parser::Fail(const std::string& message) const
{
    Fail(mToken.line, message);
}

void Parser::Fail(int line, const std::string& message) const
{
    throw CompileError({ mLexer.File(), line }, message);
}

void Parser::Advance()
{
    mToken = mLexer.Next();
}

bool Parser::IsPunct(char c) const
{
    return mToken.kind == Token::Punct && mToken.text[0] == c;
}

void Parser::Expect(char c, const char* what)
{
    if (!IsPunct(c))
        Fail(std::string("expected '") + c + "' " + what + ", found " + Describe(mToken));
    Advance();
}

std::vector<ResourceDefinition> Parser::ParseFile()
{
    std::vector<ResourceDefinition> resources;
    while (mToken.kind != Token::End)
        resources.push_back(ParseResource());
    return resources;
}

ResourceDefinition Parser::ParseResource()
{
    if (mToken.kind != Token::Identifier || mToken.text != "resource")
        Fail("expected 'resource', found " + Describe(mToken));
    ResourceDefinition resource;
    resource.where = { mLexer.File(), mToken.line };
    Advance();
    if (mToken.kind != Token::Number || mToken.text.size() != 4)
        Fail("expected a resource type such as 'STR#', found " + Describe(mToken));
    resource.type = ResType(mToken.number);
    Advance();
    ParseHeader(&resource);
    resource.body = ParseValue();
    Expect(';', "after the resource body");
    return resource;
}

void Parser::ParseHeader(ResourceDefinition* resource)
{
    Expect('(', "before the resource id");
    int line = mToken.line;
    long long id = ParseExpression();
    if (id < std::numeric_limits<ResID>::min() || id > std::numeric_limits<ResID>::max())
        Fail(line, "resource id " + std::to_string(id) + " is out of range (-32768..32767)");
    resource->id = ResID(id);
    while (IsPunct(',')) {
        Advance();
        if (mToken.kind == Token::String && !resource->hasName && !resource->attributes) {
            if (mToken.text.size() > 255)
                Fail("a resource name has at most 255 characters");
            resource->hasName = true;
            resource->name = mToken.text;
            Advance();
            continue;
        }
        if (mToken.kind != Token::Identifier)
            Fail("expected a resource name or attribute, found " + Describe(mToken));
        bool known = false;
        for (const auto& [name, bit] : kAttributes) {
            if (mToken.text == name) {
                resource->attributes |= bit;
                known = true;
            }
        }
        if (!known)
            Fail("unknown resource attribute '" + mToken.text + "'");
        Advance();
    }
    Expect(')', "after the resource id, name and attributes");
}

bool Parser::StartsValue() const
{
    return mToken.kind == Token::Number || mToken.kind == Token::String || mToken.kind == Token::Hex
        || mToken.kind == Token::Identifier || IsPunct('{') || IsPunct('(') || IsPunct('-');
}

void Parser::Enter()
{
    if (++mDepth > kMaxNesting) {
        --mDepth;
        Fail("values are nested too deeply");
    }
}

Value Parser::ParseValue()
{
    Nesting nesting(this);
    Value value;
    value.line = mToken.line;
    if (IsPunct('{'))
        return ParseGroup();
    if (mToken.kind == Token::String || mToken.kind == Token::Hex) {
        value.kind = mToken.kind == Token::String ? Value::String : Value::Hex;
        // Adjacent strings are one string, as in C.
        Token::Kind kind = mToken.kind;
        while (mToken.kind == kind) {
            value.bytes += mToken.text;
            Advance();
        }
        return value;
    }
    if (mToken.kind == Token::Number && mToken.isReal) {
        value.kind = Value::Real;
        value.real = mToken.real;
        Advance();
        return value;
    }
    if (mToken.kind == Token::Identifier) {
        long long ignored;
        if (!LookUpConstant(mToken.text, &ignored))
            return ParseNamed();
    }
    if (!StartsValue())
        Fail("expected a value, found " + Describe(mToken));
    value.number = ParseExpression();
    return value;
}

Value Parser::ParseNamed()
{
    Value value;
    value.kind = Value::Named;
    value.line = mToken.line;
    value.name = mToken.text;
    Advance();
    if (IsPunct('[')) {
        Advance();
        long long size = ParseExpression();
        if (size < 0 || size > 0xFFFF)
            Fail("size out of range");
        value.size = long(size);
        Expect(']', "after the size");
    }
    if (StartsValue())
        value.rows.push_back({ ParseValue() });
    return value;
}

Value Parser::ParseGroup()
{
    Value group;
    group.kind = Value::Group;
    group.line = mToken.line;
    Advance();
    std::vector<Value> row;
    while (!IsPunct('}')) {
        row.push_back(ParseValue());
        if (mToken.kind == Token::End)
            Fail(group.line, "'{' is never closed");
        if (IsPunct(',')) {
            Advance();
        } else if (IsPunct(';')) {
            Advance();
            group.rows.push_back(std::move(row));
            row.clear();
        } else if (!IsPunct('}')) {
            Fail("expected ',', ';' or '}', found " + Describe(mToken));
        }
    }
    Advance();
    if (!row.empty())
        group.rows.push_back(std::move(row));
    return group;
}

long long Parser::Constant(const Token& name) const
{
    long long value = 0;
    if (!LookUpConstant(name.text, &value))
        Fail(name.line, "unknown name '" + name.text + "'");
    return value;
}

long long Parser::ParseTerm()
{
    Nesting nesting(this);
    if (IsPunct('-')) {
        Advance();
        return -ParseTerm();
    }
    if (IsPunct('(')) {
        Advance();
        long long value = ParseExpression();
        Expect(')', "to close the expression");
        return value;
    }
    Token token = mToken;
    if (token.kind == Token::Number && !token.isReal) {
        Advance();
        return token.number;
    }
    if (token.kind == Token::Identifier) {
        Advance();
        return Constant(token);
    }
    Fail("expected a number, found " + Describe(token));
}

long long Parser::ParseExpression()
{
    long long value = ParseTerm();
    while (IsPunct('+') || IsPunct('-') || IsPunct('|')) {
        char op = mToken.text[0];
        Advance();
        long long right = ParseTerm();
        value = op == '+' ? value + right : op == '-' ? value - right : value | right;
        if (value < -(1LL << 32) || value > (1LL << 32))
            Fail("number out of range");
    }
    return value;
}

} // namespace rezc
