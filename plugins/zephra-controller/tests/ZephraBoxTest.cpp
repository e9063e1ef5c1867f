// The Zephra 2 USB box on the simulated USB host: its firmware loaded from the image, the words its ports send, a
// box held by another process, and the failures of a box that is absent, failing, answering short, unplugged or
// given a damaged image; the monochromator and the fine focus on its analogue outputs.
#include "CPci1200PolychromeSupport.h"
#include "CZephraMicrofocus.h"
#include "ZephraFixture.h"
#include "devices/SimulatedUsbHost.h"
#include "devices/SimulatedZephraBox.h"
#include "shared/devices/CZephra2QuilletDevice.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/devices/QuilletShim.h"
#include "shared/serial/SerialErrors.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

using devices::SimulatedUsbHost;
using devices::SimulatedZephraBox;
using quorvex_test::FailureOf;
using zephra_test::Watcher;
using zephra_test::ZephraTest;

namespace {

using Words = std::vector<uint16_t>;

// The image's data records as the file holds them: address and bytes.
std::vector<SimulatedZephraBox::Request> ImageRecords(const std::string& path)
{
    // The file is read as fixed 28-byte records: three 32-bit fields (length, address, type), then
    // 16 data bytes. The first record whose type is not 0 ends the list, and a tail shorter than
    // 28 bytes is left out.
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<SimulatedZephraBox::Request> records;
    for (size_t at = 0; at + 28 <= bytes.size(); at += 28) {
        uint32_t fields[3];
        std::memcpy(fields, bytes.data() + at, sizeof fields);
        if (fields[2] != 0)
            break;
        // Each record becomes the control request expected on the wire, with the address as its
        // value. Only the first fields[0] of the 16 data bytes are taken, so the filler behind a
        // short record is not expected to be sent.
        records.push_back({ 0x40, 0xA0, uint16_t(fields[1]), 0,
            std::vector<uint8_t>(bytes.begin() + long(at) + 12, bytes.begin() + long(at) + 12 + fields[0]) });
    }
    return records;
}

bool Same(const SimulatedZephraBox::Request& a, const SimulatedZephraBox::Request& b)
{
    return a.requestType == b.requestType && a.request == b.request && a.value == b.value && a.index == b.index
        && a.data == b.data;
}

class ZephraBoxTest : public ZephraTest {
protected:
    void SetUp() override
    {
        // The simulated host and the firmware path are in place before a test makes the module,
        // because Device() builds the I/O device at once and that already looks for a box.
        ZephraTest::SetUp();
        devices::UsbHost::Use(&host);
        QuilletUseFirmwareFile(QUORVEX_ZEPHRA_FIRMWARE);
    }
    void TearDown() override
    {
        // The reverse order of use: the base class deletes the module first, then the connection
        // is closed while its host is still the current one, and only then is the host withdrawn,
        // before the member itself is destroyed.
        ZephraTest::TearDown();
        QuilletClose();
        devices::UsbHost::Use(nullptr);
        QuilletUseFirmwareFile("");
    }
    // A box of that kind on the host.
    SimulatedZephraBox& Plug(bool programmed)
    {
        // The shared pointer is kept in box as well as on the host, so a test can detach the box
        // and attach the same one again while the returned reference stays valid.
        auto made = std::make_shared<SimulatedZephraBox>(programmed);
        host.Attach(made);
        box = made;
        return *made;
    }
    // The module started with the box as it is: its I/O device is made at once.
    CZephra2Device& Device()
    {
        // The false leaves out AppStartingUp; making the module is enough for the USB side.
        Start({ "--rate", "38400" }, false);
        return *module->GetIODevice();
    }

    SimulatedUsbHost host;
    std::shared_ptr<SimulatedZephraBox> box;
};

std::string WrittenImage(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = quorvex_test::TestHome().MakeFolder("firmware") + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return path;
}

// A record is 28 bytes whatever length it claims, with 0x5A as filler, so a header can be made
// that disagrees with the data behind it.
std::vector<uint8_t> Record(uint32_t length, uint32_t address, uint32_t type)
{
    std::vector<uint8_t> record(28, 0x5A);
    const uint32_t fields[3] = { length, address, type };
    std::memcpy(record.data(), fields, sizeof fields);
    return record;
}

} // namespace

