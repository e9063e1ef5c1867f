/*
 * Exercises the CoreFoundation object types through their C functions, from plain reference
 * counting up to containers that hold other objects. A created reference goes straight into an
 * Owned, which takes it over without retaining again, and is read back through get() or the typed
 * as<T>(). Retain counts serve as the probe for ownership: a container with the type callbacks
 * adds one to a value for as long as it holds it. Edits on immutable objects and edits outside the
 * valid range are expected to be ignored rather than to crash, so the tests keep using the same
 * object afterwards.
 */
#include "CFTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

using cf_test::Owned;

TEST(CFBase, RetainCountsAndNull)
{
    // The count is 1 right after wrapping, so the Owned holds the creation reference itself. The
    // extra CFRetain below therefore needs its own CFRelease.
    Owned string(CFStringCreateWithCString(kCFAllocatorDefault, "counted", kCFStringEncodingASCII));
    EXPECT_EQ(CFGetRetainCount(string.get()), 1);
    EXPECT_EQ(CFRetain(string.get()), string.get());
    EXPECT_EQ(CFGetRetainCount(string.get()), 2);
    CFRelease(string.get());
    EXPECT_EQ(CFGetRetainCount(string.get()), 1);
    // Null is tolerated here: retain hands it back, release ignores it, it equals no object, and
    // its type ID is 0.
    EXPECT_EQ(CFRetain(nullptr), nullptr);
    CFRelease(nullptr);
    EXPECT_FALSE(CFEqual(nullptr, string.get()));
    EXPECT_EQ(CFGetTypeID(nullptr), 0u);
}

TEST(CFBase, RetainCountIsThreadSafe)
{
    // Null bytes are accepted because the length is 0; a null pointer with a positive length is
    // refused, as the CFData test checks.
    Owned data(CFDataCreate(kCFAllocatorDefault, nullptr, 0));
    std::vector<std::thread> threads;
    // Four threads make 80000 balanced retain and release pairs on one object. With a plain
    // counter, lost updates would leave the count off by some amount or drop it to 0 while other
    // threads still use the object.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&data] {
            for (int i = 0; i < 20000; ++i) {
                CFRetain(data.get());
                CFRelease(data.get());
            }
        });
    }
    // The threads must be joined before the count is read, and also because their lambdas refer to
    // the local variable by reference.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(CFGetRetainCount(data.get()), 1);
}

TEST(CFNumber, KeepsTypeAndConvertsOnRequest)
{
    // 3.25 is exact in both float and double, so the float conversion loses nothing and can be
    // compared with ==, while its fraction makes an integer conversion lossy.
    double pi = 3.25;
    Owned real(CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &pi));
    EXPECT_EQ(CFNumberGetType(real.as<CFNumberRef>()), kCFNumberFloat64Type);
    EXPECT_EQ(CFNumberGetByteSize(real.as<CFNumberRef>()), 8);
    EXPECT_TRUE(CFNumberIsFloatType(real.as<CFNumberRef>()));
    SInt32 truncated = 0;
    // A lossy conversion returns false but still stores the truncated value, here 3. Callers must
    // look at the result, not at whether the output changed.
    EXPECT_FALSE(CFNumberGetValue(real.as<CFNumberRef>(), kCFNumberSInt32Type, &truncated)); // lossy
    EXPECT_EQ(truncated, 3);
    float single = 0;
    EXPECT_TRUE(CFNumberGetValue(real.as<CFNumberRef>(), kCFNumberFloat32Type, &single));
    EXPECT_EQ(single, 3.25f);

    // 2 to the power 40 is far too big for 16 bits but below 2 to the power 53, so a double holds
    // it exactly and the last check can demand equality.
    SInt64 big = SInt64(1) << 40;
    Owned integer(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &big));
    SInt16 small = 0;
    EXPECT_FALSE(CFNumberGetValue(integer.as<CFNumberRef>(), kCFNumberSInt16Type, &small));
    SInt64 back = 0;
    EXPECT_TRUE(CFNumberGetValue(integer.as<CFNumberRef>(), kCFNumberSInt64Type, &back));
    EXPECT_EQ(back, big);
    double asDouble = 0;
    EXPECT_TRUE(CFNumberGetValue(integer.as<CFNumberRef>(), kCFNumberFloat64Type, &asDouble));
    EXPECT_EQ(asDouble, double(big));

    // Widening must extend the sign: the byte of -5 is 0xFB, which would read as 251 if it were
    // treated as unsigned.
    SInt8 negative = -5;
    Owned byte(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt8Type, &negative));
    SInt32 widened = 0;
    EXPECT_TRUE(CFNumberGetValue(byte.as<CFNumberRef>(), kCFNumberSInt32Type, &widened));
    EXPECT_EQ(widened, -5);

    // NaN has no integer counterpart, so the conversion must report failure.
    double nan = std::numeric_limits<double>::quiet_NaN();
    Owned notANumber(CFNumberCreate(kCFAllocatorDefault, kCFNumberDoubleType, &nan));
    EXPECT_FALSE(CFNumberGetValue(notANumber.as<CFNumberRef>(), kCFNumberSInt64Type, &back));
    // An unknown type or a missing value pointer yields null, so there is no object to release.
    EXPECT_EQ(CFNumberCreate(kCFAllocatorDefault, 99, &pi), nullptr);
    EXPECT_EQ(CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, nullptr), nullptr);
}

