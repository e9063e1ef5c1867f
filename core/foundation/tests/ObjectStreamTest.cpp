/*
 * Writes objects and plain values to streams in memory, compares the bytes with the expected
 * format and reads them back. Output gathers what is written and Input reads from its own copy of
 * some bytes, so a test can pass the result of one to the other or feed in hand-made data. A new
 * object is stored as its class name and contents, a repeated one as a numbered reference and a
 * missing one as a short tag. Values carry no type, so they must be read in the order written.
 * Damaged, mistyped, cyclic and too deeply nested data must fail with a CException and leave the
 * caller's pointer null.
 */
#include "foundation/CArray.h"
#include "foundation/CBetterHandleStream.h"
#include "foundation/CBetterString.h"
#include "foundation/CBureaucrat.h"
#include "foundation/CCountingStream.h"
#include "foundation/CEnvirons.h"
#include "foundation/CList.h"
#include "foundation/CString.h"
#include "foundation/Failure.h"
#include "foundation/StreamMakers.h"
#include "toolbox/storage/MacMemory.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A template instance has angle brackets in its name, so it is registered under a plain
// identifier, which also forms the name of the reference function called below.
TCL_DEFINE_CLASS_INFO_AS(CList_CBetterString, CList<CBetterString>)

namespace {

typedef std::vector<unsigned char> Bytes;

// Reading turns a class name from the stream into an object, which works only for registered
// classes. The fixture holds one of these, so the classes are known before a test body runs.
struct Registered {
    Registered()
    {
        _TCLForceReferenceCBetterString();
        _TCLForceReferenceCBureaucrat();
        _TCLForceReferenceCEnvirons();
        _TCLForceReferenceCList_CBetterString();
        ReferenceStdClasses();
    }
};

// An open output stream over a fresh handle; Contents closes it and gives the bytes written.
class Output {
public:
    Output()
        : stream(NewOutputHandleStream(nullptr))
    {
    }
    ~Output()
    {
        if (stream)
            stream->DisposeAll();
    }
    CStream& operator*() { return *stream; }
    // May be called more than once, as the stream is simply closed already. The handle stays with
    // the stream, so the bytes are copied out and outlive it.
    Bytes Contents()
    {
        Handle h = stream->GetStreamHandle();
        return Bytes(*h, *h + GetHandleSize(h));
    }

    CHandleStream* stream;
};

// An open input stream over a copy of the bytes.
class Input {
public:
    // The copy lets a test alter its bytes afterwards. The stream takes the handle over, and
    // DisposeAll frees both.
    explicit Input(const Bytes& bytes)
    {
        Handle h = NewHandle(Size(bytes.size()));
        // An empty vector may have a null data pointer, which memcpy must not be given.
        if (!bytes.empty())
            std::memcpy(*h, bytes.data(), bytes.size());
        stream = NewInputHandleStream(h);
    }
    ~Input() { stream->DisposeAll(); }
    CStream& operator*() { return *stream; }
    CStream* operator->() { return stream; }

    CHandleStream* stream;
};

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The closing zero is included by default because class names and C strings end with one in the
// stream. Without it a name can be cut short on purpose.
Bytes Text(const char* text, bool terminated = true)
{
    return Bytes(text, text + std::strlen(text) + (terminated ? 1 : 0));
}

// The error and message reference of the failure that action raises.
std::pair<SInt32, SInt32> FailureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CException& e) {
        return { e.error, e.message };
    }
    // When nothing is raised the test is marked as failed here, and the zeros returned differ from
    // the failures that callers expect.
    ADD_FAILURE() << "no failure";
    return { 0, 0 };
}

// Stream failures use 134 both as the error and as the message list. In the tests below entry 2
// goes with running out of data, 3 with a name or line that is too long, 4 and 5 with references
// that cannot be used, and 6 with a position outside the stream.
std::pair<SInt32, SInt32> StreamFailure(short entry)
{
    return { 134, SpecifyMsg(134, entry) };
}

class ObjectStreamTest : public ::testing::Test {
protected:
    Registered registered;
};