// The load is checked request by request: one write of 1 to 0x7F92, the 240 data records in file
// order, then a write of 0 to the same address, 242 in all. The same box object then counts as
// programmed and has received its start words.
TEST_F(ZephraBoxTest, AnUnprogrammedBoxIsGivenTheImageAndComesBackProgrammedInItsStartState)
{
    SimulatedZephraBox& raw = Plug(false);
    raw.SetVersion(3, 14);
    Device();
    const auto image = ImageRecords(QUORVEX_ZEPHRA_FIRMWARE);
    ASSERT_EQ(image.size(), 240u);
    const auto& sent = raw.Requests();
    ASSERT_EQ(sent.size(), image.size() + 2);
    EXPECT_TRUE(Same(sent.front(), { 0x40, 0xA0, 0x7F92, 0, { 1 } })) << "the processor is held first";
    for (size_t n = 0; n < image.size(); ++n)
        EXPECT_TRUE(Same(sent[n + 1], image[n])) << "record " << n;
    EXPECT_TRUE(Same(sent.back(), { 0x40, 0xA0, 0x7F92, 0, { 0 } })) << "and released last";
    EXPECT_EQ(raw.ProductID(), SimulatedZephraBox::kProgrammedProduct);
    EXPECT_TRUE(QuilletIsConnected());
    EXPECT_EQ(raw.Words(), (Words { 0x2000, 0x37FF, 0x47FF, 0x7000 })) << "TTL 0, DAC 0 at 0 V, DAC 1 at 5 V, version";
    // DAC 1 spans 0 to 10 V over codes 0 to 4095, so 5 V is 2047.5, cut to 2047 or 0x7FF. DAC 0
    // spans -5 to 5 V, which puts its 0 V at the same code.
    EXPECT_EQ(raw.DacCode(1), 0x7FF);
}

TEST_F(ZephraBoxTest, ABoxHeldByAnotherProcessIsTriedFiveTimesASecondApartAndThenLeftAlone)
{
    // With -1 the box stays busy at every open. The eight seconds run well past the fifth try, so
    // a sixth one would show in the list of attempts.
    SimulatedZephraBox& held = Plug(true);
    held.SetBusyOpens(-1);
    Device();
    for (int second = 0; second < 8; ++second) {
        host.AdvanceClock(1000);
        QuilletHandleEvents();
    }
    EXPECT_EQ(held.OpenAttempts(), (std::vector<int64_t> { 0, 1000, 2000, 3000, 4000 }));
    EXPECT_FALSE(QuilletIsConnected());
    EXPECT_TRUE(held.Words().empty());

    // Freed before its fifth try, it is taken then.
    QuilletClose();
    // A second host gives the retry count and the clock a fresh start. It is local to the test, so
    // the connection is closed and the fixture's host put back before it goes out of scope.
    SimulatedUsbHost other;
    devices::UsbHost::Use(&other);
    auto freed = std::make_shared<SimulatedZephraBox>(true);
    freed->SetBusyOpens(3);
    other.Attach(freed);
    QuilletInitialise();
    for (int second = 0; second < 4; ++second) {
        other.AdvanceClock(1000);
        QuilletHandleEvents();
    }
    // Three busy answers, at initialising and after one and two seconds, then success after three.
    // The fourth second adds no attempt, since an open box is not opened again.
    EXPECT_EQ(freed->OpenAttempts().size(), 4u);
    EXPECT_TRUE(QuilletIsConnected());
    QuilletClose();
    devices::UsbHost::Use(&host);
}

