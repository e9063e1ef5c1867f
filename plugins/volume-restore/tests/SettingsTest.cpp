/*
 * Checks that deconvolution settings survive being stored as a fixed big-endian record, that bad
 * records and bad optics are refused, and that the optics reach the point-spread function. The
 * helpers turn settings into bytes and back through handle streams, and into hex so that a Python
 * script can read or write the same record independently. Comparisons of whole settings go through
 * the record as well, so they cover just the fields that are written. One set of valid sample
 * values serves as the starting point, and the failing cases each change one thing in it or in its
 * record.
 */
#include "XCalculatePSF.h"
#include "XDeconvolutionSettings.h"
#include "foundation/CHandleStream.h"
#include "foundation/StreamMakers.h"
#include "support/ExternalTools.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace {

std::string RecordOf(const XDeconvolutionSettings& settings)
{
    std::unique_ptr<CHandleStream> out(NewBetterOutputHandleStream(nullptr));
    settings.PutTo(*out);
    // The stream's position after writing is the record's length. The bytes are copied out here
    // because the handle must not be used after DisposeAll.
    std::string bytes(*out->GetStreamHandle(), size_t(out->Position()));
    out->DisposeAll();
    // Gives up the pointer after DisposeAll, so that the unique_ptr does not delete the stream a
    // second time.
    out.release();
    return bytes;
}

Boolean ReadRecord(XDeconvolutionSettings& settings, const std::string& bytes)
{
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    std::unique_ptr<CHandleStream> in(NewBetterInputHandleStream(h));
    // Disposes of the stream when the function is left, after GetFrom has produced the result and
    // also if it throws. The unique_ptr hands over its pointer so that there is one owner.
    struct Dispose {
        CHandleStream* stream;
        ~Dispose() { stream->DisposeAll(); }
    } dispose { in.release() };
    return settings.GetFrom(*dispose.stream);
}

std::string Hex(const std::string& bytes)
{
    std::string hex;
    char two[3];
    // The unsigned type matters: a negative char would be widened with its sign and print as
    // ffffff.. instead of two digits.
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    return hex;
}

std::string Unhex(const std::string& hex)
{
    std::string bytes;
    // The bound skips an odd last character. Python's output is 224 digits and a newline, so the
    // loop stops before the newline and yields 112 bytes.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

XDeconvolutionSettings Sample()
{
    XDeconvolutionSettings s;
    s.zStep = 2.5e-7;
    s.pixelSize = 6.7e-6;
    s.binning = 2;
    s.magnification = 100;
    s.immersionIndex = 1.33;
    s.numericalAperture = 1.2;
    s.wavelength = 5.95e-7;
    s.maxIterations = 25;
    return s;
}

void ExpectSame(const XDeconvolutionSettings& a, const XDeconvolutionSettings& b)
{
    EXPECT_EQ(RecordOf(a), RecordOf(b));
}

} // namespace

TEST(DeconvolutionSettings, PythonReadsTheRecordAndWritesOneWeReadBack)
{
    const std::string record = RecordOf(Sample());
    ASSERT_EQ(record.size(), size_t(XDeconvolutionSettings::kRecordSize));
    if (!quorvex_test::HaveTool("python3"))
        GTEST_SKIP() << "python3 is not available";
    // The format has no padding: 8 + 8 + 4 + 4 * 8 + 2 * 4 + 13 * 4 = 112 bytes. The 0 before the
    // 25 is the word between wavelength and iteration count, and the last 0 is the sum of the 13
    // words at the end.
    EXPECT_EQ(quorvex_test::CommandOutput("python3 -c 'import struct,sys\n"
                                          "v=struct.unpack(\">ddidddd2I13I\",bytes.fromhex(sys.argv[1]))\n"
                                          "print(*v[:9],sum(v[9:]))' "
            + Hex(record)),
        "2.5e-07 6.7e-06 2 100.0 1.33 1.2 5.95e-07 0 25 0\n");

    // Reserved words that are not zero read as if they were.
    const std::string written = quorvex_test::CommandOutput(
        "python3 -c 'import struct\n"
        "print(struct.pack(\">ddidddd2I13I\",3e-7,6.45e-6,4,40.0,1.0,0.95,6.2e-7,0xDEAD,7,*range(1,14)).hex())'");
    XDeconvolutionSettings read;
    ASSERT_TRUE(ReadRecord(read, Unhex(written)));
    EXPECT_EQ(read.zStep, 3e-7);
    EXPECT_EQ(read.pixelSize, 6.45e-6);
    EXPECT_EQ(read.binning, 4);
    EXPECT_EQ(read.magnification, 40.0);
    EXPECT_EQ(read.immersionIndex, 1.0);
    EXPECT_EQ(read.numericalAperture, 0.95);
    EXPECT_EQ(read.wavelength, 6.2e-7);
    EXPECT_EQ(read.maxIterations, 7u);
}

