// The Xillix models on the DIG-16 grabber: the PMI camera's control block, its binary exchanges against a camera
// script on the board's serial line (acknowledgement, replies and their statuses), the temperature against a
// Python reference, its frame table and its 'XPMI' record; the board-timed Xillix camera's binning and 'XL14'.

#include "CXillixCamera.h"
#include "CXillixPMI.h"
#include "SnapperFixture.h"

#include "controls/CArrowField.h"
#include "controls/CCheckBox.h"
#include "controls/CFixedWidthPopupPane.h"
#include "controls/CStaticText.h"
#include "support/NumpyScript.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CDirector.h"
#include "views/CWindow.h"

#include <cmath>
#include <cstring>

namespace {

using snapper_test::FailureOf;
using snapper_test::SnapperFixture;
using snapper_test::TestGrabber;

std::string Hex(const std::uint8_t* bytes, std::size_t count)
{
    std::string hex;
    for (std::size_t i = 0; i < count; ++i) {
        // Two digits and the closing zero. Each byte gives exactly two characters, so byte n of a
        // block starts at character 2n, which the substr calls below rely on.
        char two[3];
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        hex += two;
    }
    return hex;
}

// The subviews of that class in a pane, in the order made.
template <typename View> std::vector<View*> Subviews(CPane* pane)
{
    std::vector<View*> views;
    // Subviews are numbered from 1; the tests index the result from 0 in the order the panel made
    // its controls.
    for (long n = 1; n <= pane->CountSubviews(); ++n)
        if (auto* view = dynamic_cast<View*>(pane->GetNthSubview(n)))
            views.push_back(view);
    return views;
}

class SnapperXillixTest : public SnapperFixture {
protected:
    void StartCamera(long id, std::vector<std::string> options = {})
    {
        std::vector<std::string> command = { "/usr/bin/python3", PMI_PEER };
        command.insert(command.end(), options.begin(), options.end());
        StartModule({ {} }, command);
        grabber = MakeGrabber();
        const auto& cameras = grabber->GetCameras();
        for (std::size_t i = 0; i < cameras.size(); ++i)
            if (cameras[i]->GetID() == id)
                grabber->SetInput(short(3 + i));
        ASSERT_NE(grabber->GetCurrentCamera(), nullptr);
        // Makes sure that the model asked for is the current one, since the tests cast it to its
        // class. A fatal check leaves only this function, which has to return void for it.
        ASSERT_EQ(grabber->GetCurrentCamera()->GetID(), id);
    }
    // Valid only after StartCamera(13): with another model current the cast gives null, and that
    // is dereferenced here.
    CXillixPMI& PMI() { return *dynamic_cast<CXillixPMI*>(grabber->GetCurrentCamera()); }
    // The block is 14 bytes, so the string has 28 characters.
    std::string Block() { return Hex(PMI().GetControlBlock().data(), 14); }
    // The camera's part of the set-up panel in a window of its own.
    CPane* OpenPanel()
    {
        director = new CDirector(app.get());
        window = new CWindow(kDocumentWindowClass, Rect { 40, 40, 200, 340 }, nullptr, director);
        auto* pane = new CPane(window, window, 300, 160, 0, 0, sizFIXEDLEFT, sizFIXEDTOP);
        // The grabber fills the pane for its current camera, so StartCamera has to come before
        // this.
        grabber->SetupDialogPane(pane);
        return pane;
    }
    void TearDown() override
    {
        if (director) {
            // The camera's controls are given up while their window exists, then the window goes,
            // and its director last. Tests without a panel skip all three.
            grabber->TearDownDialogPane();
            delete window;
            director->Close(true);
        }
        grabber.reset();
        SnapperFixture::TearDown();
    }

