// The stored haze-removal settings: the 146-byte big-endian record as Python's struct reads it, records Python
// writes read back, the magnification derived from an old record, and records that are short or of another size.

#include "HazeModuleFixture.h"
#include "HazeSettings.h"

#include "foundation/CHandleStream.h"
#include "foundation/CException.h"
#include "foundation/Preferences.h"
#include "foundation/StreamMakers.h"
#include "support/NumpyScript.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <sstream>

using haze_test::HazeModuleFixture;

namespace {

// The inner quotes belong to the Python source this is pasted into. With > there is no padding: 24
// + 4 + 4 + 24 + 4 + 24 + 2 + 8 + 52 = 146 bytes.
constexpr const char* kLayout = "'>3di4?3di3d2?d13i'";

std::vector<UInt8> BytesOf(const THazeSettings& settings)
{
    // The handle is the caller's to dispose of, so the bytes are copied out first, as many as the
    // handle really holds.
    Handle handle = settings.ToHandle();
    std::vector<UInt8> bytes(reinterpret_cast<UInt8*>(*handle), reinterpret_cast<UInt8*>(*handle) + GetHandleSize(handle));
    DisposeHandle(handle);
    return bytes;
}

// Stores bytes as the preference record.
void Store(const std::vector<UInt8>& bytes)
{
    // The bytes go in without passing through THazeSettings, so a test can store a record of any
    // length.
    Handle handle = nullptr;
    PtrToHand(bytes.data(), &handle, long(bytes.size()));
    UpdateOrAddPrefResource(THazeSettings::kRecordType, haze_test::kBase, handle, kUserPrefLevel);
}

// The values are pasted as Python arguments, and the packed record comes back as hex, two digits
// to a byte: 1.5 starts with "3ff8", read as 0x3F and 0xF8.
std::vector<UInt8> PythonRecord(const std::string& values)
{
    std::istringstream hex(quorvex_test::NumpyOutput(
        std::string("import struct\nprint(struct.pack(") + kLayout + ", " + values + ").hex())\n", {}));
    std::string text;
    hex >> text;
    std::vector<UInt8> bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(UInt8(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

class HazeSettingsTest : public HazeModuleFixture { };

// Writing and reading are each checked against Python, not against each other, since a mistake
// made alike in both would survive a plain round trip.
TEST_F(HazeSettingsTest, RecordIsWhatPythonsStructReads)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "python3 is not available";
    THazeSettings settings;
    settings.removal = 3.0;
    settings.gain = 2.5;
    settings.offset = -12.0;
    settings.neighbours = 3;
    settings.nearestOnly = false;
    settings.smoothing = true;
    settings.selectedLayers = true;
    settings.zSpacing = 2e-7;
    settings.cameraPixelSize = 6.45e-6;
    settings.binning = 2;
    settings.refractiveIndex = 1.33;
    settings.aperture = 1.2;
    settings.wavelength = 5.95e-7;
    settings.sameDocument = false;
    settings.autoGain = true;
    settings.magnification = 40.0;
    const std::vector<UInt8> bytes = BytesOf(settings);
    ASSERT_EQ(bytes.size(), 146u);
    const std::string fields = quorvex_test::NumpyOutput(
        std::string("import struct\nv = struct.unpack(") + kLayout + ", record.tobytes())\nprint(v)\n",
        { quorvex_test::ArrayOf("record", "uint8", bytes) });
    // The 0.0 after 2e-07 is the place of the former sample pixel size, and the thirteen zeros at
    // the end fill the record up to its length.
    EXPECT_EQ(fields,
        "(3.0, 2.5, -12.0, 3, False, True, False, True, 2e-07, 0.0, 6.45e-06, 2, 1.33, 1.2, 5.95e-07, False, True, "
        "40.0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)\n");

    // Python's bytes read back, through the stored record.
    Store(PythonRecord("1.5, 1.0, 7.0, 4, True, False, True, False, 5e-7, 0.0, 3.2e-6, 1, 1.515, 1.4, 5.2e-7, "
                       "True, False, 63.0, *([0] * 13)"));
    THazeSettings read;
    ASSERT_TRUE(read.LoadFromPrefs());
    EXPECT_EQ(read.offset, 7.0);
    EXPECT_EQ(read.neighbours, 4);
    EXPECT_TRUE(read.shadow);
    EXPECT_EQ(read.cameraPixelSize, 3.2e-6);
    EXPECT_EQ(read.magnification, 63.0);
}

// Magnification 0 in an old record: binning x camera pixel size / former sample pixel size, and the default kept
// when that is 0 too.
TEST_F(HazeSettingsTest, DerivedMagnificationAndBadRecords)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "python3 is not available";
    // 2 x 6.45e-6 / 1.29e-7 = 100.
    Store(PythonRecord("1.5, 1.0, 0.0, 1, True, False, False, False, 5e-7, 1.29e-7, 6.45e-6, 2, 1.515, 1.4, 5.2e-7, "
                       "True, False, 0.0, *([0] * 13)"));
    THazeSettings derived;
    ASSERT_TRUE(derived.LoadFromPrefs());
    EXPECT_NEAR(derived.magnification, 100.0, 1e-9);

    // With a sample pixel size of 0 there is nothing to divide by, so the 60 set before loading
    // must stay, and the load still succeeds.
    Store(PythonRecord("1.5, 1.0, 0.0, 1, True, False, False, False, 5e-7, 0.0, 6.45e-6, 2, 1.515, 1.4, 5.2e-7, "
                       "True, False, 0.0, *([0] * 13)"));
    THazeSettings kept;
    kept.magnification = 60.0;
    ASSERT_TRUE(kept.LoadFromPrefs());
    EXPECT_EQ(kept.magnification, 60.0);

    // Short, long and end-of-stream records change nothing.
    THazeSettings original;
    // Stored as 9 and read into settings holding 4, so a value taken from a refused record would
    // show.
    original.gain = 9.0;
    std::vector<UInt8> bytes = BytesOf(original);
    // Size 0 stands for no record at all. 94 bytes hold every field up to the magnification and
    // lack just the 13 closing integers, yet are refused too, as are one byte too few and one too
    // many.
    for (size_t size : { size_t(0), size_t(94), size_t(145), size_t(147) }) {
        std::vector<UInt8> other = bytes;
        other.resize(size, 0);
        if (size == 0)
            ClearPreferences();
        else
            Store(other);
        THazeSettings read;
        read.gain = 4.0;
        EXPECT_FALSE(read.LoadFromPrefs()) << size;
        EXPECT_EQ(read.gain, 4.0) << size;
    }
    std::unique_ptr<CHandleStream> shortStream;
    Handle handle = nullptr;
    // ReadFrom is called directly here, without LoadFromPrefs. Fifty bytes end inside the camera
    // pixel size (bytes 48 to 55), well after the gain (bytes 8 to 15), so the unchanged gain
    // shows that the fields are not set until the whole record has been read.
    PtrToHand(bytes.data(), &handle, 50);
    shortStream.reset(NewBetterInputHandleStream(handle));
    THazeSettings partial;
    partial.gain = 4.0;
    EXPECT_THROW(partial.ReadFrom(*shortStream), CException);
    EXPECT_EQ(partial.gain, 4.0);
    // The stream reads from the handle, so it goes first.
    shortStream.reset();
    DisposeHandle(handle);
}

} // namespace
