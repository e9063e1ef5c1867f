/*
 * Tests the serial port against a pseudo-terminal, with the test playing the device on the
 * controlling side, and checks the settings text beside it. Settings are verified from outside the
 * port, by reading the terminal itself. Failures are caught by FailureOf and compared by code:
 * system errors for the device, serial errors for timeouts and closed ports. Timeouts are in
 * ticks, about 60 to the second, and upper limits leave room for a busy machine.
 */
#include "CIOKitSerialPort.h"
#include "PtyPair.h"
#include "SerialSettingsText.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "shared/serial/SerialErrors.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "toolbox/base/Clock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

using quorvex_test::FailureOf;
using serial_test::PtyPair;

using serial_test::Config;

namespace {

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override { CThread::Initialise(); }
    void TearDown() override
    {
        // Opens are counted, so a test that opened twice or stopped early needs as many closes
        // before the port is really closed.
        while (port.IsOpen())
            port.ClosePort();
    }

    PtyPair pty;
    // The port is declared after the pair because it takes its path, which exists only once the
    // pair is made.
    CIOKitSerialPort port { "Test line", pty.path.c_str() };
};

} // namespace

TEST(SerialPortConfigTest, DefaultsCopiesAndUncheckedCodes)
{
    CSerialPortConfig config;
    EXPECT_EQ(config.GetBaudRate(), 9600);
    EXPECT_EQ(config.GetParity(), 2);
    EXPECT_EQ(config.GetStopBits(), 0);
    EXPECT_EQ(config.GetDataBits(), 3);
    EXPECT_EQ(config.GetHandshake(), 0);
    CSerialPortConfig copy = config;
    // Code 7 is no parity, yet it is stored as given; the original keeping 2 shows that the copy
    // is separate.
    copy.SetParity(CSerialPortConfig::TParity(7));
    EXPECT_EQ(copy.GetParity(), 7);
    EXPECT_EQ(config.GetParity(), 2);
}

// A pseudo-terminal keeps the speed, stop bits and flow control it is given but always runs 8 bits without
// parity, so the character size and parity are checked on the settings handed to the terminal as well.
TEST_F(SerialPortTest, LineSettingsReachTheTerminal)
{
    struct Case {
        CSerialPortConfig config;
        speed_t speed;
        tcflag_t size;
        bool parity, odd, twoStops, software, hardware;
    };
    // The columns follow Config: the second row is 19200 baud, code 2 for 7 data bits, 1 for even
    // parity, 2 for two stop bits and 0 for no handshaking. The 300 baud row asks for one and a
    // half stop bits and expects CSTOPB clear.
    const Case cases[] = {
        { Config(9600, 3, 2, 0, 0), B9600, CS8, false, false, false, false, false },
        { Config(19200, 2, 1, 2, 0), B19200, CS7, true, false, true, false, false },
        { Config(300, 0, 0, 1, 0), B300, CS5, true, true, false, false, false },
        { Config(57600, 1, 2, 0, 1), B57600, CS6, false, false, false, true, false },
        { Config(115200, 3, 2, 0, 2), B115200, CS8, false, false, false, false, true },
    };
    port.OpenPort();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config.GetBaudRate());
        termios built = CIOKitSerialPort::TerminalSettings(c.config);
        EXPECT_EQ(built.c_cflag & CSIZE, c.size);
        EXPECT_EQ(bool(built.c_cflag & PARENB), c.parity);
        EXPECT_EQ(bool(built.c_cflag & PARODD), c.odd);
        // The port is already open, so the new settings have to reach the terminal at once,
        // without another open.
        port.SetConfig(c.config);
        termios t = pty.Settings();
        EXPECT_EQ(cfgetispeed(&t), c.speed);
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(bool(t.c_cflag & CSTOPB), c.twoStops);
        EXPECT_EQ(bool(t.c_iflag & IXON) && bool(t.c_iflag & IXOFF), c.software);
        EXPECT_EQ(bool(t.c_cflag & CRTSCTS), c.hardware);
        if (c.software) {
            // 17 and 19 are the XON and XOFF characters, which resume and halt the sender.
            EXPECT_EQ(t.c_cc[VSTART], 17);
            EXPECT_EQ(t.c_cc[VSTOP], 19);
        }
        // Raw: no echo, no line editing, no output processing.
        EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_TRUE(t.c_cflag & CREAD);
        // CLOCAL makes the terminal ignore the modem lines, so a device that does not raise
        // carrier can still be used.
        EXPECT_TRUE(t.c_cflag & CLOCAL);
    }
    // Codes outside their ranges add nothing.
    termios odd = CIOKitSerialPort::TerminalSettings(Config(9600, 9, 7, 5, 4));
    // Data-bits code 9 falls back to 8 bits, and the other codes leave parity, the second stop bit
    // and flow control off.
    EXPECT_EQ(odd.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), tcflag_t(CS8));
    EXPECT_EQ(odd.c_iflag & (IXON | IXOFF), 0u);
}