    std::unique_ptr<TestGrabber> grabber;
    CDirector* director = nullptr;
    CWindow* window = nullptr;
};

std::vector<std::string> Texts(CPane* pane)
{
    std::vector<std::string> texts;
    for (CStaticText* text : Subviews<CStaticText>(pane)) {
        Handle shown = text->GetTextHandle();
        texts.emplace_back(*shown, std::size_t(GetHandleSize(shown)));
    }
    return texts;
}

// Where the view lies in its window (the panel's top left).
std::vector<long> Origin(CPane* view)
{
    LongRect frame;
    view->GetFrame(&frame);
    Rect inWindow;
    // The panel's pane lies at 0,0 in its window, so window coordinates are also positions within
    // the panel.
    view->FrameToWindR(&frame, &inWindow);
    return { inWindow.left, inWindow.top };
}

TEST_F(SnapperXillixTest, TheControlBlockCarriesExposureGainOffsetAndBinning)
{
    StartCamera(13);
    EXPECT_EQ(Block(), "dd000061000000ffffff0b000000") << "as constructed";
    PMI().SetExposure(1500);
    // The 16 bits hold the whole seconds in the upper six and the rest in units of 1.024 ms in the
    // lower ten: 1500 ms is 1 s and 500 / 1.024 = 488, so 1 * 1024 + 488 = 0x05e8.
    EXPECT_EQ(Block().substr(4, 4), "05e8") << "fraction 488 of 1.024 ms";
    EXPECT_EQ(PMI().GetFrameTime(), 2500);
    PMI().SetGain(1000);
    // The gain is stored as 4095 less its value: 4095 - 1000 = 3095 = 0xc17, three hexadecimal
    // digits or one and a half bytes.
    EXPECT_EQ(Block().substr(14, 3), "c17") << "inverted gain 3095";
    EXPECT_EQ(PMI().GetGain(), 1000);
    PMI().SetOffset(975);
    EXPECT_EQ(PMI().GetOffset(), 975);
    // The gain ends in the middle of a byte, so it is read again to show that setting the offset
    // left it alone.
    EXPECT_EQ(PMI().GetGain(), 1000);
    PMI().SetHBin(2);
    PMI().SetVBin(3);
    // Both binnings share one byte, each stored less one: the vertical 3 as the upper digit 2, the
    // horizontal 2 as the lower digit 1.
    EXPECT_EQ(Block().substr(8, 2), "21");
    PMI().SetShutterMode(3);
    EXPECT_EQ(PMI().GetShutterMode(), 3);
    PMI().SetExposure(70000);
    // Six bits give 64 different values for the seconds, so 70000 ms cannot be held and comes back
    // as 64000.
    EXPECT_EQ(PMI().GetControlValue(6), 64000.0) << "the six bits of whole seconds";
}

TEST_F(SnapperXillixTest, ExchangesAreAcknowledgedAndAnsweredAtNineThousandSixHundredEightNTwo)
{
    StartCamera(13);
    PMI().Initialise();
    EXPECT_EQ(PMI().GetCamWidth(), 12);
    EXPECT_EQ(PMI().GetDefaultGain(), 1700);
    EXPECT_EQ(PMI().GetDefaultOffset(), 975);
    // Initialising takes over the default gain that the camera reported. This changes the control
    // block, which then waits until PreGrab sends it.
    EXPECT_EQ(PMI().GetGain(), 1700);
    EXPECT_TRUE(PMI().IsUpdatePending());
    PMI().PreGrab();
    EXPECT_FALSE(PMI().IsUpdatePending());
    // Only the bits of 0x1A may still be set. The block last received began with "dd", so the
    // flags were cleared after sending and not before.
    EXPECT_EQ(PMI().GetControlBlock()[0] & ~0x1A, 0) << "the change flags are cleared after the update";
    const auto line = PeerLines("line ");
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.front(), "line 9600 8N2 none");
    const auto received = Stripped(PeerLines("rx "));
    ASSERT_GE(received.size(), 2u);
    // Thirteen zero bytes and a final 04: a request has the same 14 bytes as a control block.
    EXPECT_EQ(received.front(), "0000000000000000000000000004") << "the information request";
    EXPECT_EQ(received.back().substr(0, 2), "dd");
}

TEST_F(SnapperXillixTest, AWrongAcknowledgementOrStatusFailsWithItsCode)
{
    StartCamera(13);
    PMI().Initialise();
    // The reply starts with "b" where the good ones below start with "a", so the exchange fails at
    // the acknowledgement, with a code of its own.
    Cue("reply b" + std::string(14 * 4, '0') + "\\x02");
    EXPECT_EQ(FailureOf([&] { PMI().UpdateInfo(); }), gRB + 20);
    std::string zeros;
    for (int i = 0; i < 14; ++i)
        zeros += "\\x00";
    Cue("reply a" + zeros + "\\x03");
    // The acknowledgement and the 14 bytes are accepted here and the closing status 03 is not; the
    // update below refuses a closing 02 with a different code.
    EXPECT_EQ(FailureOf([&] { PMI().GetTemperature(); }), gRB + 21);
    // Changes a setting, so that there is an update to send.
    PMI().SetLowNoise(true);
    Cue("reply a" + zeros + "\\x02");
    EXPECT_EQ(FailureOf([&] { PMI().SendCameraUpdate(); }), gRB + 22);
    // A failed update stays pending, so the second call sends the same settings again and
    // succeeds.
    EXPECT_TRUE(PMI().IsUpdatePending());
    EXPECT_EQ(FailureOf([&] { PMI().SendCameraUpdate(); }), 0) << "the camera goes on";
}