TEST(CFNumber, CopyThroughByteSizeGivesEqualNumber)
{
    double value = 2.5;
    Owned original(CFNumberCreate(kCFAllocatorDefault, kCFNumberDoubleType, &value));
    // The buffer size and the type both come from the number itself. The same type has to be used
    // for reading and for creating, or the bytes would be interpreted differently; here both mean
    // an 8-byte double.
    std::vector<UInt8> buffer(size_t(CFNumberGetByteSize(original.as<CFNumberRef>())));
    CFNumberType type = CFNumberGetType(original.as<CFNumberRef>());
    ASSERT_TRUE(CFNumberGetValue(original.as<CFNumberRef>(), type, buffer.data()));
    Owned copy(CFNumberCreate(kCFAllocatorDefault, type, buffer.data()));
    // Two separate objects that still compare equal show that CFEqual looks at the value and not
    // at the address.
    EXPECT_NE(copy.get(), original.get());
    EXPECT_TRUE(CFEqual(copy.get(), original.get()));

    // An integer 3 and a real 3.0 are equal across types, so their hashes must match too;
    // otherwise a hashed lookup with one would miss an entry stored under the other.
    int three = 3;
    double threeReal = 3.0;
    Owned a(CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &three));
    Owned b(CFNumberCreate(kCFAllocatorDefault, kCFNumberDoubleType, &threeReal));
    EXPECT_TRUE(CFEqual(a.get(), b.get()));
    EXPECT_EQ(CFHash(a.get()), CFHash(b.get()));
    EXPECT_EQ(CFNumberCompare(a.as<CFNumberRef>(), original.as<CFNumberRef>(), nullptr), kCFCompareGreaterThan);
}

TEST(CFBoolean, ConstantsAreImmortal)
{
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
    // The count is read first and compared later, so the test assumes no particular number for a
    // constant. The release has no matching retain on purpose.
    CFIndex count = CFGetRetainCount(kCFBooleanTrue);
    CFRelease(kCFBooleanTrue);
    EXPECT_EQ(CFGetRetainCount(kCFBooleanTrue), count);
    EXPECT_EQ(CFGetTypeID(kCFBooleanFalse), CFBooleanGetTypeID());
    EXPECT_FALSE(CFEqual(kCFBooleanTrue, kCFBooleanFalse));
}