TEST(DeconvolutionSettings, ARecordOfAnotherSizeOrWithNonFiniteValuesChangesNothing)
{
    const std::string good = RecordOf(Sample());
    std::string nanAt = good;
    std::string infAt = good;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Big-endian doubles at offsets 20 (magnification) and 44 (wavelength).
    for (int i = 0; i < 8; ++i) {
        // Index 7 - i turns the bytes of a little-endian host round into the record's big-endian
        // order.
        nanAt[size_t(20 + i)] = char(reinterpret_cast<const unsigned char*>(&nan)[7 - i]);
        infAt[size_t(44 + i)] = char(reinterpret_cast<const unsigned char*>(&inf)[7 - i]);
    }
    // Lengths 111, 113, 0 and 224 surround the valid 112; the last two records have the right
    // length but one bad value each.
    const std::string cases[] = { good.substr(0, 111), good + '\0', std::string(), good + good, nanAt, infAt };
    for (const std::string& bytes : cases) {
        XDeconvolutionSettings settings;
        EXPECT_FALSE(ReadRecord(settings, bytes)) << bytes.size();
        // Compared with untouched defaults, so a read that failed after storing some fields would
        // show up here.
        ExpectSame(settings, XDeconvolutionSettings());
    }
    XDeconvolutionSettings settings;
    EXPECT_TRUE(ReadRecord(settings, good));
    ExpectSame(settings, Sample());
}

TEST(DeconvolutionSettings, InvalidOpticsNameTheirField)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        void (*change)(XDeconvolutionSettings&, double);
        double value;
        const char* field;
    };
    // The first case sets the magnification equal to the sample's aperture of 1.2, and the third
    // the aperture equal to its index of 1.33, so equality counts as invalid in both. Where two
    // fields conflict, the one that was changed is expected to be named.
    const Case cases[] = {
        { [](XDeconvolutionSettings& s, double v) { s.magnification = v; }, 1.2, "Magnification" },
        { [](XDeconvolutionSettings& s, double v) { s.magnification = v; }, 0.5, "Magnification" },
        { [](XDeconvolutionSettings& s, double v) { s.numericalAperture = v; }, 1.33, "Numerical aperture" },
        { [](XDeconvolutionSettings& s, double v) { s.numericalAperture = v; }, 1.4, "Numerical aperture" },
        { [](XDeconvolutionSettings& s, double v) { s.numericalAperture = v; }, 0, "Numerical aperture" },
        { [](XDeconvolutionSettings& s, double v) { s.wavelength = v; }, 0, "Wavelength" },
        { [](XDeconvolutionSettings& s, double v) { s.wavelength = v; }, nan, "Wavelength" },
        { [](XDeconvolutionSettings& s, double v) { s.pixelSize = v; }, 0, "Pixel size" },
        { [](XDeconvolutionSettings& s, double v) { s.binning = SInt32(v); }, 0, "Binning" },
        { [](XDeconvolutionSettings& s, double v) { s.zStep = v; }, -2e-7, "Z step" },
        { [](XDeconvolutionSettings& s, double v) { s.immersionIndex = v; }, nan, "Immersion index" },
        { [](XDeconvolutionSettings& s, double v) { s.magnification = v; }, HUGE_VAL, "Magnification" },
    };
    // The sample itself is valid, so each failure below comes from the single changed field.
    EXPECT_EQ(Sample().InvalidField(), nullptr);
    for (const Case& c : cases) {
        XDeconvolutionSettings settings = Sample();
        c.change(settings, c.value);
        const char* field = settings.InvalidField();
        ASSERT_NE(field, nullptr) << c.field << " " << c.value;
        EXPECT_STREQ(field, c.field) << c.value;
    }
}

TEST(DeconvolutionSettings, TheOpticsReachThePointSpreadFunctionWithTheBinnedPixel)
{
    XCalculatePSF psf;
    Sample().ApplyTo(psf);
    EXPECT_EQ(psf.refractiveIndex, 1.33);
    EXPECT_EQ(psf.magnification, 100.0);
    EXPECT_EQ(psf.numericalAperture, 1.2);
    EXPECT_EQ(psf.wavelength, 5.95e-7);
    EXPECT_EQ(psf.planeSpacing, 2.5e-7);
    // Binning by 2 doubles the pixel from 6.7e-6 to 1.34e-5; the stored pixel size is the unbinned
    // one.
    EXPECT_EQ(psf.pixelSpacing, 2 * 6.7e-6);
}