TEST_F(SnapperXillixTest, TheTemperatureOfTheCountsEqualsItsPythonReference)
{
    StartCamera(13);
    // Before Initialise there is no reading, and the call answers with "not a number" instead of
    // failing.
    EXPECT_TRUE(std::isnan(PMI().GetTemperature()));
    PMI().Initialise();
    Cue("set counts 1234");
    const double measured = PMI().GetTemperature();
    const std::string reference
        = quorvex_test::NumpyOutput("import math\n"
                                    "def t(c):\n"
                                    "    l = math.log(c * 2.319 + 5000)\n"
                                    "    return 1 / (0.001008222 + 0.000270117 * l + 7.3e-08 * l ** 3) - 273.15\n"
                                    "print('%.9f %.9f' % (t(0), t(1234)))\n",
            {});
    double zero = 0, counts = 0;
    // Stops when Python printed something other than two numbers; both would otherwise stay 0 and
    // the comparisons would mislead.
    ASSERT_EQ(std::sscanf(reference.c_str(), "%lf %lf", &zero, &counts), 2) << reference;
    EXPECT_NEAR(CXillixPMI::TemperatureOfCounts(0), zero, 1e-8);
    // Checks the reference itself: a count of 0 means a resistance of 5000, which is very nearly
    // 25 degrees.
    EXPECT_NEAR(zero, 25.0, 0.05);
    EXPECT_NEAR(measured, counts, 1e-8);
}

TEST_F(SnapperXillixTest, TheFrameTableAndBinningAboveOneTurnLowNoiseOff)
{
    StartCamera(13);
    // Ones are no plausible frame, so it shows whether GetFrameRect wrote anything.
    Rect frame = { 1, 1, 1, 1 };
    PMI().GetFrameRect(&frame);
    EXPECT_EQ(frame.left, 1) << "left as it is before initialisation";
    PMI().Initialise();
    PMI().SetHBin(2);
    PMI().SetVBin(3);
    PMI().GetFrameRect(&frame);
    // The frame for a horizontal binning of 2 and a vertical of 3 is 667 - 19 = 648 columns by 344
    // - 2 = 342 lines.
    EXPECT_EQ((std::vector<short> { frame.left, frame.top, frame.right, frame.bottom }),
        (std::vector<short> { 19, 2, 667, 344 }));
    // Low noise goes only with both binnings at 1, so they are set back before it is switched on.
    PMI().SetHBin(1);
    PMI().SetVBin(1);
    EXPECT_TRUE(PMI().DoSetupDialogCommand(gRB + 9));
    EXPECT_TRUE(PMI().GetLowNoise());
    PMI().SetVBin(2);
    // No panel is open in this test: the command above and this call have to work on the camera's
    // settings alone.
    PMI().CameraToSetupDialog();
    EXPECT_FALSE(PMI().GetLowNoise());
}