TEST_F(ObjectStreamTest, ValuesAreWrittenBigEndian)
{
    Output out;
    *out << SInt16(-2) << SInt32(0x12345678) << 1.0 << true << Rect { 1, 2, 3, 4 } << Point { 5, 6 };
    // These 27 bytes have no padding or type marks: -2 is FF FE, 1.0 is 3F F0 and six zeros, true
    // is one byte, and the rectangle and point are two bytes a field.
    EXPECT_EQ(out.Contents(),
        (Bytes {
            0xFF, 0xFE, 0x12, 0x34, 0x56, 0x78, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6 }));

    Input in(out.Contents());
    SInt16 s;
    SInt32 l;
    double d;
    bool b;
    Rect r;
    Point p;
    *in >> s >> l >> d >> b >> r >> p;
    EXPECT_EQ(s, -2);
    EXPECT_EQ(l, 0x12345678);
    EXPECT_EQ(d, 1.0);
    EXPECT_TRUE(b);
    EXPECT_EQ(r.right, 4);
    EXPECT_EQ(p.h, 6);
    // All the bytes have been used, so one more read must report the end of the data.
    EXPECT_EQ(FailureOf([&] { in->GetChar(); }), StreamFailure(2));
}

TEST_F(ObjectStreamTest, ObjectsNullsAndBackReferences)
{
    CBetterString text("ab");
    Output out;
    PutObject(*out, &text);
    PutObject(*out, &text);
    PutObject(*out, static_cast<CBetterString*>(nullptr));
    // The string is its name, a four-byte length, the text and a zero. The repeat is 00 FF and
    // object number 1, counting from 1; null is 00 00. A class name never starts with a zero byte,
    // which keeps the three forms apart.
    Bytes expected
        = Concat({ Text("CBetterString"), { 0, 0, 0, 2, 'a', 'b', 0 }, { 0x00, 0xFF, 0, 0, 0, 1 }, { 0x00, 0x00 } });
    EXPECT_EQ(out.Contents(), expected);

    Input in(expected);
    CBetterString* first;
    CBetterString* second;
    CBetterString* third;
    GetObject(*in, first);
    GetObject(*in, second);
    GetObject(*in, third);
    // The first two pointers are the same object, so only one of them may own it.
    std::unique_ptr<CBetterString> owner(first);
    EXPECT_EQ(*first, "ab");
    EXPECT_EQ(second, first);
    EXPECT_EQ(third, nullptr);
}

TEST_F(ObjectStreamTest, StringForms)
{
    CBetterString text("hello");
    Output out;
    text.PutTo(*out);
    text.PutPsz(*out);
    // Longer than the 255 characters a Pascal string can hold, to show that the zero-terminated
    // forms have no such limit.
    std::string long300(300, 'x');
    out.stream->PutCString(long300.c_str());
    CBetterString long300String(long300.c_str());
    long300String.PutPsz(*out);
    Bytes bytes = out.Contents();
    // PutTo writes 4 + 6 bytes with a length in front, PutPsz only the 6 bytes of text and zero,
    // 16 in all.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 16), Concat({ { 0, 0, 0, 5 }, Text("hello"), Text("hello") }));

    Input in(bytes);
    CBetterString a, b, d;
    CString c;
    a.GetFrom(*in);
    b.GetPsz(*in);
    in->GetCString(c);
    d.GetPsz(*in);
    EXPECT_EQ(a, "hello");
    EXPECT_EQ(b, "hello");
    EXPECT_EQ(std::string(c), long300);
    EXPECT_EQ(d.View(), long300);
}

