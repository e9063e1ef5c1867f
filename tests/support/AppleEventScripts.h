/*
 * Builds descriptors and object specifiers, sends them in events to the running process and reads
 * the replies. A specifier can serve as the container of the next, so a nested reference is built
 * from the outermost object inwards. GetData and SetData put such a specifier in the direct
 * parameter and go through SendToSelf, whose Answer owns the reply. Each Desc owns its data and
 * can be moved but not copied.
 */
#pragma once

// What the scripting tests build Apple events from, as a script editor would: descriptors that dispose of
// themselves, object specifiers, and events sent to this process with the answer that came back.

#include "toolbox/appleevents/AEObjects.h"
#include "toolbox/appleevents/AERegistry.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "views/CApplication.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quorvex_test {

// A descriptor that disposes of itself.
struct Desc {
    Desc() = default;
    Desc(const Desc&) = delete;
    Desc& operator=(const Desc&) = delete;
    // The source is reset to a null descriptor once its data is taken over; otherwise both
    // destructors would dispose of the same data.
    Desc(Desc&& other) noexcept
        : desc(other.desc)
    {
        AEInitializeDesc(&other.desc);
    }
    ~Desc() { AEDisposeDesc(&desc); }
    AEDesc desc = { typeNull, nullptr };
};

inline Desc MakeDesc(DescType type, const void* data, size_t size)
{
    Desc d;
    EXPECT_EQ(AECreateDesc(type, data, Size(size), &d.desc), noErr);
    return d;
}

inline Desc Code(DescType type, FourCharCode code)
{
    return MakeDesc(type, &code, sizeof code);
}

inline Desc Long(SInt32 value)
{
    return MakeDesc(typeSInt32, &value, sizeof value);
}

inline Desc Text(const std::string& text)
{
    return MakeDesc(typeChar, text.data(), text.size());
}

// The false argument keeps the inputs from being disposed of by the call: container stays usable
// for further specifiers, and key goes with this function's parameter.
inline Desc Specifier(DescType desiredClass, const Desc& container, DescType form, Desc key)
{
    Desc d;
    // A shallow copy, since the call wants a non-const pointer; it shares the container's data and
    // must not be disposed of.
    AEDesc from = container.desc;
    EXPECT_EQ(CreateObjSpecifier(desiredClass, &from, form, &key.desc, false, &d.desc), noErr);
    return d;
}

// The application: the null container.
inline const Desc kApplication;

// Calls nest: PropertyOf(a, PropertyOf(b)) names property a of the application's property b.
inline Desc PropertyOf(DescType property, const Desc& container = kApplication)
{
    return Specifier(cProperty, container, formPropertyID, Code(typeType, property));
}

inline std::string TextOf(const AEDesc& desc)
{
    std::string text(size_t(AEGetDescDataSize(&desc)), '\0');
    AEGetDescData(&desc, text.data(), Size(text.size()));
    return text;
}

// Checks the size but not the type: data that is not four bytes long is reported as a test
// failure.
inline SInt32 LongOf(const AEDesc& desc)
{
    SInt32 value = 0;
    EXPECT_EQ(AEGetDescDataSize(&desc), Size(sizeof value));
    AEGetDescData(&desc, &value, sizeof value);
    return value;
}

// What came back from one event.
struct Answer {
    OSErr err = noErr;
    Desc reply;

    // The reply's direct parameter.
    Desc Result() const
    {
        Desc result;
        EXPECT_EQ(AEGetParamDesc(&reply.desc, keyDirectObject, typeWildCard, &result.desc), noErr);
        return result;
    }
    bool Has(AEKeyword key) const { return AESizeOfParam(&reply.desc, key, nullptr, nullptr) == noErr; }
    // The call's result is ignored, so a reply that carries no error number reads as 0.
    SInt32 ErrorNumber() const
    {
        SInt32 number = 0;
        AEGetParamPtr(&reply.desc, keyErrorNumber, typeSInt32, nullptr, &number, sizeof number, nullptr);
        return number;
    }
    std::string ErrorString() const
    {
        Desc text;
        AEGetParamDesc(&reply.desc, keyErrorString, typeChar, &text.desc);
        return text.desc.descriptorType == typeNull ? "" : TextOf(text.desc);
    }
};

// Sends an event to this process and waits for the answer. add puts the parameters in.
inline Answer SendToSelf(AEEventClass eventClass, AEEventID eventID, const std::function<void(AppleEvent*)>& add)
{
    Desc address;
    CApplication::MakeSelfAddress(&address.desc);
    Desc event;
    EXPECT_EQ(
        AECreateAppleEvent(eventClass, eventID, &address.desc, kAutoGenerateReturnID, kAnyTransactionID, &event.desc),
        noErr);
    if (add)
        add(&event.desc);
    Answer answer;
    // err is what AESend itself returned; an error number carried in the reply is read through
    // ErrorNumber.
    answer.err
        = AESend(&event.desc, &answer.reply.desc, kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
    return answer;
}

inline Answer GetData(const Desc& object)
{
    // ASSERT_EQ may only stand in a function returning void, which the lambda is and GetData is
    // not.
    return SendToSelf(kAECoreSuite, kAEGetData,
        [&](AppleEvent* event) { ASSERT_EQ(AEPutParamDesc(event, keyDirectObject, &object.desc), noErr); });
}

inline Answer SetData(const Desc& object, const Desc& data)
{
    return SendToSelf(kAECoreSuite, kAESetData, [&](AppleEvent* event) {
        ASSERT_EQ(AEPutParamDesc(event, keyDirectObject, &object.desc), noErr);
        ASSERT_EQ(AEPutParamDesc(event, keyAEData, &data.desc), noErr);
    });
}

} // namespace quorvex_test