// The PMI's panel shows the shutter mode, both binnings and the low-noise mode; its pop-up, arrow fields and
// check box set them, and a binning above 1 switches low noise off and disables its box.
TEST_F(SnapperXillixTest, ThePMIPanelShowsTheSettingsAndSetsThem)
{
    StartCamera(13);
    PMI().Initialise();
    // Set before the panel is opened, so that the pop-up has to take it from the camera and not
    // from a default.
    PMI().SetShutterMode(2);
    CPane* pane = OpenPanel();
    const auto popups = Subviews<CFixedWidthPopupPane>(pane);
    const auto fields = Subviews<CArrowField>(pane);
    const auto boxes = Subviews<CCheckBox>(pane);
    // These counts have to stop the test when wrong, as the vectors are indexed from here on.
    ASSERT_EQ(popups.size(), 1u);
    ASSERT_EQ(fields.size(), 2u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Texts(pane), (std::vector<std::string> { "Shutter:", "Binning:", "H", "V" }));
    EXPECT_EQ(Origin(fields[0]), (std::vector<long> { 93, 24 }));
    EXPECT_EQ(Origin(fields[1]), (std::vector<long> { 176, 24 }));
    EXPECT_EQ(Origin(boxes[0]), (std::vector<long> { 0, 50 }));
    EXPECT_EQ(popups[0]->GetValue(), 2);
    // 16 is also the most the control block can carry, since each binning is stored less one in
    // four bits.
    EXPECT_EQ(fields[0]->GetMax(), 16);
    EXPECT_EQ(fields[1]->GetValue(), 1);

    popups[0]->SetValue(3);
    // The pop-up is given its new value and then told of the choice, as when the user picks an
    // item.
    popups[0]->NewMenuSelection(3);
    EXPECT_EQ(PMI().GetShutterMode(), 3);
    boxes[0]->SetValue(1);
    // The box is ticked before its command is given, which is the order of a click.
    EXPECT_TRUE(grabber->DoSetupDialogCommand(gRB + 9));
    EXPECT_TRUE(PMI().GetLowNoise());
    EXPECT_TRUE(boxes[0]->IsViewEnabled());
    // A command that belongs to no control of the panel is reported as not handled.
    EXPECT_FALSE(grabber->DoSetupDialogCommand(gRB + 30));

    fields[1]->ClickUp();
    fields[1]->ClickUp();
    // Two clicks take the vertical binning from 1 to 3, and the release ends them. The second
    // field is the vertical one.
    fields[1]->ClickReleased();
    fields[0]->ClickUp();
    fields[0]->ClickReleased();
    EXPECT_EQ(PMI().GetHBin(), 2);
    EXPECT_EQ(PMI().GetVBin(), 3);
    EXPECT_EQ(Block().substr(8, 2), "21");
    // The binning above 1 reached through the arrows switches low noise off in the camera, and the
    // box is both cleared and disabled.
    EXPECT_FALSE(PMI().GetLowNoise());
    EXPECT_FALSE(boxes[0]->IsChecked());
    EXPECT_FALSE(boxes[0]->IsViewEnabled());
    Rect frame;
    PMI().GetFrameRect(&frame);
    EXPECT_EQ((std::vector<short> { frame.left, frame.top, frame.right, frame.bottom }),
        (std::vector<short> { 19, 2, 667, 344 }));
}