TEST(CFData, MutableEditsAndImmutableRefusal)
{
    const UInt8 bytes[] = { 1, 2, 3, 4, 5 };
    // Capacity 0 sets no limit, so the data can grow as needed.
    Owned data(CFDataCreateMutable(kCFAllocatorDefault, 0));
    auto d = data.as<CFMutableDataRef>();
    CFDataAppendBytes(d, bytes, 5);
    // The range covers the bytes 2 and 3, and one byte takes their place, so the length falls from
    // 5 to 4.
    CFDataReplaceBytes(d, CFRangeMake(1, 2), bytes, 1); // 1 1 4 5
    CFDataDeleteBytes(d, CFRangeMake(3, 1)); // 1 1 4
    CFDataIncreaseLength(d, 2); // 1 1 4 0 0
    // The source lies in the buffer that is about to grow. If growing moves the storage, the
    // append must not read through the old pointer.
    CFDataAppendBytes(d, CFDataGetBytePtr(d), 2); // from itself
    std::vector<UInt8> expected = { 1, 1, 4, 0, 0, 1, 1 };
    // This has to stop the test on a mismatch, since the next line reads expected.size() bytes
    // from the data.
    ASSERT_EQ(CFDataGetLength(d), CFIndex(expected.size()));
    EXPECT_EQ(std::vector<UInt8>(CFDataGetBytePtr(d), CFDataGetBytePtr(d) + expected.size()), expected);
    // The range starts inside the 7 bytes but would end at 11.
    CFDataReplaceBytes(d, CFRangeMake(6, 5), bytes, 1); // outside: nothing changes
    CFDataSetLength(d, 2);
    EXPECT_EQ(CFDataGetLength(d), 2);

    Owned fixed(CFDataCreate(kCFAllocatorDefault, bytes, 5));
    // The cast changes only the static type; the object still knows that it is immutable, so the
    // append is ignored and no writable pointer is given out.
    CFDataAppendBytes(fixed.as<CFMutableDataRef>(), bytes, 5);
    EXPECT_EQ(CFDataGetMutableBytePtr(fixed.as<CFMutableDataRef>()), nullptr);
    EXPECT_EQ(CFDataGetLength(fixed.as<CFDataRef>()), 5);
    Owned copy(CFDataCreateCopy(kCFAllocatorDefault, fixed.as<CFDataRef>()));
    EXPECT_TRUE(CFEqual(copy.get(), fixed.get()));
    EXPECT_EQ(CFDataCreate(kCFAllocatorDefault, nullptr, 3), nullptr);
    EXPECT_EQ(CFDataCreate(kCFAllocatorDefault, bytes, -1), nullptr);
}

TEST(CFArray, RetainsItsValuesWithTypeCallBacks)
{
    Owned string(CFStringCreateWithCString(kCFAllocatorDefault, "held", kCFStringEncodingASCII));
    {
        // The inner scope releases the array and its copy before the final count, which must be
        // back to 1.
        Owned array(CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks));
        auto a = array.as<CFMutableArrayRef>();
        CFArrayAppendValue(a, string.get());
        CFArrayAppendValue(a, CFSTR("second"));
        CFArrayInsertValueAtIndex(a, 0, CFSTR("first"));
        // One reference belongs to the Owned and one to the array. The insertion at index 0 has
        // moved the string to index 1.
        EXPECT_EQ(CFGetRetainCount(string.get()), 2);
        EXPECT_EQ(CFArrayGetCount(a), 3);
        EXPECT_EQ(CFArrayGetValueAtIndex(a, 1), string.get());
        EXPECT_EQ(CFArrayGetValueAtIndex(a, 3), nullptr);
        EXPECT_EQ(CFArrayGetFirstIndexOfValue(a, CFRangeMake(0, 3), CFSTR("second")), 2);
        // Overwriting an element releases the old value, which takes the string back to 1.
        CFArraySetValueAtIndex(a, 1, CFSTR("replaced"));
        EXPECT_EQ(CFGetRetainCount(string.get()), 1);
        CFArraySetValueAtIndex(a, 0, string.get());
        Owned copy(CFArrayCreateCopy(kCFAllocatorDefault, a));
        EXPECT_TRUE(CFEqual(copy.get(), a));
        // The copy retains the elements itself, giving three holders: the Owned, the array and the
        // copy.
        EXPECT_EQ(CFGetRetainCount(string.get()), 3);
        CFArrayRemoveValueAtIndex(a, 0);
        CFArrayRemoveValueAtIndex(a, 7); // outside: nothing happens
        EXPECT_EQ(CFArrayGetCount(a), 2);
        CFArrayAppendValue(copy.as<CFMutableArrayRef>(), CFSTR("x")); // immutable
        EXPECT_EQ(CFArrayGetCount(copy.as<CFArrayRef>()), 3);
    }
    EXPECT_EQ(CFGetRetainCount(string.get()), 1);

    // Without callbacks the array keeps raw pointers.
    static int a = 1, b = 2;
    // These are addresses of plain integers, which the type callbacks would try to retain as
    // objects.
    const void* values[] = { &a, &b };
    Owned raw(CFArrayCreate(kCFAllocatorDefault, values, 2, nullptr));
    EXPECT_EQ(CFArrayGetValueAtIndex(raw.as<CFArrayRef>(), 1), &b);
}