TEST_F(ObjectStreamTest, Handles)
{
    Handle empty = NewHandle(0);
    Handle data = NewHandle(3);
    std::memcpy(*data, "abc", 3);
    Output out;
    out.stream->PutHandle(nullptr);
    out.stream->PutHandle(empty);
    out.stream->PutHandle(data);
    Bytes bytes = out.Contents();
    // A null handle is written as length -1 and an empty one as 0, so reading can tell them apart.
    EXPECT_EQ(bytes, (Bytes { 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 3, 'a', 'b', 'c' }));

    Input in(bytes);
    EXPECT_EQ(in->GetHandle(), nullptr);
    Handle readEmpty = in->GetHandle();
    ASSERT_NE(readEmpty, nullptr);
    EXPECT_EQ(GetHandleSize(readEmpty), 0);
    Handle readData = in->GetHandle();
    EXPECT_EQ(std::string(*readData, 3), "abc");
    // PutHandle leaves its handle with the caller, and GetHandle gives the caller a new one, so
    // all four are disposed of here.
    for (Handle h : { empty, data, readEmpty, readData })
        DisposeHandle(h);
}

TEST_F(ObjectStreamTest, HandleStreamGrowsInBlocksAndTrimsOnClose)
{
    char chunk[1000] = {};
    Handle h = NewHandle(0);
    CHandleStream* stream = NewOutputHandleStream(h);
    std::vector<long> sizes;
    for (int i = 0; i < 5; ++i) {
        stream->PutRaw(chunk, sizeof chunk);
        sizes.push_back(GetHandleSize(h));
    }
    // The handle grows by 2048 at a time: 1000 and 2000 bytes fit in the first block, 3000 and
    // 4000 need a second and 5000 a third.
    EXPECT_EQ(sizes, (std::vector<long> { 2048, 2048, 4096, 4096, 6144 }));
    // GetStreamHandle closes the stream, and closing cuts the handle from 6144 to the 5000 bytes
    // written. The order of these two checks matters.
    EXPECT_EQ(stream->GetStreamHandle(), h);
    EXPECT_EQ(GetHandleSize(h), 5000);
    stream->DisposeAll();

    // Without a handle of its own the stream makes one.
    stream = NewOutputHandleStream(nullptr);
    for (int i = 0; i < 5; ++i)
        stream->PutRaw(chunk, sizeof chunk);
    EXPECT_EQ(GetHandleSize(stream->GetStreamHandle()), 5000);
    stream->DisposeAll();
}

TEST_F(ObjectStreamTest, AStreamThatCannotGrowFailsInsteadOfLooping)
{
    // A block size of 0 means that growing never makes room, so the stream has to notice this and
    // raise -50.
    CHandleStream* stream = new CHandleStream(nullptr, 0, false);
    stream->Open(kStreamWrite);
    EXPECT_EQ(FailureOf([&] { stream->PutChar('x'); }).first, -50);
    stream->DisposeAll();
}

TEST_F(ObjectStreamTest, MoveToStaysWithinTheStream)
{
    Input in(Bytes(10, 0));
    // The position just after the last byte is valid, as it is where reading ends; 11 is the first
    // that is not.
    in->MoveTo(10);
    EXPECT_EQ(in->Position(), 10);
    EXPECT_EQ(FailureOf([&] { in->MoveTo(11); }), StreamFailure(6));
    EXPECT_EQ(FailureOf([&] { in->MoveTo(-1); }), StreamFailure(6));
    in->MoveTo(3);
    EXPECT_EQ(in->Position(), 3);
}

TEST_F(ObjectStreamTest, LinesEndAtCarriageReturns)
{
    Bytes bytes = Concat({ Text("one\rtwo", false) });
    Input in(bytes);
    Str255 line;
    in->GetLineAsStr255(line);
    EXPECT_EQ(std::string((char*)line + 1, line[0]), "one\r");
    in->GetLineAsStr255(line);
    // The last line has no carriage return in the data, but one is added, so callers see both
    // lines in the same form. Only a length of 0 marks the end.
    EXPECT_EQ(std::string((char*)line + 1, line[0]), "two\r");
    in->GetLineAsStr255(line);
    EXPECT_EQ(line[0], 0);

    Input tooLong(Bytes(300, 'a'));
    EXPECT_EQ(FailureOf([&] { tooLong->GetLineAsStr255(line); }), StreamFailure(3));
}