TEST(SerialSettingsTextTest, NamesEachFieldAndLeavesOutCodesOutsideTheirRanges)
{
    // The last row goes past the upper end with 9, 7 and 4 and below zero with -1, so only the
    // rate remains.
    const std::pair<CSerialPortConfig, const char*> cases[] = {
        { CSerialPortConfig(), "9600,8,N,1,no handshaking" },
        { Config(19200, 2, 1, 2, 1), "19200,7,E,2,software handshaking" },
        { Config(300, 0, 0, 1, 2), "300,5,O,1.5,hardware handshaking" },
        { Config(1200, 9, 7, -1, 4), "1200" },
    };
    for (const auto& [config, text] : cases)
        EXPECT_EQ(SerialSettingsText(config), text);
}

// 28800 baud has no terminal constant: the kernel's own settings of the line, read as the test peers read them
// (Python's ioctl), hold the rate all the same, and a later standard rate replaces it.
TEST_F(SerialPortTest, ALineRunsAt28800Baud)
{
    // The peer opens the line by its path, separately from the port under test. O_NOCTTY keeps it
    // from becoming the peer's controlling terminal, and O_NONBLOCK keeps the open from waiting
    // for carrier.
    const auto speed = [&] {
        return quorvex_test::CommandOutput(std::string("python3 -c \"import os, sys; sys.path.insert(0, sys.argv[1]); "
                                                       "import serial_peer; print(serial_peer.line_speed(os.open("
                                                       "sys.argv[2], os.O_RDONLY | os.O_NONBLOCK | os.O_NOCTTY)))\" ")
            + QUORVEX_TEST_SUPPORT_DIR + " " + pty.path);
    };
    port.SetConfig(Config(28800, 3, 2, 0, 0));
    port.OpenPort();
    EXPECT_EQ(speed(), "28800\n");
    port.SetConfig(Config(19200, 3, 2, 0, 0));
    EXPECT_EQ(speed(), "19200\n");
}

TEST_F(SerialPortTest, SettingsGivenWhileClosedApplyAtTheOpen)
{
    port.SetConfig(Config(2400, 2, 1, 2, 0));
    EXPECT_FALSE(port.IsOpen());
    port.OpenPort();
    termios t = pty.Settings();
    EXPECT_EQ(cfgetospeed(&t), speed_t(B2400));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
}

TEST_F(SerialPortTest, OpenCountKeepsTheDeviceOpenUntilTheLastClose)
{
    port.OpenPort();
    port.OpenPort();
    int descriptor = port.GetDescriptor();
    EXPECT_GE(descriptor, 0);
    port.ClosePort();
    EXPECT_TRUE(port.IsOpen());
    // An unchanged descriptor shows that the first close did not close and reopen the device
    // behind the holder's back; the byte sent next shows that the line still works.
    EXPECT_EQ(port.GetDescriptor(), descriptor);
    pty.Send("A");
    port.WaitForData(60);
    port.ClosePort();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.GetDescriptor(), -1);
    // One close too many is refused, and the count stays at 0 instead of going to -1.
    EXPECT_EQ(FailureOf([&] { port.ClosePort(); }), kAssertionFailure);
    EXPECT_EQ(port.GetOpenCount(), 0);
}

TEST_F(SerialPortTest, FailedOpensLeaveThePortClosedAndCanBeTriedAgain)
{
    CIOKitSerialPort absent("Absent", "/dev/quorvex-no-such-line");
    EXPECT_EQ(FailureOf([&] { absent.OpenPort(); }), ENOENT);
    EXPECT_FALSE(absent.IsOpen());

    // A speed the terminal does not know fails the open, and the device is let go again.
    port.SetConfig(Config(12345, 3, 2, 0, 0));
    // The device file itself opens here, so the failure comes from applying the speed, and the
    // descriptor has to be given up again.
    EXPECT_EQ(FailureOf([&] { port.OpenPort(); }), EINVAL);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.GetDescriptor(), -1);
    port.SetConfig(Config(9600, 3, 2, 0, 0));
    port.OpenPort();
    EXPECT_TRUE(port.IsOpen());
}

TEST_F(SerialPortTest, ClosedPortRefusesReadsAndWrites)
{
    char byte = 'x';
    EXPECT_EQ(FailureOf([&] { port.WriteData(&byte, 1); }), kErrSerialNoPort);
    EXPECT_EQ(FailureOf([&] { port.ReadData(&byte, 1); }), kErrSerialNoPort);
    EXPECT_EQ(FailureOf([&] { port.WaitForData(1); }), kErrSerialNoPort);
    // Flushing is the exception: on a closed port it has to return without a failure.
    port.FlushInputBuffer();
}

