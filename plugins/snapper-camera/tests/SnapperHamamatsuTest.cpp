// The Hamamatsu camera protocol over the DIG-16 board's serial line, against a camera script on the far side of a
// pseudo-terminal: the echo check, error replies, silence and its attempts, the firmware and width queries, gain
// and the board set-up these cameras share.

#include "CHamamatsuCamera.h"
#include "SnapperFixture.h"
#include "SnapperGlue.h"
#include "SnapperSerial.h"

#include <cmath>

namespace {

using snapper_test::FailureOf;
using snapper_test::SnapperFixture;
using snapper_test::TestGrabber;

// A model whose exposure command is "aet" and whose reset sends nothing.
class TestHamamatsu : public CHamamatsuCamera {
public:
    // Hands the base class the fixed number 19, so a test needs to supply only the grabber.
    explicit TestHamamatsu(CSnapperDIG16FrameGrabber* grabber)
        : CHamamatsuCamera(grabber, 19)
    {
    }
    void ResetCamera() override { }
    void SetExposure(unsigned long milliseconds) override
    {
        CBetterString command("aet ");
        command += long(milliseconds);
        SendSerialCmd(command);
        // Reached only when the command went through: a failure leaves SendSerialCmd before this
        // line and the old exposure stays.
        exposure = long(milliseconds);
    }
    void InitSnapper() override
    {
        // The base class goes first, so that the 512 by 512 frame set after it is the one that
        // stands.
        CHamamatsuCamera::InitSnapper();
        frameRect = { 0, 0, 512, 512 };
    }
    // Gives the tests a reference to the inherited frame time, which the time-out test sets
    // directly.
    long& FrameTime() { return frameTime; }
};

class SnapperHamamatsuTest : public SnapperFixture {
protected:
    void StartCamera(std::vector<std::string> options = {})
    {
        std::vector<std::string> command = { "/usr/bin/python3", HAMAMATSU_PEER };
        // The options follow the script's path, so they reach the script as its own arguments,
        // such as "--no-rom".
        command.insert(command.end(), options.begin(), options.end());
        StartModule({ {} }, command);
        grabber = MakeGrabber();
        auto made = std::make_unique<TestHamamatsu>(grabber.get());
        // The plain pointer is taken before the move because the grabber owns the camera from then
        // on; it is good only while the grabber lives.
        camera = made.get();
        grabber->AddCamera(std::move(made));
    }
    void TearDown() override
    {
        // The grabber and its camera go before the base fixture takes down what StartModule set
        // up; "camera" must not be used after this.
        grabber.reset();
        SnapperFixture::TearDown();
    }
    Lines Received() { return Stripped(PeerLines("rx ")); }

