#include "TemplateTable.h"

#include "ByteWriter.h"
#include "FieldReader.h"
#include "FieldSequence.h"
#include "IconEncoder.h"
#include "PictEncoder.h"

#include "toolbox/base/MacRoman.h"

#include <stdexcept>

namespace rezc {

namespace {

struct TemplateInput {
    FieldReader& in;
    ByteWriter& out;
    ImageLoader& images;
};

typedef void (*TemplateProc)(TemplateInput&);

// A one-character field (a menu item's key or mark), written as a character ("" for none) or as its code.
void WriteCharacterField(FieldReader& in, ByteWriter& out, const std::string& what)
{
    const Value& value = in.Next(what);
    std::vector<Value> one = { value };
    FieldReader field = in.Row(one);
    if (value.kind == Value::String) {
        std::string character = field.String(what + " (one character or \"\")", 1);
        out.Byte(character.empty() ? 0 : UInt8(character[0]));
    } else {
        out.Byte(field.Byte(what));
    }
}

void StringTemplate(TemplateInput& t)
{
    t.out.PString(t.in.String("text"));
}

void StringListTemplate(TemplateInput& t)
{
    size_t countOffset = t.out.Size();
    t.out.Word(0);
    long count = 0;
    while (!t.in.AtEnd()) {
        if (count == 32767)
            t.in.Fail("too many strings");
        t.out.PString(t.in.String("string " + std::to_string(count + 1)));
        ++count;
    }
    t.out.PatchWord(countOffset, count);
}

void MenuItems(TemplateInput& t, const Value& items)
{
    for (const std::vector<Value>& row : items.rows) {
        FieldReader item = t.in.Row(row);
        t.out.PString(item.String("item text"));
        t.out.Byte(item.Byte("item icon"));
        WriteCharacterField(item, t.out, "item key");
        WriteCharacterField(item, t.out, "item mark");
        t.out.Byte(item.Byte("item style"));
        item.Finish();
    }
    t.out.Byte(0);
}

void MenuTemplate(TemplateInput& t)
{
    t.out.Word(t.in.Word("menu id"));
    t.out.Word(0); // width and height: computed when the menu is loaded
    t.out.Word(0);
    t.out.Word(t.in.Word("menu definition procedure id"));
    t.out.Word(0);
    long long itemFlags = t.in.Number("item enable flags", 0, 0x7FFFFFFF);
    long long menuEnabled = t.in.Number("menu enabled flag", 0, 1);
    t.out.Long(long((itemFlags << 1) | menuEnabled));
    t.out.PString(t.in.String("menu title"));
    MenuItems(t, t.in.Group("menu items"));
}

void MenuBarTemplate(TemplateInput& t)
{
    size_t countOffset = t.out.Size();
    t.out.Word(0);
    long count = 0;
    for (; !t.in.AtEnd(); ++count)
        t.out.Word(t.in.Number("menu id", -32768, 32767));
    t.out.PatchWord(countOffset, count);
}

void OptionalPosition(TemplateInput& t)
{
    if (t.in.AtEnd())
        return;
    t.out.Align(2);
    t.out.Word(t.in.Word("position"));
}

void FlagWithFill(TemplateInput& t, const std::string& what)
{
    t.out.Byte(t.in.Number(what, 0, 1));
    t.out.Byte(0);
}

void WindowTemplate(TemplateInput& t)
{
    t.out.Rect(t.in.Rect("bounds"));
    t.out.Word(t.in.Word("window definition procedure id"));
    FlagWithFill(t, "visible flag");
    FlagWithFill(t, "go-away flag");
    t.out.Long(t.in.Long("reference constant"));
    t.out.PString(t.in.String("title"));
    OptionalPosition(t);
    t.in.Finish();
}

void DialogTemplate(TemplateInput& t)
{
    t.out.Rect(t.in.Rect("bounds"));
    t.out.Word(t.in.Word("window definition procedure id"));
    FlagWithFill(t, "visible flag");
    FlagWithFill(t, "go-away flag");
    t.out.Long(t.in.Long("reference constant"));
    t.out.Word(t.in.Number("item list id", -32768, 32767));
    t.out.PString(t.in.String("title"));
    OptionalPosition(t);
    t.in.Finish();
}

// The stages word: a number, or four (bold item, box drawn, sound) triples from stage 4 down to stage 1.
long AlertStages(FieldReader& in)
{
    const Value& stages = in.Next("alert stages");
    if (stages.kind != Value::Group) {
        std::vector<Value> word = { stages };
        return long(in.Row(word).Word("alert stages"));
    }
    std::vector<Value> fields = BodyFields(stages);
    FieldReader triples = in.Row(fields);
    long word = 0;
    for (int stage = 4; stage >= 1; --stage) {
        std::string name = "stage " + std::to_string(stage);
        long bold = long(triples.Number(name + " default item (OK or Cancel)", 0, 1));
        long drawn = long(triples.Number(name + " drawn flag (visible or invisible)", 0, 1));
        long sound = long(triples.Number(name + " sound (silent, sound1..sound3)", 0, 3));
        word = (word << 4) | (bold << 3) | (drawn << 2) | sound;
    }
    triples.Finish();
    return word;
}

void AlertTemplate(TemplateInput& t)
{
    t.out.Rect(t.in.Rect("bounds"));
    t.out.Word(t.in.Number("item list id", -32768, 32767));
    t.out.Word(AlertStages(t.in));
    OptionalPosition(t);
    t.in.Finish();
}

struct DialogItemKind {
    const char* name;
    int type;
    enum { Text, ResourceID, None } data;
};

constexpr DialogItemKind kDialogItemKinds[] = {
    { "userItem", 0, DialogItemKind::None },
    { "button", 4, DialogItemKind::Text },
    { "checkBox", 5, DialogItemKind::Text },
    { "radioButton", 6, DialogItemKind::Text },
    { "control", 7, DialogItemKind::ResourceID },
    { "staticText", 8, DialogItemKind::Text },
    { "editText", 16, DialogItemKind::Text },
    { "icon", 32, DialogItemKind::ResourceID },
    { "picture", 64, DialogItemKind::ResourceID },
};

void DialogItem(TemplateInput& t, FieldReader& row)
{
    Rect bounds = row.Rect("item bounds");
    const Value& kind = row.Next("item kind");
    const DialogItemKind* found = nullptr;
    for (const DialogItemKind& candidate : kDialogItemKinds)
        if (kind.kind == Value::Named && kind.name == candidate.name)
            found = &candidate;
    if (!found)
        row.Fail(kind,
            "an item is one of userItem, button, checkBox, radioButton, control, staticText, editText, "
            "icon or picture, followed by { enabled or disabled, ... }");
    row.Finish();
    std::vector<Value> fields = kind.HasPayload() ? BodyFields(kind.Payload()) : std::vector<Value> {};
    FieldReader item = t.in.Row(fields);
    long enabled = long(item.Number(std::string(found->name) + " enabled flag", 0, 1));
    t.out.Long(0);
    t.out.Rect(bounds);
    t.out.Byte(found->type | (enabled ? 0 : 0x80));
    if (found->data == DialogItemKind::Text) {
        t.out.PString(item.String(std::string(found->name) + " text"));
    } else if (found->data == DialogItemKind::ResourceID) {
        t.out.Byte(2);
        t.out.Word(item.Number(std::string(found->name) + " resource id", -32768, 32767));
    } else {
        t.out.Byte(0);
    }
    item.Finish();
    t.out.Align(2);
}

void DialogItemListTemplate(TemplateInput& t)
{
    const Value& items = t.in.Group("item list");
    t.in.Finish();
    if (items.rows.size() > 32767)
        t.in.Fail("too many items");
    t.out.Word(long(items.rows.size()) - 1);
    for (const std::vector<Value>& row : items.rows) {
        FieldReader fields = t.in.Row(row);
        DialogItem(t, fields);
    }
}

void ControlTemplate(TemplateInput& t)
{
    t.out.Rect(t.in.Rect("bounds"));
    t.out.Word(t.in.Word("value"));
    FlagWithFill(t, "visible flag");
    t.out.Word(t.in.Word("maximum"));
    t.out.Word(t.in.Word("minimum"));
    t.out.Word(t.in.Word("control definition procedure id"));
    t.out.Long(t.in.Long("reference constant"));
    t.out.PString(t.in.String("title"));
    t.in.Finish();
}

void VersionTemplate(TemplateInput& t)
{
    t.out.Byte(t.in.Number("major revision (binary-coded decimal)", 0, 0x99));
    t.out.Byte(t.in.Number("minor and bug-fix revision (one nibble each)", 0, 0x99));
    t.out.Byte(t.in.Number("stage (development, alpha, beta or final)", 0, 255));
    t.out.Byte(t.in.Number("pre-release revision", 0, 255));
    t.out.Word(t.in.Word("region code"));
    t.out.PString(t.in.String("short version string"));
    t.out.PString(t.in.String("long version string"));
    t.in.Finish();
}

void CursorTemplate(TemplateInput& t)
{
    t.out.Bytes(t.in.Hex("cursor image", 32));
    t.out.Bytes(t.in.Hex("cursor mask", 32));
    t.out.Point(t.in.Point("hot spot"));
    t.in.Finish();
}

void PatternTemplate(TemplateInput& t)
{
    t.out.Bytes(t.in.Hex("pattern", 8));
    t.in.Finish();
}

void PatternListTemplate(TemplateInput& t)
{
    size_t countOffset = t.out.Size();
    t.out.Word(0);
    long count = 0;
    for (; !t.in.AtEnd(); ++count)
        t.out.Bytes(t.in.Hex("pattern " + std::to_string(count + 1), 8));
    t.out.PatchWord(countOffset, count);
}

// Rows of (red, green, blue) take their row number as their value; rows of four give it first.
void ColorTableTemplate(TemplateInput& t)
{
    const Value& entries = t.in.Group("colour entries");
    t.in.Finish();
    if (entries.rows.empty() || entries.rows.size() > 256)
        t.in.Fail("a colour table has 1 to 256 entries");
    t.out.Long(0); // seed: assigned when the table is loaded
    t.out.Word(0);
    t.out.Word(long(entries.rows.size()) - 1);
    for (size_t i = 0; i < entries.rows.size(); ++i) {
        FieldReader entry = t.in.Row(entries.rows[i]);
        t.out.Word(entries.rows[i].size() == 4 ? entry.Word("entry value") : long(i));
        t.out.Word(entry.Number("red", 0, 65535));
        t.out.Word(entry.Number("green", 0, 65535));
        t.out.Word(entry.Number("blue", 0, 65535));
        entry.Finish();
    }
}

Image LoadPng(TemplateInput& t)
{
    const Value& source = t.in.Next("picture");
    if (source.kind != Value::Named || source.name != "png" || !source.HasPayload())
        t.in.Fail(source, "write the picture as png \"file.png\"");
    std::vector<Value> payload = { source.Payload() };
    std::string name = toolbox::MacRomanToUtf8(t.in.Row(payload).String("PNG file name"));
    try {
        return t.images.Load(name, t.in.Where().file);
    } catch (const std::runtime_error& error) {
        t.in.Fail(source, error.what());
    }
}

template <std::string (*Encode)(const Image&)> void ImageTemplate(TemplateInput& t)
{
    Image image = LoadPng(t);
    t.in.Finish();
    try {
        t.out.Bytes(Encode(image));
    } catch (const std::runtime_error& error) {
        t.in.Fail(error.what());
    }
}

void ColorCursorTemplate(TemplateInput& t)
{
    Image image = LoadPng(t);
    ::Point hotSpot = t.in.Point("hot spot");
    t.in.Finish();
    try {
        t.out.Bytes(IconEncoder::ColorCursor(image, hotSpot));
    } catch (const std::runtime_error& error) {
        t.in.Fail(error.what());
    }
}

struct Template {
    ResType type;
    TemplateProc proc;
};

constexpr Template kTemplates[] = {
    { 'STR ', StringTemplate },
    { 'STR#', StringListTemplate },
    { 'MENU', MenuTemplate },
    { 'MBAR', MenuBarTemplate },
    { 'WIND', WindowTemplate },
    { 'DLOG', DialogTemplate },
    { 'ALRT', AlertTemplate },
    { 'DITL', DialogItemListTemplate },
    { 'CNTL', ControlTemplate },
    { 'vers', VersionTemplate },
    { 'CURS', CursorTemplate },
    { 'PAT ', PatternTemplate },
    { 'PAT#', PatternListTemplate },
    { 'clut', ColorTableTemplate },
    { 'PICT', ImageTemplate<PictEncoder::Encode> },
    { 'cicn', ImageTemplate<IconEncoder::ColorIcon> },
    { 'ICON', ImageTemplate<IconEncoder::BlackAndWhiteIcon> },
    { 'crsr', ColorCursorTemplate },
    { 'ppat', ImageTemplate<IconEncoder::PixelPattern> },
};

const Template* FindTemplate(ResType type)
{
    for (const Template& entry : kTemplates)
        if (entry.type == type)
            return &entry;
    return nullptr;
}

} // namespace

TemplateTable::TemplateTable(ImageLoader* images)
    : mImages(images)
{
}

bool TemplateTable::HasTemplate(ResType type)
{
    return FindTemplate(type) != nullptr;
}

std::string TemplateTable::TypeName(ResType type)
{
    std::string code;
    for (int shift = 24; shift >= 0; shift -= 8)
        code.push_back(char(UInt8(type >> shift)));
    return "'" + toolbox::MacRomanToUtf8(code) + "'";
}

std::string TemplateTable::Compile(const ResourceDefinition& resource)
{
    if (resource.body.kind == Value::Hex)
        return resource.body.bytes;
    std::vector<Value> fields = BodyFields(resource.body);
    FieldReader in(fields, resource.where, TypeName(resource.type) + " " + std::to_string(resource.id));
    ByteWriter out;
    TemplateInput input { in, out, *mImages };
    if (const Template* found = FindTemplate(resource.type))
        found->proc(input);
    else
        FieldSequence::Write(in, out);
    in.Finish();
    return out.Take();
}

} // namespace rezc
