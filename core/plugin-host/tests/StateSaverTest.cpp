/*
 * Tests how MStateSaver collects named states, writes them to a handle, reads them back, restores,
 * describes and removes them. NumberStrategy makes a NumberState, which takes its number from a
 * shared counter when saved and adds "name=number" to the list in Restored() when restored, so
 * order and values can be checked after a round trip. Several tests edit the saved bytes by hand
 * and expect a damaged record to leave the saver invalid, holding just the states read before the
 * damage. The last test covers MStateSaverManager, which can be found through a static pointer
 * during its lifetime.
 */
#include "foundation/CHandleStream.h"
#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "foundation/StreamMakers.h"
#include "plugin-host/MState.h"
#include "plugin-host/MStateSaver.h"
#include "plugin-host/MStateSaverManager.h"
#include "plugin-host/MStateStrategy.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using quorvex_test::FailureOf;

// One list serves all the states, because restored copies are made by the stream and a test has no
// other hold on them. SetUp empties it for each test.
std::vector<std::string>& Restored()
{
    static std::vector<std::string> restored;
    return restored;
}

// A state holding a number, described as the name and the number ("filter 2").
class NumberState : public MState {
public:
    void SaveState(CBenchMainDocument*) override { value = nextValue; }
    void RestoreState(bool, CBenchMainDocument*) override
    {
        Restored().push_back(std::string(GetName().View()) + "=" + std::to_string(value));
    }
    // A state without a name gives an empty description, which lets a test put a silent state
    // between two that speak.
    CBetterString GetStateDescription() const override
    {
        if (GetName().length() == 0)
            return CBetterString();
        CBetterString text = GetName();
        text += " ";
        text += long(value);
        return text;
    }
    // The base class part goes first and the number last; GetFrom must read in the same order. As
    // the number ends the state's bytes, cutting the end of a record damages the last state's
    // number.
    void PutTo(CStream& stream) override
    {
        MState::PutTo(stream);
        stream << value;
    }
    void GetFrom(CStream& stream) override
    {
        MState::GetFrom(stream);
        stream >> value;
    }

    SInt32 value = 0;
    static inline SInt32 nextValue = 0;
};

// Gives the class its info object, gClassInfoNumberState. Reading a state back depends on it, as
// the test that unregisters it shows.
TCL_DECLARE_CLASS_INFO(NumberState)
TCL_DEFINE_CLASS_INFO(NumberState)

class NumberStrategy : public MStateStrategy {
public:
    explicit NumberStrategy(const char* name, bool makes = true)
        : name(name)
        , makes(makes)
    {
    }
    // With makes set to false no state comes back, which AddState must answer with an assertion
    // failure.
    MState* MakeState() override
    {
        if (!makes)
            return nullptr;
        auto* state = new NumberState;
        state->SetName(CBetterString(name));
        return state;
    }
    const char* name;
    bool makes;
};

class StateSaverTest : public testing::Test {
protected:
    void SetUp() override
    {
        _TCLForceReferenceNumberState();
        _TCLForceReferenceMStateSaver();
        Restored().clear();
    }

    // A saver with a state of each name, valued 1, 2, 3 ...
    static std::unique_ptr<MStateSaver> SaverOf(std::vector<const char*> names)
    {
        auto saver = std::make_unique<MStateSaver>(CBetterString("Green"), char(1));
        for (const char* name : names) {
            // The strategy lives for one pass of the loop only, so the saver can use it during
            // AddState but must not keep it.
            NumberStrategy strategy(name);
            // The counter is static and is not reset between savers or tests, so the numbers start
            // at 1 only if it stood at 0. Tests either work out what to expect from nextValue or
            // set it first.
            ++NumberState::nextValue;
            saver->AddState(strategy, nullptr);
        }
        return saver;
    }
};