// The codes at and next to each end of both ranges, and beyond them: the clamps meet the truncated codes there.
TEST_F(ZephraBoxTest, TheDacCodesMeetTheirClampsAtBothEnds)
{
    SimulatedZephraBox& programmed = Plug(true);
    CZephra2Device& device = Device();
    // Drops the words of the start state, so that the list compared below holds the writes of this
    // test alone.
    programmed.ForgetTraffic();
    const double infinity = std::numeric_limits<double>::infinity();
    // The expected codes follow volts / 10 * 4095 cut to a whole number, after 5 is added for DAC
    // 0: -4.99 gives 4.095, so 4, and 4.999 gives 4094.59, so 0xFFE. The double just below 5 still
    // gets the full code, because adding 5 to it rounds to exactly 10. Infinities go to the nearer
    // end and a NaN to code 0.
    const struct {
        UInt32 port;
        double volts;
        uint16_t word;
    } cases[] = { { 0, -5.0, 0x3000 }, { 0, -4.9999, 0x3000 }, { 0, -4.99, 0x3004 }, { 0, 4.999, 0x3FFE },
        { 0, std::nextafter(5.0, 0.0), 0x3FFF }, { 0, 5.0, 0x3FFF }, { 0, -infinity, 0x3000 }, { 0, infinity, 0x3FFF },
        { 1, -0.0, 0x4000 }, { 1, 0.01, 0x4004 }, { 1, 9.999, 0x4FFE }, { 1, 10.0, 0x4FFF },
        { 1, -std::nan(""), 0x4000 }, { 1, infinity, 0x4FFF } };
    Words expected;
    for (const auto& one : cases) {
        EXPECT_EQ(device.WriteDAC(one.port, one.volts), 0);
        expected.push_back(one.word);
    }
    EXPECT_EQ(programmed.Words(), expected);
}

// Calls for ports the box does not serve succeed without sending anything, so the list of words is
// the real check: a stray word from any of them would break it.
TEST_F(ZephraBoxTest, ThePortsSendTheirWordsAndTheDacsClampTheirVoltages)
{
    SimulatedZephraBox& programmed = Plug(true);
    CZephra2Device& device = Device();
    programmed.ForgetTraffic();
    for (double volts : { -7.2, 0.0, 2.5, 6.0 })
        EXPECT_EQ(device.WriteDAC(0, volts), 0);
    for (double volts : { 2.5, 12.0, -1.0, std::nan("") })
        EXPECT_EQ(device.WriteDAC(1, volts), 0);
    EXPECT_EQ(device.WriteDAC(2, 1.0), 0) << "no third DAC, and nothing sent";
    // TTL ports 0 and 1 accept a write but no word follows; only port 2 sends one, 0x2000 with the
    // value in its low byte.
    EXPECT_EQ(device.WriteTTLPort(0, 5), 0);
    EXPECT_EQ(device.WriteTTLPort(1, 5), 0);
    EXPECT_EQ(device.WriteTTLPort(2, 0xA5), 0);
    // Port 2 is read back from the value last written, without traffic. Port 1 is the one that
    // asks the box, which is the single 0x1000 at the end of the list.
    EXPECT_EQ(device.ReadTTLPort(2), 0xA5);
    EXPECT_EQ(device.ReadTTLPort(0), 0);
    programmed.SetInputs(0x3C);
    EXPECT_EQ(device.ReadTTLPort(1), 0x3C);
    EXPECT_EQ(device.ReadADC(3, 2), 0.0);
    EXPECT_EQ(device.SetTTLDirection(2, CZephra2Device::kInput), 0);
    // The first four words are DAC 0 at -7.2, 0, 2.5 and 6 V: clamped to 0, then 2047, 3071 and
    // clamped to 4095. The next four are DAC 1, where 2.5 V is 1023.75, cut to 0x3FF, and both -1
    // V and NaN give 0.
    EXPECT_EQ(
        programmed.Words(), (Words { 0x3000, 0x37FF, 0x3BFF, 0x3FFF, 0x43FF, 0x4FFF, 0x4000, 0x4000, 0x20A5, 0x1000 }));
    programmed.ForgetTraffic();
    // A reset differs from the start state: DAC 1 goes to 0 V here, not to 5 V.
    EXPECT_EQ(device.ResetPorts(), 0);
    EXPECT_EQ(programmed.Words(), (Words { 0x2000, 0x37FF, 0x4000 })) << "TTL 2 at 0, both DACs at 0 V";
}

TEST_F(ZephraBoxTest, OneBoxIsDrivenAndASecondOneAttachedIsLeftAlone)
{
    SimulatedZephraBox& first = Plug(true);
    auto second = std::make_shared<SimulatedZephraBox>(true);
    host.Attach(second);
    Device();
    EXPECT_TRUE(first.IsOpen());
    // Not even an open is tried on the second box once the first is in use.
    EXPECT_TRUE(second->OpenAttempts().empty());
    host.Detach(second);
    QuilletHandleEvents();
    EXPECT_TRUE(QuilletIsConnected()) << "the other box leaving does not close this one";
}

