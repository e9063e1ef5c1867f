/*
 * Checks the finding of serial ports against a temporary folder tree instead of the machine's own
 * devices. Each fixture test starts from empty folders, fills in terminals and links, then
 * compares the paths and names that come back. The last test stands apart from the fixture and
 * reads the setting from the environment.
 */
#include "devices/SerialPortDiscovery.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using devices::FindSerialPorts;
using devices::SerialPortEntry;
using devices::SerialPortSources;

namespace {

// A stand-in for /sys/class/tty and /dev/serial/by-id in a folder of its own.
class SerialDiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number keeps test programs running side by side apart; the removal clears
        // what an earlier process with the same number may have left.
        root = fs::temp_directory_path() / ("serial-discovery-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "class");
        fs::create_directories(root / "by-id");
        sources.ttyClassDir = (root / "class").string();
        sources.byIdDir = (root / "by-id").string();
        sources.devDir = "/dev";
    }
    void TearDown() override { fs::remove_all(root); }

    void AddTerminal(const std::string& name, bool withDevice)
    {
        fs::create_directories(root / "class" / name);
        if (withDevice)
            fs::create_directories(root / "class" / name / "device");
    }

    fs::path root;
    SerialPortSources sources;
};

std::vector<std::string> Paths(const std::vector<SerialPortEntry>& ports)
{
    std::vector<std::string> paths;
    for (const SerialPortEntry& port : ports)
        paths.push_back(port.path);
    return paths;
}

} // namespace

TEST_F(SerialDiscoveryTest, ListsRealSerialDevicesInNumberOrderWithByIdNames)
{
    // Given out of order on purpose: sorted as plain text, ttyUSB10 would come before ttyUSB9.
    for (const char* name : { "ttyUSB10", "ttyS1", "ttyUSB9", "ttyACM0", "ttyS0" })
        AddTerminal(name, true);
    // Virtual consoles and a serial name without a device behind it stay out.
    AddTerminal("tty1", true);
    AddTerminal("ttyS2", false);
    AddTerminal("console", false);
    // The target does not exist in the temporary tree, so the name has to be matched from the
    // link's text alone.
    fs::create_symlink("../../ttyUSB9", root / "by-id" / "usb-Maker_Adapter_A1-if00-port0");

    std::vector<SerialPortEntry> ports = FindSerialPorts(sources);

    EXPECT_EQ(Paths(ports),
        (std::vector<std::string> { "/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB9", "/dev/ttyUSB10" }));
    ASSERT_EQ(ports.size(), 5u);
    EXPECT_EQ(ports[0].name, "ttyACM0");
    EXPECT_EQ(ports[3].name, "usb-Maker_Adapter_A1-if00-port0");
    EXPECT_EQ(ports[4].name, "ttyUSB10");
    // A second look gives the same list.
    EXPECT_EQ(Paths(FindSerialPorts(sources)), Paths(ports));
}

TEST_F(SerialDiscoveryTest, ExtraPathsFollowOnceEachAndEmptyPiecesAreSkipped)
{
    AddTerminal("ttyS0", true);
    // The double colon and the last colon make empty pieces, ttyS0 is already found by the scan,
    // and pts/7 comes twice but is listed once.
    sources.extraPaths = "/dev/pts/7::/dev/ttyS0:/dev/pts/3:/dev/pts/7:";

    std::vector<SerialPortEntry> ports = FindSerialPorts(sources);

    EXPECT_EQ(Paths(ports), (std::vector<std::string> { "/dev/ttyS0", "/dev/pts/7", "/dev/pts/3" }));
    EXPECT_EQ(ports[1].name, "/dev/pts/7");
}

TEST_F(SerialDiscoveryTest, MissingFoldersGiveOnlyTheExtraPaths)
{
    sources.ttyClassDir = (root / "absent").string();
    sources.byIdDir = (root / "absent-too").string();
    sources.extraPaths = "/tmp/line";
    EXPECT_EQ(Paths(FindSerialPorts(sources)), (std::vector<std::string> { "/tmp/line" }));
}

TEST(SerialDiscoverySetting, ExtraPathsComeFromTheEnvironment)
{
    ::setenv("QUORVEX_SERIAL_PORTS", "/dev/pts/41:/dev/pts/42", 1);
    EXPECT_EQ(devices::SystemSerialPortSources().extraPaths, "/dev/pts/41:/dev/pts/42");
    ::unsetenv("QUORVEX_SERIAL_PORTS");
    // Reading again after the variable is gone shows that the setting is not kept from the first
    // call.
    EXPECT_EQ(devices::SystemSerialPortSources().extraPaths, "");
}