// Crafted and damaged streams: each fails with its own error and never makes an object of the wrong class.
TEST_F(ObjectStreamTest, BadStreamsFail)
{
    // Pairs a damaged stream with the exact error and message it must raise. The lengths include
    // 0x7FFFFFFF, far beyond the data, and 0xFFFFFFF0, which is -16 as a signed number; both must
    // be refused as running out of data.
    struct Case {
        const char* what;
        Bytes bytes;
        std::pair<SInt32, SInt32> failure;
    };
    const std::vector<Case> cases = {
        { "unregistered class", Text("CNoSuchClass"), { -50, 3 } },
        { "name without terminator", Text("CBetterString", false), StreamFailure(2) },
        { "name longer than the limit", Bytes(300, 'A'), StreamFailure(3) },
        { "older name longer than the data", { 0x1F, 'a' }, StreamFailure(2) },
        { "back-reference with a bad tag", { 0x00, 0x7F, 0, 0, 0, 1 }, StreamFailure(5) },
        { "string longer than the stream", Concat({ Text("CBetterString"), { 0x7F, 0xFF, 0xFF, 0xFF, 'a', 0 } }),
            StreamFailure(2) },
        { "negative string length", Concat({ Text("CBetterString"), { 0xFF, 0xFF, 0xFF, 0xF0, 'a', 0 } }),
            StreamFailure(2) },
        { "string cut short", Concat({ Text("CBetterString"), { 0, 0, 0, 1 } }), StreamFailure(2) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Input in(c.bytes);
        CBetterString* object = nullptr;
        EXPECT_EQ(FailureOf([&] { GetObject(*in, object); }), c.failure);
        // A caller that starts with null must still have null after a failure, so there is nothing
        // half made to delete.
        EXPECT_EQ(object, nullptr);
    }
}

TEST_F(ObjectStreamTest, UnregisteredNameLeavesThePositionAfterIt)
{
    Input in(Concat({ Text("CNoSuchClass"), { 1, 2 } }));
    CBetterString* object;
    FailureOf([&] { GetObject(*in, object); });
    // The name has 12 characters and a zero, so the two bytes after it are still unread.
    EXPECT_EQ(in->Position(), 13);
}

TEST_F(ObjectStreamTest, BackReferenceNeedsDuplicateChecking)
{
    Handle h = NewHandle(6);
    // The data holds zero bytes, so the length is given outright and not taken from the string.
    std::memcpy(*h, "\x00\xFF\x00\x00\x00\x01", 6);
    // The last argument turns duplicate checking off. Such a stream keeps no record of the objects
    // it has read, so reference number 1 cannot be resolved. The stream is on the stack and the
    // handle belongs to the test, hence the separate Close and DisposeHandle.
    CHandleStream stream(h, 2048, false);
    stream.Open(kStreamRead);
    CBetterString* object;
    EXPECT_EQ(FailureOf([&] { GetObject(stream, object); }), StreamFailure(4));
    stream.Close();
    DisposeHandle(h);
}

TEST_F(ObjectStreamTest, OneClassNeverPassesForAnother)
{
    CBetterString text("x");
    Output out;
    PutObject(*out, &text);
    PutObject(*out, &text);
    Bytes bytes = out.Contents();

    // A new object of the wrong class fails before anything is made.
    Input in(bytes);
    CBureaucrat* wrong = nullptr;
    // The class named in the stream is compared with the class asked for, so a CBetterString is
    // never handed out through a CBureaucrat pointer.
    EXPECT_EQ(FailureOf([&] { GetObject(*in, wrong); }).first, -50);
    EXPECT_EQ(wrong, nullptr);

    // A back-reference to an object of another class fails too.
    Input again(bytes);
    CBetterString* right;
    GetObject(*again, right);
    std::unique_ptr<CBetterString> owner(right);
    // Here the object exists already and is valid, so the check has to be made on the object
    // referred to and not only on newly read names.
    EXPECT_EQ(FailureOf([&] { GetObject(*again, wrong); }).first, -50);

    // A class read through its base is accepted.
    CBureaucrat bureaucrat;
    Output out2;
    PutObject(*out2, &bureaucrat);
    Input in2(out2.Contents());
    CCollaborator* base;
    GetObject(*in2, base);
    EXPECT_NE(dynamic_cast<CBureaucrat*>(base), nullptr);
    delete base;
}

TEST_F(ObjectStreamTest, ArraysRoundTrip)
{
    CArray array(sizeof(SInt32), 3);
    for (SInt32 value : { 7, 8 })
        array.Add(&value);
    Output out;
    PutObject(*out, &array);
    Bytes bytes = out.Contents();
    // Name, block size, element size, count, slots, then the items block of (slots + 1) elements.
    Bytes header = Concat({ Text("CArray"), { 0, 3, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 16 } });
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + long(header.size())), header);

    Input in(bytes);
    CArray* read;
    GetObject(*in, read);
    std::unique_ptr<CArray> owner(read);
    ASSERT_EQ(read->GetNumItems(), 2);
    SInt32 value;
    // Positions count from 1, so 2 is the last item.
    read->GetArrayItem(&value, 2);
    EXPECT_EQ(value, 8);
}