TEST_F(ZephraBoxTest, WithoutABoxThePortsAnswerNotConnectedAndTheOutputPortItsLastValue)
{
    // No box is plugged in, yet the device exists. Writes return the error as their result, while
    // a read of the input port throws it, hence FailureOf.
    CZephra2Device& device = Device();
    EXPECT_FALSE(QuilletIsConnected());
    EXPECT_EQ(device.WriteTTLPort(2, 7), kErrControllerNotConnected);
    EXPECT_EQ(device.WriteDAC(0, 1.0), kErrControllerNotConnected);
    EXPECT_EQ(FailureOf([&] { device.ReadTTLPort(1); }), kErrControllerNotConnected);
    // The 7 above never reached a box, so the kept value is still 0.
    EXPECT_EQ(device.ReadTTLPort(2), 0);
    UInt8 buffer[2] = {};
    EXPECT_EQ(QuilletWritePipe(2, buffer, 2), kErrControllerNotConnected);
    EXPECT_EQ(QuilletReadPipe(1, buffer, 2), kErrControllerNotConnected);

    // A box attached later is found at the next events.
    SimulatedZephraBox& late = Plug(true);
    QuilletHandleEvents();
    EXPECT_TRUE(QuilletIsConnected());
    // A box found late gets the start state too, beginning with TTL 0.
    EXPECT_EQ(late.Words().front(), 0x2000);
}

TEST_F(ZephraBoxTest, AFailingShortOrUnpluggedBoxGivesItsErrorAndTheDeviceStaysUsable)
{
    SimulatedZephraBox& programmed = Plug(true);
    CZephra2Device& device = Device();
    programmed.SetFailing(true);
    EXPECT_EQ(device.WriteDAC(1, 1.0), devices::kUsbErrorPipe);
    EXPECT_EQ(device.WriteTTLPort(2, 9), devices::kUsbErrorPipe);
    EXPECT_EQ(device.ReadTTLPort(2), 0) << "a value that did not reach the box is not kept";
    programmed.SetFailing(false);
    programmed.SetShortReplies(true);
    EXPECT_EQ(FailureOf([&] { device.ReadTTLPort(1); }), kErrSerialBadReply);
    programmed.SetShortReplies(false);

    // The very next transfer finds the box gone. That write reports the USB error itself; only
    // after the events are handled is the connection closed and the answer "not connected".
    programmed.UnplugAfter(1);
    EXPECT_EQ(device.WriteTTLPort(2, 3), devices::kUsbErrorNoDevice);
    QuilletHandleEvents();
    EXPECT_FALSE(QuilletIsConnected());
    EXPECT_EQ(device.WriteTTLPort(2, 3), kErrControllerNotConnected);
    host.Attach(box);
    QuilletHandleEvents();
    EXPECT_TRUE(QuilletIsConnected()) << "plugged in again, it is opened again";
    EXPECT_EQ(device.WriteTTLPort(2, 3), 0);
}

TEST_F(ZephraBoxTest, AMissingOrDamagedImageIsNotBegunAndALoadThatFailsHalfWayKeepsTheProcessorHeld)
{
    // Claims 17 data bytes where a record has room for 16. The end record added below makes the
    // length its only fault.
    std::vector<uint8_t> tooLong = Record(17, 0, 0);
    const std::vector<uint8_t> end = Record(0, 0, 1);
    tooLong.insert(tooLong.end(), end.begin(), end.end());
    std::vector<uint8_t> noEnd = Record(4, 0, 0);
    const std::vector<uint8_t> pastMemory = [&] {
        // 16 bytes from 0xFFF8 would end at 0x10008, 8 bytes beyond a 16-bit address space.
        std::vector<uint8_t> bytes = Record(16, 0xFFF8, 0);
        bytes.insert(bytes.end(), end.begin(), end.end());
        return bytes;
    }();
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::vector<uint8_t>>> {
             { "too-long", tooLong }, { "no-end", noEnd }, { "past-memory", pastMemory }, { "empty", {} }, { "absent", {} } }) {
        SCOPED_TRACE(name);
        // "absent": the maker's image was never put in place.
        QuilletUseFirmwareFile(name == "absent" ? WrittenImage(name, {}) + ".missing" : WrittenImage(name, bytes));
        SimulatedUsbHost own;
        devices::UsbHost::Use(&own);
        auto raw = std::make_shared<SimulatedZephraBox>(false);
        own.Attach(raw);
        QuilletInitialise();
        // No request at all, not even the hold: the image is judged as a whole before the first
        // transfer, so a bad one leaves the box's processor running.
        EXPECT_TRUE(raw->Requests().empty());
        EXPECT_FALSE(raw->ProcessorHeld());
        QuilletClose();
    }
    devices::UsbHost::Use(&host);
    QuilletUseFirmwareFile(QUORVEX_ZEPHRA_FIRMWARE);
    SimulatedZephraBox& raw = Plug(false);
    // The tenth transfer fails, so nine are recorded: the hold and records 0 to 7. The release is
    // not sent after a failed load, which would start the processor on half an image.
    raw.UnplugAfter(10);
    QuilletInitialise();
    EXPECT_EQ(raw.Requests().size(), 9u) << "the hold and eight records";
    EXPECT_TRUE(raw.ProcessorHeld());
    EXPECT_FALSE(QuilletIsConnected());
}