TEST_F(SerialPortTest, BytesTravelExactlyBothWays)
{
    port.OpenPort();
    // The length is given because the text holds a 0 byte; without it the string would end after
    // three characters. The carriage return, 0 and 0xff are bytes that a terminal not in raw mode
    // may alter.
    const std::string command("1H\r\0\xff", 5);
    port.WriteData(command.data(), UInt32(command.size()));
    EXPECT_EQ(pty.Receive(command.size()), command);

    pty.Send("OK\r");
    port.WaitForData(60);
    char reply[3] = {};
    port.ReadData(reply, 3);
    EXPECT_EQ(std::string(reply, 3), "OK\r");
}

TEST_F(SerialPortTest, QuietLineTimesOutOnlyAfterTheTickMoves)
{
    port.OpenPort();
    UInt32 start = TickCount();
    // A timeout of 0 still waits for the tick to change, so the count afterwards has to be greater
    // than at the start.
    EXPECT_EQ(FailureOf([&] { port.WaitForData(0); }), kErrSerialTimeout);
    EXPECT_GT(TickCount(), start);
    start = TickCount();
    EXPECT_EQ(FailureOf([&] { port.WaitForData(6); }), kErrSerialTimeout);
    EXPECT_GE(TickCount() - start, 6u);
    EXPECT_LE(TickCount() - start, 30u);
}

TEST_F(SerialPortTest, ShortReadsFailAndFlushDropsWhatCame)
{
    port.OpenPort();
    pty.Send("AB");
    port.WaitForData(60);
    // The wait may end at the first byte; two more ticks let the second arrive, so the read finds
    // both and still lacks one.
    CThread::SleepTicks(2);
    char bytes[3] = {};
    EXPECT_EQ(FailureOf([&] { port.ReadData(bytes, 3); }), kErrSerialTimeout);

    pty.Send("stale");
    port.WaitForData(60);
    // The whole word has to be in before the flush, or a late byte would satisfy the wait below
    // and spoil the test.
    CThread::SleepTicks(2);
    port.FlushInputBuffer();
    EXPECT_EQ(FailureOf([&] { port.WaitForData(3); }), kErrSerialTimeout);
}

TEST_F(SerialPortTest, LargeWriteReachesALatePeerWhole)
{
    port.OpenPort();
    std::string block(64 * 1024, '\0');
    // The i / 251 term breaks the pattern's repeat every 256 bytes: byte 0 is 0, while byte 256 is
    // 1792 + 1, which is 1 as a char. A lost or doubled block therefore shows.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = char(i * 7 + i / 251);
    std::string received;
    // The peer needs its own thread because WriteData holds this one until the block is taken. Its
    // 300 ms delay is about 18 ticks, well inside the write timeout of 180.
    std::thread peer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        received = pty.Receive(block.size(), 5000);
    });
    port.SetWriteTimeout(180);
    port.WriteData(block.data(), UInt32(block.size()));
    // Joining comes before the checks, since the peer writes received until it ends.
    peer.join();
    EXPECT_EQ(received.size(), block.size());
    EXPECT_TRUE(received == block);
}

// Nobody reads the controlling side, so the megabyte cannot all be taken and the write has to give
// up after its 6 ticks.
TEST_F(SerialPortTest, LineThatTakesNothingFailsTheWriteAtItsDeadline)
{
    port.OpenPort();
    std::string block(1024 * 1024, 'z');
    port.SetWriteTimeout(6);
    UInt32 start = TickCount();
    EXPECT_EQ(FailureOf([&] { port.WriteData(block.data(), UInt32(block.size())); }), kErrSerialTimeout);
    EXPECT_LE(TickCount() - start, 30u);
}

// The holder keeps the port of a lost line: its next use opens the device file again, and fails as that open does
// while the terminal is gone.
TEST_F(SerialPortTest, HangUpFailsWithTheSystemErrorAndClosesTheLine)
{
    port.OpenPort();
    pty.CloseMaster();
    UInt32 start = TickCount();
    EXPECT_EQ(FailureOf([&] { port.WaitForData(600); }), EIO);
    // The wait was allowed 600 ticks, so ending in under 30 shows that the hang-up itself ended it
    // and not the timeout.
    EXPECT_LT(TickCount() - start, 30u);
    EXPECT_EQ(port.GetDescriptor(), -1);
    // The descriptor is gone but the open count stands, so the holder still owes a ClosePort.
    EXPECT_TRUE(port.IsOpen());
    EXPECT_TRUE(port.IsLineLost());
    char byte = 'x';
    EXPECT_EQ(FailureOf([&] { port.WriteData(&byte, 1); }), ENOENT);
    EXPECT_TRUE(port.IsLineLost());
    // The last close also clears the lost state, so the write after it reports a port that is not
    // open instead of trying the device file again.
    port.ClosePort();
    EXPECT_FALSE(port.IsLineLost());
    EXPECT_EQ(FailureOf([&] { port.WriteData(&byte, 1); }), kErrSerialNoPort);
}