TEST(CFDictionary, ValuesByKeyWithTypeCallBacks)
{
    Owned dict(CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    auto d = dict.as<CFMutableDictionaryRef>();
    SInt32 vendor = 0x1234;
    Owned number(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &vendor));
    Owned key(CFStringCreateWithCString(kCFAllocatorDefault, "idVendor", kCFStringEncodingASCII));
    // The key is retained as well as the value, so the dictionary holds this very key object.
    CFDictionarySetValue(d, key.get(), number.get());
    EXPECT_EQ(CFGetRetainCount(number.get()), 2);
    EXPECT_EQ(CFGetRetainCount(key.get()), 2);
    // A different object with equal text finds the value.
    EXPECT_EQ(CFDictionaryGetValue(d, CFSTR("idVendor")), number.get());
    // Add acts only on a missing key, replace only on a present one, and set on both. With
    // "idVendor" kept and "absent" not created, the count ends at 2.
    CFDictionaryAddValue(d, CFSTR("idVendor"), CFSTR("ignored")); // already present
    CFDictionaryReplaceValue(d, CFSTR("absent"), CFSTR("ignored"));
    CFDictionarySetValue(d, CFSTR("idProduct"), CFSTR("raw"));
    EXPECT_EQ(CFDictionaryGetCount(d), 2);
    const void* value = nullptr;
    EXPECT_FALSE(CFDictionaryGetValueIfPresent(d, CFSTR("absent"), &value));
    EXPECT_TRUE(CFDictionaryGetValueIfPresent(d, CFSTR("idProduct"), &value));
    EXPECT_TRUE(CFEqual(value, CFSTR("raw")));

    // Both arrays need room for every entry, here 2. Keys and values match by index, and looking
    // each key up again avoids relying on their order.
    const void* keys[2];
    const void* values[2];
    CFDictionaryGetKeysAndValues(d, keys, values);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(CFDictionaryGetValue(d, keys[i]), values[i]);

    Owned copy(CFDictionaryCreateCopy(kCFAllocatorDefault, d));
    EXPECT_TRUE(CFEqual(copy.get(), d));
    CFDictionaryRemoveValue(d, CFSTR("idVendor"));
    EXPECT_FALSE(CFEqual(copy.get(), d));
    // Removal dropped one of three references; the Owned and the copy remain.
    EXPECT_EQ(CFGetRetainCount(number.get()), 2); // the copy still holds it
    CFDictionarySetValue(copy.as<CFMutableDictionaryRef>(), CFSTR("new"), CFSTR("x")); // immutable
    EXPECT_EQ(CFDictionaryGetCount(copy.as<CFDictionaryRef>()), 2);
    CFDictionaryRemoveAllValues(d);
    EXPECT_EQ(CFDictionaryGetCount(d), 0);
}

TEST(CFDate, HoldsAbsoluteTime)
{
    // Absolute time counts seconds from the start of 2001, and the half second must survive.
    Owned date(CFDateCreate(kCFAllocatorDefault, 12.5));
    EXPECT_EQ(CFDateGetAbsoluteTime(date.as<CFDateRef>()), 12.5);
    Owned now(CFDateCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent()));
    EXPECT_EQ(CFDateCompare(date.as<CFDateRef>(), now.as<CFDateRef>(), nullptr), kCFCompareLessThan);
    EXPECT_GT(CFAbsoluteTimeGetCurrent(), 7e8); // after 2023
}

} // namespace