TEST_F(ZephraBoxTest, TheMonochromatorAndTheFineFocusTurnTheirValuesIntoVolts)
{
    SimulatedZephraBox& programmed = Plug(true);
    Device();
    EXPECT_EQ(Send(kMonochromatorMsgRegisterAll), 0);
    EXPECT_EQ(Send(kMicrofocusMsgRegisterAll), 0);
    CPci1200PolychromeSupport* light = module->GetMonochromator();
    CZephraMicrofocus* focus = module->GetMicrofocus();
    ASSERT_NE(light, nullptr);
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(Handed<CPolychromDevice>('MONO', 10402).size(), 1u);
    EXPECT_EQ(Handed<CMicrofocus>('mFCS', 15002).size(), 1u);
    CBetterString name;
    light->GetDeviceName(name);
    EXPECT_EQ(name, "Zephra Hardware");
    Watcher heard;
    heard.DependUpon(light);
    programmed.ForgetTraffic();
    // 336.0 sends the same word as switching off, DAC 0 at its top code, while 336.5 gives code
    // 823, about -2.99 V. The three calls make two announcements.
    light->SetWavelength(336.5);
    light->SetWavelength(336.0);
    light->SetToOff();
    EXPECT_EQ(heard.Count(kWavelengthChanged), 2);
    // Positions are clamped to 4.99e-5 either way and shifted by that much, with 1 V for each
    // 1e-5. The top is thus 9.98 V (4086, 0xFF6), the bottom 0 V, and position 0 is 4.99 V (2043,
    // 0x7FB), not half scale.
    focus->MFGoToPosition(1.0e-4, 0);
    EXPECT_DOUBLE_EQ(focus->MFGetPosition(), 4.99e-5);
    focus->MFGoToPosition(-1.0, 0);
    EXPECT_DOUBLE_EQ(focus->MFGetPosition(), -4.99e-5);
    focus->MFGoToPosition(0.0, 0);
    EXPECT_EQ(programmed.Words(), (Words { 0x3337, 0x3FFF, 0x3FFF, 0x4FF6, 0x4000, 0x47FB }));

    programmed.SetFailing(true);
    EXPECT_EQ(FailureOf([&] { light->SetWavelength(500.0); }), devices::kUsbErrorPipe);
    EXPECT_EQ(FailureOf([&] { focus->MFGoToPosition(1.0e-5, 0); }), devices::kUsbErrorPipe);
    EXPECT_EQ(heard.Count(kWavelengthChanged), 2) << "a wavelength the box did not take is not announced";
    EXPECT_DOUBLE_EQ(focus->MFGetPosition(), 0.0) << "nor a position kept";
    host.Detach(box);
    QuilletHandleEvents();
    EXPECT_EQ(FailureOf([&] { light->SetWavelength(500.0); }), kErrControllerNotConnected);
    EXPECT_EQ(FailureOf([&] { focus->MFGoToPosition(1.0e-5, 0); }), kErrControllerNotConnected);
    // The box is already detached, so paramErr shows that the position is checked before the
    // connection.
    EXPECT_EQ(FailureOf([&] { focus->MFGoToPosition(std::nan(""), 0); }), paramErr);
    EXPECT_EQ(Send(kMonochromatorMsgDeleteAll), 0);
    EXPECT_EQ(Send(kMicrofocusMsgDeleteAll), 0);
    EXPECT_EQ(module->GetMonochromator(), nullptr);
}