TEST_F(StateSaverTest, AnEmptySaverIsItsNameAndTwentyThreeBytesAsPythonReadsThem)
{
    MStateSaver saver(CBetterString("Dapi"), char(1));
    Handle handle = saver.SaveToHandle();
    // The 4 letters of the name are followed by a zero byte, two single bytes, four 4-byte
    // integers and a 4-byte count: 1 + 2 + 16 + 4 = 23.
    ASSERT_EQ(GetHandleSize(handle), 4 + 23);
    const std::string path = quorvex_test::TestHome().MakeFolder("empty-saver") + "/saver.bin";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Python opens it.
    std::ofstream(path, std::ios::binary).write(*handle, GetHandleSize(handle));
    DisposeHandle(handle);
    if (!quorvex_test::HaveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    // The > asks for big-endian fields without padding, and unpack accepts the data only if it is
    // exactly 5 + 2 + 16 + 4 = 27 bytes long.
    const std::string fields = quorvex_test::CommandOutput(
        "python3 -c \"import struct; print(struct.unpack('>5sBB4iI', open('" + path + "', 'rb').read()))\"");
    EXPECT_EQ(fields, "(b'Dapi\\x00', 1, 0, 0, 0, 0, 0, 0)\n");
}

TEST_F(StateSaverTest, StatesTravelThroughAHandleAndAreRestoredInOrder)
{
    std::unique_ptr<MStateSaver> saver = SaverOf({ "filter", "shutter", "exposure" });
    std::unique_ptr<MStateSaver> copy(saver->Clone());
    EXPECT_EQ(copy->GetName(), "Green");
    EXPECT_EQ(copy->GetFlag(), 1);
    ASSERT_EQ(copy->CountStates(), 3);
    EXPECT_TRUE(copy->IsValid());
    copy->RestoreStates(true, nullptr);
    // SaverOf raised the counter once per state, so it now equals the third value: if it stands at
    // 3, the first state holds 1.
    const long first = NumberState::nextValue - 2;
    EXPECT_EQ(Restored(),
        (std::vector<std::string> { "filter=" + std::to_string(first), "shutter=" + std::to_string(first + 1),
            "exposure=" + std::to_string(first + 2) }));
}

TEST_F(StateSaverTest, AShortStreamKeepsWhatItReadAndMakesTheSaverInvalid)
{
    std::unique_ptr<MStateSaver> saver = SaverOf({ "a", "b", "c" });
    Handle handle = saver->SaveToHandle();
    // Cut inside the third state.
    SetHandleSize(handle, GetHandleSize(handle) - 3);
    MStateSaver read;
    // Reading does not raise the failure to its caller; the damage shows only in IsValid, so
    // callers have to ask.
    read.RestoreFromHandle(handle);
    DisposeHandle(handle);
    EXPECT_FALSE(read.IsValid());
    EXPECT_EQ(read.CountStates(), 2);
    NumberStrategy strategy("d");
    EXPECT_EQ(FailureOf([&] { read.AddState(strategy, nullptr); }), kSilentFailure);
    EXPECT_EQ(FailureOf([&] { read.RemoveState(CBetterString("a")); }), kSilentFailure);
    EXPECT_EQ(FailureOf([&] { read.RestoreStates(false, nullptr); }), kSilentFailure);
    // SaveToHandle fails before it returns a handle, so DisposeHandle is not reached.
    EXPECT_EQ(FailureOf([&] { DisposeHandle(read.SaveToHandle()); }), kSilentFailure);
    EXPECT_TRUE(read.HasState(CBetterString("b"))) << "asking still works";
    // RestoreStates must refuse before it touches a state: even the two good ones were not
    // restored.
    EXPECT_TRUE(Restored().empty());
}

TEST_F(StateSaverTest, AnUnknownStateClassEndsTheReadQuietly)
{
    std::unique_ptr<MStateSaver> saver = SaverOf({ "a", "b" });
    Handle handle = saver->SaveToHandle();
    // The class is unregistered after the save, so the bytes are sound and it is only the reading
    // that cannot make the object.
    gClassInfoNumberState.Unregister();
    MStateSaver read;
    read.RestoreFromHandle(handle);
    DisposeHandle(handle);
    _TCLForceReferenceNumberState();
    EXPECT_FALSE(read.IsValid());
    EXPECT_EQ(read.CountStates(), 0);
}

// A record of states a and b whose count says one more, followed by that third object's bytes.
std::string RecordWithThirdObject(MStateSaver& saver, const std::string& third)
{
    Handle handle = saver.SaveToHandle();
    std::string bytes(*handle, size_t(GetHandleSize(handle)));
    DisposeHandle(handle);
    // The count follows the name, its zero byte, two single bytes and four integers. For "Green"
    // that is 5 + 1 + 2 + 16 = 24, so the count fills bytes 24 to 27.
    const size_t count = saver.GetName().length() + 1 + 2 + 16;
    // The count is big-endian, so its lowest byte is the fourth one: 2 becomes 3 at byte 27. There
    // is no carry, which is enough for counts below 255.
    bytes[count + 3] = char(bytes[count + 3] + 1);
    return bytes + third;
}

// Copies the bytes into a new handle that the caller must dispose of.
Handle HandleOf(const std::string& bytes)
{
    Handle handle = NewHandle(Size(bytes.size()));
    std::memcpy(*handle, bytes.data(), bytes.size());
    return handle;
}

TEST_F(StateSaverTest, AStateListedTwiceOrOutsideTheRecordIsDamageThatKeepsTheStatesBefore)
{
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once. The byte added in each case picks the object referred to: 1 and 2 are the states
    // already read, while 0x63, or 99, was never stored.
    const std::string kReference("\x00\xFF\x00\x00\x00", 5);
    const struct {
        const char* what;
        std::string third;
    } cases[] = {
        { "the first state again", kReference + '\x01' },
        { "the second state again", kReference + '\x02' },
        { "an object the record never held", kReference + '\x63' },
        { "no object", std::string(2, '\0') },
        // The older form of a class name, one byte long and that byte zero: a back-reference behind a name.
        { "the first state again behind an empty name", std::string("\x01\x00\xFF\x00\x00\x00\x01", 7) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<MStateSaver> saver = SaverOf({ "a", "b" });
        Handle handle = HandleOf(RecordWithThirdObject(*saver, c.third));
        auto read = std::make_unique<MStateSaver>();
        read->RestoreFromHandle(handle);
        DisposeHandle(handle);
        EXPECT_FALSE(read->IsValid());
        ASSERT_EQ(read->CountStates(), 2);
        EXPECT_EQ(read->GetState(1)->GetName(), "a");
        EXPECT_EQ(read->GetState(2)->GetName(), "b");
        read.reset(); // each state deleted once: a state owned twice fails here under the address sanitizer
    }
}

TEST_F(StateSaverTest, AStateThatIsTheSaverAroundItIsDamage)
{
    // The saver stored as an object of a larger stream, its one state a back-reference to the saver itself.
    MStateSaver empty(CBetterString("Self"), char(0));
    Handle record = empty.SaveToHandle();
    // The 12 counts the 11 letters of the class name and its terminating zero, which puts the name
    // in front of the record as for any stored object.
    std::string bytes = std::string("MStateSaver", 12) + std::string(*record, size_t(GetHandleSize(record)));
    DisposeHandle(record);
    // An empty saver's record ends with its count, so this changes the count from 0 to 1 and
    // promises one state.
    bytes[bytes.size() - 1] = 1;
    // Here the saver is itself an object of the stream and was met first, so reference 1 means the
    // saver and not a state. Accepting it would make the saver own itself.
    Handle handle = HandleOf(bytes + std::string("\x00\xFF\x00\x00\x00\x01", 6));
    std::unique_ptr<CHandleStream> stream(NewBetterInputHandleStream(handle));
    MStateSaver* read = nullptr;
    GetObject(*stream, read);
    // The stream reads from the handle, so it goes first.
    stream.reset();
    DisposeHandle(handle);
    // The damage spoils the saver's contents but not the read as a whole: an object still comes
    // back, and the test has to delete it.
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->IsValid());
    EXPECT_EQ(read->CountStates(), 0);
    delete read;
}

TEST_F(StateSaverTest, DescriptionsJoinTheirPhrasesIntoOneSentence)
{
    EXPECT_EQ(SaverOf({})->GetDescription(), "");
    std::unique_ptr<MStateSaver> one = SaverOf({ "filter" });
    EXPECT_EQ(one->GetDescription(), ("Filter " + std::to_string(NumberState::nextValue) + ".").c_str());
    NumberState::nextValue = 1;
    std::unique_ptr<MStateSaver> three = SaverOf({ "Filter", "shutter", "Exposure" });
    // The counter stood at 1, so the values are 2, 3 and 4. Only the first phrase keeps a capital:
    // "Exposure" is lowered in mid-sentence, and "and" stands before the last phrase.
    EXPECT_EQ(three->GetDescription(), "Filter 2, shutter 3 and exposure 4.");
    // An undescribed state still counts its place.
    NumberState::nextValue = 0;
    std::unique_ptr<MStateSaver> gap = SaverOf({ "filter", "", "lamp" });
    // The nameless state takes the value 2 and adds no phrase, so the text goes from 1 to 3 with a
    // comma and no "and".
    EXPECT_EQ(gap->GetDescription(), "Filter 1, lamp 3.");
}

TEST_F(StateSaverTest, RemovingTakesEveryStateOfTheNameAndNothingElse)
{
    std::unique_ptr<MStateSaver> saver = SaverOf({ "a", "b", "a" });
    // A name that no state has is not an error and changes nothing.
    saver->RemoveState(CBetterString("none"));
    EXPECT_EQ(saver->CountStates(), 3);
    saver->RemoveState(CBetterString("A"));
    EXPECT_EQ(saver->CountStates(), 3) << "names compare case-sensitively";
    saver->RemoveState(CBetterString("a"));
    ASSERT_EQ(saver->CountStates(), 1);
    // Both states named "a" are gone, one from each side, and "b" has moved from place 2 to place
    // 1.
    EXPECT_EQ(saver->GetState(1)->GetName(), "b");
    NumberStrategy broken("x", false);
    EXPECT_EQ(FailureOf([&] { saver->AddState(broken, nullptr); }), kAssertionFailure);
}

TEST_F(StateSaverTest, TheManagerOwnsItsStrategiesAndIsFoundWhileItLives)
{
    EXPECT_EQ(MStateSaverManager::sStateSaver, nullptr);
    {
        MStateSaverManager manager;
        EXPECT_EQ(MStateSaverManager::sStateSaver, &manager);
        // The manager takes over the strategies made here, so the test does not delete them.
        manager.RegisterStrategy(new NumberStrategy("a"));
        manager.RegisterStrategy(new NumberStrategy("b"));
        EXPECT_EQ(manager.GetNumItems(), 2);
    }
    // The manager's destructor has to clear the pointer, or it would still lead to an object that
    // is gone.
    EXPECT_EQ(MStateSaverManager::sStateSaver, nullptr);
}

} // namespace