    std::unique_ptr<TestGrabber> grabber;
    TestHamamatsu* camera = nullptr;
};

TEST_F(SnapperHamamatsuTest, ACommandGoesInCapitalsAndASmallLetterEchoCounts)
{
    StartCamera();
    Cue("reply aet 5\\r");
    // With no retries allowed, an echo refused for its small letters would fail here at once.
    camera->SendSerialCmd(CBetterString("aet 5"), 1000, 0);
    EXPECT_EQ(Received(), Lines({ "AET 5" }));
}

TEST_F(SnapperHamamatsuTest, AnErrorReplyFailsAtOnceAndADifferentOneIsTriedAgain)
{
    StartCamera();
    Cue("reply E3\\r");
    // Two retries are allowed, yet "AET 5" is received only once below: an error reply ends the
    // command without another attempt.
    EXPECT_EQ(FailureOf([&] { camera->SendSerialCmd(CBetterString("aet 5"), 1000, 2); }), gRB + 13);
    Cue("reply XYZ\\r");
    // The cue spoils one reply only, so the single retry gets a proper echo and the command
    // succeeds after two sendings.
    camera->SendSerialCmd(CBetterString("ceg 1"), 1000, 1);
    // Two bad replies use up the first attempt and its one retry, so this command fails, and with
    // 12 instead of the error reply's 13.
    Cue("garbage 2");
    EXPECT_EQ(FailureOf([&] { camera->SendSerialCmd(CBetterString("ceo 2"), 1000, 1); }), gRB + 12);
    EXPECT_EQ(Received(), Lines({ "AET 5", "CEG 1", "CEG 1", "CEO 2", "CEO 2" }));
}

TEST_F(SnapperHamamatsuTest, SilenceFailsAfterTheRetriesAndTheGrabberStaysUsable)
{
    StartCamera();
    // Two retries make three attempts of 200 ms each, and the cue silences exactly these three;
    // "AET 10" then has to succeed at its first attempt.
    Cue("silent 3");
    EXPECT_EQ(FailureOf([&] { camera->SendSerialCmd(CBetterString("aet 9"), 200, 2); }), gRB + 11);
    camera->SendSerialCmd(CBetterString("aet 10"), 1000, 0);
    EXPECT_EQ(Received(), Lines({ "AET 9", "AET 9", "AET 9", "AET 10" }));
}

// The camera's cable pulled out halfway through a reply and plugged in again (the far end of the line hangs up and
// is back at once): that command fails, and the next goes over the board's line as before.
TEST_F(SnapperHamamatsuTest, ALineThatHungUpCarriesTheNextCommand)
{
    StartCamera();
    camera->InitSnapper();
    Cue("hangup");
    EXPECT_EQ(FailureOf([&] { camera->SendSerialCmd(CBetterString("aet 7"), 300, 0); }), gRB + 11);
    EXPECT_EQ(FailureOf([&] { camera->SendSerialCmd(CBetterString("aet 8"), 1000, 0); }), 0);
    const Lines received = Received();
    // Only the last two lines count, so whatever InitSnapper may have sent before them does not
    // matter.
    EXPECT_EQ(Lines(received.end() - 2, received.end()), Lines({ "AET 7", "AET 8" }));
    EXPECT_EQ(PeerLines("hung up").size(), 1u);
}

TEST_F(SnapperHamamatsuTest, LinesWaitAtMostThirtySecondsAndLongRepliesEndAt99Bytes)
{
    // Values from 1 to 30000 ms pass unchanged; zero, negative and larger ones all become 30000.
    for (auto [asked, waited] : { std::pair { 0l, 30000l }, { 40000l, 30000l }, { -5l, 30000l }, { 1l, 1l },
             { 30000l, 30000l }, { 250l, 250l } })
        EXPECT_EQ(SerialLineTimeout(asked), waited) << asked;
    StartCamera();
    // The reply is 120 letters long. The command's read ends after 99 of them, which are no echo,
    // and the 120 - 99 = 21 left over are still there for the next read.
    Cue("reply " + std::string(120, 'A') + "\\r");
    EXPECT_EQ(FailureOf([&] { camera->SendSerialCmd(CBetterString("aet 1"), 1000, 0); }), gRB + 12);
    CBetterString rest;
    SerialGetLine(grabber->GetBaseBoard(), rest, 1000);
    EXPECT_EQ(rest, CBetterString(std::string(21, 'A').c_str()));
}

TEST_F(SnapperHamamatsuTest, TheFirmwareVersionFallsBackToTheOlderQuery)
{
    StartCamera({ "--no-rom" });
    CBetterString text;
    // The number is read up to the letter, so "2.10a" gives 2.1, while the text keeps the reply
    // whole.
    EXPECT_DOUBLE_EQ(camera->GetROMVersion(&text), 2.1);
    EXPECT_EQ(text, "2.10a");
    EXPECT_EQ(Received(), Lines({ "?ROM", "?VER" }));
}

TEST_F(SnapperHamamatsuTest, AVersionWithoutANumberOrASilentCameraGivesNoVersion)
{
    StartCamera({ "--rom", "x" });
    EXPECT_TRUE(std::isnan(camera->GetROMVersion()));
    Cue("silent 1");
    // Silence comes back as "not a number" too and does not leave the call as a failure.
    EXPECT_TRUE(std::isnan(camera->GetROMVersion()));
}

TEST_F(SnapperHamamatsuTest, DataWidthsAreHeldToEightToSixteenBits)
{
    StartCamera();
    Cue("set cai-i 20");
    Cue("set cai-s 4");
    // The 20 bits reported for the high-speed width are cut to 16 and the 4 for slow scan are
    // raised to 8.
    camera->CalcCamWidths();
    EXPECT_EQ(camera->GetHighSpeedWidth(), 16);
    EXPECT_EQ(camera->GetSlowScanWidth(), 8);
}

TEST_F(SnapperHamamatsuTest, AGainOfHalfIsSentAs128AndReadsBackAsHalf)
{
    StartCamera();
    grabber->SetControlValue(7, 50);
    EXPECT_EQ(camera->GetGain(), 128);
    // The value has to come back as exactly 50: 128 is half of 256, while 128 of 255 would be
    // about 50.2.
    EXPECT_DOUBLE_EQ(grabber->GetControlValue(7), 50);
    const Lines received = Received();
    EXPECT_EQ(received.back(), "CEG 128");
    // Initialising on demand asked the firmware version first.
    EXPECT_EQ(received.front(), "?ROM");
    // The whole list of calls is compared, so an additional, missing or reordered parameter fails
    // as well.
    EXPECT_EQ(simcamera::Arguments("BASE_serial_set_parameter"),
        (std::vector<std::vector<long>> { { 0, 0 }, { 1, 9600 }, { 2, 8 }, { 3, 1 }, { 4, 0 }, { 8, 0 }, { 9, 1 } }));
    EXPECT_EQ(LogLines(kSnapperSerialLevel).size(), 1u) << "the firmware line";
}

TEST_F(SnapperHamamatsuTest, TheTimeOutOfACommandIsTheFrameTimeButAtLeastASecond)
{
    StartCamera();
    // 400 ms is less than the one-second minimum, so the minimum has to decide the wait.
    camera->FrameTime() = 400;
    Cue("silent 1");
    auto started = std::chrono::steady_clock::now();
    // Only one reply is held back, so a second attempt would have been answered: the failure shows
    // that a command without explicit arguments is sent once.
    EXPECT_EQ(FailureOf([&] { camera->SendSerialCmd(CBetterString("aet 1")); }), gRB + 11);
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    EXPECT_GE(waited.count(), 1000);
    // The bound lies below two seconds, so that a second full wait would be noticed.
    EXPECT_LT(waited.count(), 1900);
}

} // namespace
