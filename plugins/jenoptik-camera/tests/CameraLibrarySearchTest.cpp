// Where the camera libraries are found: a vendor's library installed where the camera set-up points comes before the
// build's simulated one, which is taken under its own name only when chosen or when no vendor library is there.

#include "shared/cameras/MCallCFM.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for as long as it lives, then puts back what was there.
class ScopedSetting {
public:
    ScopedSetting(const char* name, const char* value) : name(name)
    {
        if (const char* old = std::getenv(name))
            saved = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedSetting()
    {
        if (saved)
            setenv(name, saved->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    std::optional<std::string> saved;
};

// The file the entry was found in.
std::string FileOfEntry(const char* library, const char* entry)
{
    testing::internal::CaptureStdout();
    void* address = FindCameraLibraryEntry(library, entry);
    testing::internal::GetCapturedStdout();
    Dl_info info {};
    EXPECT_NE(dladdr(address, &info), 0);
    return info.dli_fname ? fs::weakly_canonical(info.dli_fname).string() : std::string();
}

std::string Simulated(const char* file)
{
    return fs::weakly_canonical(fs::path(QUORVEX_FRAMEWORKS_DIR) / file).string();
}

// Each case opens a library of its own: a process opens each library once.
TEST(CameraLibrarySearch, AVendorLibraryWhereTheSetUpPointsIsFoundBeforeTheSimulatedOne)
{
    // A stand-in for the vendor's library, installed under a prefix of its own: a copy of the simulated one under the
    // vendor's file name.
    const fs::path lib = fs::path(quorvex_test::TestHome().MakeFolder("prefix")) / "usr" / "lib";
    fs::create_directories(lib);
    fs::copy_file(Simulated("libQuorvexSimulatedDC500.so"), lib / "libDC500Library.so");
    ScopedSetting notSimulated(kSimulatedCamerasSetting, nullptr);
    // A relative folder is no place to look: it would depend on where the program was started.
    const std::string folders = "usr/lib:" + lib.string();
    ScopedSetting setUp(kCameraLibraryPathSetting, folders.c_str());
    EXPECT_EQ(FileOfEntry("DC500 Library", "meInit"), fs::weakly_canonical(lib / "libDC500Library.so").string());
}

TEST(CameraLibrarySearch, TheSimulatedLibraryIsTakenUnderItsOwnNameWhenChosenOrWhenNoVendorLibraryIsThere)
{
    const fs::path lib = quorvex_test::TestHome().MakeFolder("vendor");
    fs::copy_file(Simulated("libQuorvexSimulatedLeicaDFC.so"), lib / "libLeicaDFC.so");
    ScopedSetting setUp(kCameraLibraryPathSetting, lib.c_str());
    {
        ScopedSetting chosen(kSimulatedCamerasSetting, "1");
        EXPECT_EQ(FileOfEntry("LeicaDFC.lib", "DFCOpen"), Simulated("libQuorvexSimulatedLeicaDFC.so"));
    }
    ScopedSetting notChosen(kSimulatedCamerasSetting, "0");
    EXPECT_EQ(FileOfEntry("QCam.framework", "QCam_LoadDriver"), Simulated("libQuorvexSimulatedQCam.so"));
}

// Nothing of the bundle's can stand in the way of a vendor's library found by its file name.
TEST(CameraLibrarySearch, TheBundleHoldsNoLibraryUnderAVendorsFileName)
{
    for (const char* vendorFile : { "libC14Library.so", "libDC500Library.so", "libLeicaDFC.so", "libQCam.so",
             "libdcamapi.so", "libpvcam.so", "libAxioCam.so", "libASLsnapper.so", "libSpotCam.so" })
        EXPECT_FALSE(fs::exists(fs::path(QUORVEX_FRAMEWORKS_DIR) / vendorFile)) << vendorFile;
}

} // namespace