TEST_F(ObjectStreamTest, ArrayCountsAreCheckedAgainstTheData)
{
    struct Case {
        const char* what;
        Bytes fields; // block size, element size, count, slots, items size
    };
    // The four cases break one rule apiece: 9 items in 3 slots, 8 bytes where 16 belong,
    // 0x10000000 slots with 8 bytes of items, and a block size of 0 with otherwise matching
    // fields.
    const std::vector<Case> cases = {
        { "count above slots", { 0, 3, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0, 3, 0, 0, 0, 16 } },
        { "items block of the wrong size", { 0, 3, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 8 } },
        { "slots beyond the data", { 0, 3, 0, 0, 0, 4, 0, 0, 0, 1, 0x10, 0, 0, 0, 0, 0, 0, 8 } },
        { "zero block size", { 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The zeros after the fields supply item data, so a short stream is not what makes the
        // first two cases fail.
        Input in(Concat({ Text("CArray"), c.fields, Bytes(16, 0) }));
        CArray* read = nullptr;
        // Which error is raised is left open; it only has to be one.
        EXPECT_NE(FailureOf([&] { GetObject(*in, read); }).first, 0);
        EXPECT_EQ(read, nullptr);
    }
}

TEST_F(ObjectStreamTest, ListsStreamTheirItemsAsObjects)
{
    CList<CBetterString> list;
    CBetterString one("one");
    list.Add(&one);
    // The same item twice makes the second entry a reference, so the list read back must hold one
    // object at both positions.
    list.Add(&one);
    Output out;
    PutObject(*out, &list);
    Bytes bytes = out.Contents();

    Input in(bytes);
    CList<CBetterString>* read;
    GetObject(*in, read);
    ASSERT_EQ(read->GetNumItems(), 2);
    EXPECT_EQ(*read->NthItem(1), "one");
    EXPECT_EQ(read->NthItem(1), read->NthItem(2));
    // A list does not delete its items when it goes away, so the test does. Both positions share
    // one object, which must be deleted once only.
    delete read->NthItem(1);
    delete read;

    // A copy is deep: new items, equal to the old.
    std::unique_ptr<CCollaborator> copy(list.Copy());
    auto* copied = static_cast<CList<CBetterString>*>(copy.get());
    ASSERT_EQ(copied->GetNumItems(), 2);
    EXPECT_NE(copied->NthItem(1), &one);
    EXPECT_EQ(*copied->NthItem(2), "one");
    delete copied->NthItem(1);

    // A list cut short deletes what it read (each object once) and fails.
    bytes.resize(bytes.size() - 3);
    Input cut(bytes);
    CList<CBetterString>* partial = nullptr;
    EXPECT_EQ(FailureOf([&] { GetObject(*cut, partial); }), StreamFailure(2));
    EXPECT_EQ(partial, nullptr);
}

TEST_F(ObjectStreamTest, BetterHandleStreamKeepsLongerOldContents)
{
    Handle h = NewHandle(6);
    std::memcpy(*h, "abcdef", 6);
    CHandleStream* stream = NewBetterOutputHandleStream(h);
    stream->PutRaw("XY", 2);
    stream->GetStreamHandle();
    // Two bytes are overwritten and the size stays 6. The streams from NewOutputHandleStream cut
    // the handle to what was written instead.
    EXPECT_EQ(std::string(*h, size_t(GetHandleSize(h))), "XYcdef");
    stream->DisposeAll();
}

TEST_F(ObjectStreamTest, CountingStreamMeasures)
{
    CBetterString text("abc");
    CCountingStream counter(true);
    counter.Open(kStreamWrite);
    PutObject(counter, &text);
    PutObject(counter, &text);
    // 14 bytes for the class name and its zero, 8 for the length, text and zero, and 6 for the
    // reference make 28.
    EXPECT_EQ(counter.Size(), 14 + 8 + 6);
    counter.MoveTo(2);
    EXPECT_EQ(counter.Position(), 2);
    // 29 is one past the end of the 28 counted. This stream reports it as a failed assertion, not
    // as a stream failure.
    EXPECT_EQ(FailureOf([&] { counter.MoveTo(29); }).first, kAssertionFailure);
    counter.Truncate(1);
    // Truncating to 1 also pulls the position back from 2, so it never lies beyond the size.
    EXPECT_EQ(counter.Position(), 1);
    EXPECT_EQ(counter.Size(), 1);
}

TEST_F(ObjectStreamTest, ReferencesRestartAfterClose)
{
    CBetterString text("t");
    CHandleStream* stream = NewOutputHandleStream(nullptr);
    PutObject(*stream, &text);
    Handle h = stream->GetStreamHandle();
    long firstSize = GetHandleSize(h);
    stream->Open(kStreamWrite);
    PutObject(*stream, &text);
    stream->GetStreamHandle();
    // The string takes 20 bytes in full. Had the list of known objects survived the close, the
    // second writing would have been a 6-byte reference; had the position survived, the handle
    // would be longer.
    EXPECT_EQ(GetHandleSize(h), firstSize);
    stream->DisposeAll();
}

// An environment heads the chain after it and deletes it: an object that holds itself.
struct SelfHolding : CEnvirons {
    SelfHolding() { fNext = this; }
    // The link is cleared first, because the base destructor deletes what follows and would
    // otherwise delete this object again.
    ~SelfHolding() override { fNext = nullptr; }
};

// An object may not own itself, directly or through others: such data is refused on writing and on reading,
// where it would make objects that delete each other for ever. Shared objects stay allowed.
TEST_F(ObjectStreamTest, AnObjectThatContainsItselfFails)
{
    const std::pair<SInt32, SInt32> cycle { -50, SpecifyMsg(134, kStreamCycle) };
    SelfHolding itself;
    Output out;
    EXPECT_EQ(FailureOf([&] { PutObject(*out, &itself); }), cycle);

    const Bytes name = Text("CEnvirons");
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        { "itself", Concat({ name, { 0x00, 0xFF, 0, 0, 0, 1 } }) },
        { "through the next", Concat({ name, name, { 0x00, 0xFF, 0, 0, 0, 1 } }) },
        { "the next itself", Concat({ name, name, { 0x00, 0xFF, 0, 0, 0, 2 } }) },
    };
    for (const Case& c : cases) {
        Input in(c.bytes);
        CEnvirons* read = nullptr;
        EXPECT_EQ(FailureOf([&] { GetObject(*in, read); }), cycle) << c.what;
        EXPECT_EQ(read, nullptr) << c.what;
    }
}

// Chains of objects in chains: the nesting is bounded, so that reading data of any depth fails cleanly
// instead of running out of stack. What was read back at the bound is written again; one more level is not.
TEST_F(ObjectStreamTest, NestingDeeperThanTheBoundFails)
{
    // Builds depth class names in a row, with each object the next of the one before, and a null
    // tag to end the last. For depth 2 that is two names of 10 bytes and 2 zeros.
    auto chain = [](long depth) {
        Bytes bytes;
        const Bytes name = Text("CEnvirons");
        bytes.reserve(size_t(depth) * name.size() + 2);
        for (long level = 0; level < depth; ++level)
            bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.insert(bytes.end(), { 0x00, 0x00 });
        return bytes;
    };
    const Bytes atTheBound = chain(CStream::kMostNestedObjects);
    Input in(atTheBound);
    CEnvirons* read = nullptr;
    GetObject(*in, read);
    ASSERT_NE(read, nullptr);
    std::unique_ptr<CEnvirons> deeper(new CEnvirons);
    // Puts the chain behind one more object, which makes it one level too deep to write. From here
    // on deeper owns the chain, so read must not be deleted separately.
    deeper->Append(read);
    {
        Output out;
        PutObject(*out, read);
        // The same chain without the extra object is still within the bound and must give back the
        // bytes it was read from.
        EXPECT_EQ(out.Contents(), atTheBound);
    }
    Output out;
    EXPECT_EQ(FailureOf([&] { PutObject(*out, deeper.get()); }), StreamFailure(kStreamTooDeep));

    // The first depth pins the bound to the exact level; the second needs 5,000,002 bytes and
    // shows that the failure comes early enough for very deep data.
    for (long depth : { CStream::kMostNestedObjects + 1L, 500'000L }) {
        Input tooDeep(chain(depth));
        CEnvirons* none = nullptr;
        EXPECT_EQ(FailureOf([&] { GetObject(*tooDeep, none); }), StreamFailure(kStreamTooDeep)) << depth;
        EXPECT_EQ(none, nullptr);
    }
}

// A decoder written apart from the C++ readers, in Python, reads what we wrote.
TEST_F(ObjectStreamTest, AnIndependentDecoderReadsOurStream)
{
    // Skipping keeps the suite usable where no Python is installed.
    if (std::system("python3 -c 'import struct' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not available";
    CBetterString text("Zo\x8E");
    Handle data = NewHandle(2);
    std::memcpy(*data, "\x01\xFE", 2);
    Output out;
    *out << SInt16(-300) << SInt32(-70000) << 2.5 << false << Rect { -1, 2, 300, 4 };
    out.stream->PutStr255((ConstStr255Param) "\x05pstr!");
    out.stream->PutCString("c string");
    out.stream->PutHandle(data);
    PutObject(*out, &text);
    PutObject(*out, &text);
    PutObject(*out, static_cast<CBetterString*>(nullptr));
    Bytes bytes = out.Contents();
    // PutHandle copied the two bytes into the stream, so the handle can go before the stream is
    // decoded.
    DisposeHandle(data);

    std::string folder = quorvex_test::TestHome().MakeFolder("decoder");
    std::string streamPath = folder + "/sample.stream";
    std::string outputPath = folder + "/decoded.txt";
    // The temporary file object is destroyed at the end of this statement, which flushes and
    // closes the file before the decoder opens it.
    std::ofstream(streamPath, std::ios::binary).write((const char*)bytes.data(), std::streamsize(bytes.size()));
    // The encoding is set because the decoder prints e acute, and its default output encoding can
    // depend on the locale.
    std::string command = "PYTHONIOENCODING=utf-8 python3 '" + quorvex_test::TestDataPath("decode_stream.py") + "' '"
        + streamPath + "' > '" + outputPath + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream decoded(outputPath);
    std::string all((std::istreambuf_iterator<char>(decoded)), std::istreambuf_iterator<char>());
    // One line for each value in the order written. The Mac Roman byte 0x8E comes out as C3 A9 in
    // UTF-8, and the reference is printed with its number and the text it leads to.
    EXPECT_EQ(all,
        "short -300\nlong -70000\ndouble 2.5\nbool 0\nrect -1 2 300 4\npstr pstr!\ncstr c string\nhandle 01fe\n"
        "object CBetterString Zo\xc3\xa9\nref 1 Zo\xc3\xa9\nnull\n");
}

} // namespace