TEST_F(SnapperXillixTest, TheXPMIAndXL14RecordsAreWhatStructReads)
{
    StartCamera(13);
    PMI().SetShutterMode(2);
    PMI().SetHBin(4);
    PMI().SetVBin(16);
    Handle record = PMI().SaveSettingsToHandle();
    // Four bytes of tag, three 16-bit numbers, one byte for low noise and 13 unused ones make 24.
    ASSERT_EQ(GetHandleSize(record), 24);
    const std::string hex = Hex(reinterpret_cast<std::uint8_t*>(*record), 24);
    DisposeHandle(record);
    const std::string out = quorvex_test::NumpyOutput(
        "import struct\nprint(struct.unpack('>4s3hB13x', bytes.fromhex('" + hex + "')))\n", {});
    EXPECT_EQ(out, "(b'XPMI', 2, 4, 16, 0)\n");
    Handle bad = NewHandleClear(24);
    // The text contains zero bytes, so its length is given: the tag, mode 7, horizontal binning 0,
    // vertical binning 2 and a low-noise byte of 5. Mode and horizontal binning are out of range
    // and become 1, the 2 is kept, and low noise ends up off.
    std::memcpy(*bad, "XPMI\x00\x07\x00\x00\x00\x02\x05", 11);
    PMI().RestoreSettingsFromHandle(bad);
    EXPECT_EQ(
        (std::vector<long> { PMI().GetShutterMode(), PMI().GetHBin(), PMI().GetVBin(), long(PMI().GetLowNoise()) }),
        (std::vector<long> { 1, 1, 2, 0 }));
    DisposeHandle(bad);
    EXPECT_EQ(FailureOf([&] { PMI().RestoreSettingsFromHandle(nullptr); }), -108);

    // What struct packs restores and is saved again byte for byte, the board-timed camera's record too.
    const std::string packed = quorvex_test::NumpyOutput("import struct\n"
                                                         "print(struct.pack('>4s3hB13x', b'XPMI', 3, 1, 1, 1).hex())\n"
                                                         "print(struct.pack('>4sH12x', b'XL14', 1).hex())\n",
        {});
    const std::string pmi = packed.substr(0, packed.find('\n'));
    // The second line begins one past the first one's line end, and its 36 digits are 18 bytes:
    // the tag, one 16-bit number and 12 unused bytes.
    const std::string xl14 = packed.substr(pmi.size() + 1, 36);
    // Takes the common base class, so that both models run through the same steps; the record
    // comes back in hexadecimal to be compared with what went in.
    auto roundTrip = [](CDIG16Camera& camera, const std::string& hex) {
        Handle in = NewHandleClear(long(hex.size() / 2));
        for (std::size_t i = 0; i < hex.size() / 2; ++i)
            reinterpret_cast<std::uint8_t*>(*in)[i] = std::uint8_t(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
        camera.RestoreSettingsFromHandle(in);
        // The caller owns both handles: the one passed in may go as soon as the settings are
        // restored, and the saved one is disposed of once its bytes are copied.
        DisposeHandle(in);
        Handle out = camera.SaveSettingsToHandle();
        const std::string saved = Hex(reinterpret_cast<std::uint8_t*>(*out), std::size_t(GetHandleSize(out)));
        DisposeHandle(out);
        return saved;
    };
    EXPECT_EQ(roundTrip(PMI(), pmi), pmi);
    // Low noise survives this time because the packed record has both binnings at 1.
    EXPECT_TRUE(PMI().GetLowNoise());
    // Made directly on the grabber, as the grabber's current camera is the PMI.
    CXillixCamera timed(grabber.get());
    EXPECT_EQ(roundTrip(timed, xl14), xl14);
    EXPECT_EQ(timed.GetBinning(), 1);
}

TEST_F(SnapperXillixTest, TheBoardTimedXillixBinsWithItsSecondCameraType)
{
    StartCamera(11);
    auto& camera = *dynamic_cast<CXillixCamera*>(grabber->GetCurrentCamera());
    // Control 17 is the binning. Here 1 means on and changes the camera type to 4098; without
    // binning it is 4097.
    camera.SetControlValue(17, 1);
    EXPECT_EQ(camera.GetCameraType(), 4098);
    // Only the latest call to each library function is looked at, the one that switching the
    // binning caused.
    EXPECT_EQ(simcamera::Arguments("DIG16_set_X1400_ctrl").back(), std::vector<long> { 8 });
    EXPECT_EQ(simcamera::Arguments("DIG16_set_timer").back(), (std::vector<long> { 2, 30000, 0 }));
    Rect frame;
    camera.GetFrameRect(&frame);
    EXPECT_EQ((std::vector<short> { frame.left, frame.top, frame.right, frame.bottom }),
        (std::vector<short> { 32, 2, 668, 516 }));
    EXPECT_EQ(camera.GetCustomControlName(17).View(), "Binning");
    Handle record = camera.SaveSettingsToHandle();
    ASSERT_EQ(GetHandleSize(record), 18);
    EXPECT_EQ(quorvex_test::NumpyOutput("import struct\nprint(struct.unpack('>4sH12x', bytes.fromhex('"
                      + Hex(reinterpret_cast<std::uint8_t*>(*record), 18) + "')))\n",
                  {}),
        "(b'XL14', 1)\n");
    // Byte 5 is the low half of the big-endian binning after the four-byte tag. 9 is neither on
    // nor off and is read as 0.
    reinterpret_cast<std::uint8_t*>(*record)[5] = 9;
    camera.RestoreSettingsFromHandle(record);
    EXPECT_EQ(camera.GetBinning(), 0);
    DisposeHandle(record);
}

// The board-timed Xillix's panel has one check box for its binning.
TEST_F(SnapperXillixTest, TheXillixBinningCheckBoxFollowsAndSetsTheBinning)
{
    StartCamera(11);
    auto& camera = *dynamic_cast<CXillixCamera*>(grabber->GetCurrentCamera());
    CPane* pane = nullptr;
    // Wrapped so that a failure while the panel is built is reported by its number and the test
    // stops before it uses the pane.
    ASSERT_EQ(FailureOf([&] { pane = OpenPanel(); }), 0);
    const auto boxes = Subviews<CCheckBox>(pane);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0]->IsChecked());
    bool handled = false;
    // The command switches the binning over: the first call turns it on and ticks the box, and the
    // second below returns to type 4097.
    ASSERT_EQ(FailureOf([&] { handled = grabber->DoSetupDialogCommand(gRB + 1); }), 0);
    EXPECT_TRUE(handled);
    EXPECT_EQ(camera.GetBinning(), 1);
    EXPECT_EQ(camera.GetCameraType(), 4098);
    EXPECT_TRUE(boxes[0]->IsChecked());
    EXPECT_TRUE(grabber->DoSetupDialogCommand(gRB + 1));
    EXPECT_EQ(camera.GetCameraType(), 4097);
    // Command 9 is the PMI's low-noise box; this model has no such control and leaves the command
    // unhandled.
    EXPECT_FALSE(grabber->DoSetupDialogCommand(gRB + 9));
}

} // namespace
