// The video digitizer grabber over a fake digitizer component registered with the platform's Component Manager:
// its identity, depths and rectangles, sub-sampling, frames played through into images, a failed grab, inputs,
// standards and the picture controls, and its registration by the acquisition manager.

#include "CVDIGFrameGrabber.h"
#include "HubFixture.h"
#include "foundation/CStringTable.h"
#include "foundation/SystemChecks.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/events/Components.h"

#include <array>
#include <map>

namespace {

// What the fake digitizer was told and answers; shared with the test, which keeps it.
struct DigitizerScript {
    SInt32 outputFlags = 0;
    // Both standards are offered by default, which is why the standards test expects the enabled
    // mask 3.
    SInt32 inputFlags = digiInDoesNTSC | digiInDoesPAL;
    // Returned by GetDMADepths after both depths have been written, so an error can come together
    // with a plausible depth mask that the grabber must then ignore.
    OSErr dmaResult = noErr;
    // A mask of depth flags, not a pixel size. With both flags set and no preferred depth, the
    // tests expect the grabber to settle on 0x20.
    SInt32 supportedDepths = 0x20 | 0x100;
    SInt32 preferredDepth = 0;
    Rect active = { 0, 0, 480, 640 };
    Rect maximum = { 0, 0, 486, 648 };
    Rect blanking = { 0, 0, 20, 640 };
    // The true number of inputs; GetNumberOfInputs answers one less.
    short inputCount = 2;
    // Indexed by the digitizer's zero-based input. The 7 is neither composite nor S-Video, so it
    // exercises the grabber's fallback name.
    std::array<short, 3> formats = { compositeIn, sVideoIn, 7 };
    OSErr grabResult = noErr;
    UInt8 shade = 0x40;
    // A control without an entry here counts as unimplemented. The three values are the middle,
    // the bottom and the top of the 16-bit range, which makes the scaling easy to check.
    std::map<int, unsigned short> controls = { { toolbox::VideoDigitizer::kBrightness, 32768 },
        { toolbox::VideoDigitizer::kHue, 0 }, { toolbox::VideoDigitizer::kSaturation, 65535 } };
    // Told:
    short input = -1;
    std::vector<short> standards;
    Rect digitizerRect = {};
    Rect playThrough = {};
    // Counts attempts, failed ones included.
    int grabs = 0;
};

// Keeps its answers and records in the script and only the play-through destination in itself, so
// a test can change an answer or read a record while the grabber holds the component open.
class FakeDigitizer : public toolbox::VideoDigitizer {
public:
    explicit FakeDigitizer(DigitizerScript& script)
        : script(script)
    {
    }
    VideoDigitizerError GetDigitizerInfo(DigitizerInfo* info) override
    {
        info->inputCapabilityFlags = script.inputFlags;
        info->outputCapabilityFlags = script.outputFlags;
        return noErr;
    }
    VideoDigitizerError GetDMADepths(SInt32* supported, SInt32* preferred) override
    {
        *supported = script.supportedDepths;
        *preferred = script.preferredDepth;
        return script.dmaResult;
    }
    // Gives the highest zero-based input number, not the count: an inputCount of 2 is answered
    // with 1.
    VideoDigitizerError GetNumberOfInputs(short* inputs) override
    {
        *inputs = short(script.inputCount - 1);
        return noErr;
    }
    VideoDigitizerError GetInputFormat(short input, short* format) override
    {
        // An inputCount of 4 makes the grabber ask for input 3, which has no format, and the
        // paramErr from here ends its list early.
        if (input < 0 || input >= short(script.formats.size()))
            return paramErr;
        *format = script.formats[size_t(input)];
        return noErr;
    }
    VideoDigitizerError SetInput(short input) override
    {
        script.input = input;
        return noErr;
    }
    VideoDigitizerError GetInput(short* input) override
    {
        *input = script.input;
        return noErr;
    }
    VideoDigitizerError SetInputStandard(short standard) override
    {
        script.standards.push_back(standard);
        return noErr;
    }
    VideoDigitizerError GetActiveSrcRect(short, Rect* r) override { return Give(script.active, r); }
    VideoDigitizerError GetMaxSrcRect(short, Rect* r) override { return Give(script.maximum, r); }
    VideoDigitizerError GetVBlankRect(short, Rect* r) override { return Give(script.blanking, r); }
    VideoDigitizerError SetDigitizerRect(const Rect& r) override
    {
        script.digitizerRect = r;
        return noErr;
    }
    // Only remembers where to draw. The pixels are written by GrabOneFrame, so this has to be
    // called before it.
    VideoDigitizerError SetPlayThruDestination(PixMapHandle pixels, const Rect& r, MatrixRecord*, RgnHandle) override
    {
        destination = pixels;
        script.playThrough = r;
        return noErr;
    }
    // Paints the play-through rectangle's first byte of each row with the shade.
    VideoDigitizerError GrabOneFrame() override
    {
        ++script.grabs;
        // Returns before any pixel is touched, so whatever the destination held from an earlier
        // grab is still there. That is the stale frame the failure test guards against.
        if (script.grabResult != noErr)
            return script.grabResult;
        PixMap& map = **destination;
        // The top bits of a PixMap's rowBytes are flags, not length, and have to be masked off
        // before the value is used as a stride.
        const long rowBytes = map.rowBytes & 0x3FFF;
        // A 32-bit map gives 4 and an 8-bit one gives 1. Depths below 8 would divide to 0, so they
        // are raised to 1.
        const long bytesPerPixel = std::max<long>(1, map.pixelSize / 8);
        // The rectangle is in the map's own coordinates, whose origin need not be 0, so
        // bounds.left is subtracted here and bounds.top in the loop.
        const long column = script.playThrough.left - map.bounds.left;
        for (long y = script.playThrough.top; y < script.playThrough.bottom; ++y)
            map.baseAddr[(y - map.bounds.top) * rowBytes + column * bytesPerPixel] = char(script.shade);
        return noErr;
    }
    VideoDigitizerError GetControl(Control control, unsigned short* value) override
    {
        auto found = script.controls.find(control);
        if (found == script.controls.end())
            return digiUnimpErr;
        *value = found->second;
        return noErr;
    }
    VideoDigitizerError SetControl(Control control, unsigned short value) override
    {
        // Creates the entry if there is none, so a control that has once been written is answered
        // by GetControl from then on.
        script.controls[control] = value;
        return noErr;
    }

private:
    static VideoDigitizerError Give(const Rect& from, Rect* to)
    {
        *to = from;
        return noErr;
    }

    DigitizerScript& script;
    PixMapHandle destination = nullptr;
};

constexpr OSType kMaker = 'FAKE';

// A registered fake digitizer named name, unregistered when the test is done.
class RegisteredDigitizer {
public:
    // The factory keeps the script pointer, not a copy, so the script must outlive every component
    // opened from this registration.
    RegisteredDigitizer(const char* name, DigitizerScript* script, OSType subtype = 'cam1')
    {
        Str255 text;
        CopyCStringToPascal(name, text);
        component = toolbox::RegisterComponent({ videoDigitizerComponentType, subtype, kMaker, 0, 0 }, text,
            [script]() -> std::unique_ptr<toolbox::ComponentImplementation> {
                // A null script stands for a digitizer that is registered and can be found, but
                // yields no implementation when it is opened.
                if (!script)
                    return nullptr;
                return std::make_unique<FakeDigitizer>(*script);
            });
    }
    ~RegisteredDigitizer() { toolbox::UnregisterComponent(component); }
    // A copy would unregister the same component a second time.
    RegisteredDigitizer(const RegisteredDigitizer&) = delete;
    RegisteredDigitizer& operator=(const RegisteredDigitizer&) = delete;

    Component component;
};

bool SameRect(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// The image stays locked while its base address is read. For an 8-bit image the result is the
// pixel in column 0, the one GrabOneFrame paints when the play-through rectangle starts at the
// left edge.
UInt8 FirstByteOfRow(CGWorld& image, long row)
{
    CGWLocker locker(&image, false);
    return UInt8(image.GetBaseAddress()[row * image.GetRowBytes()]);
}

class VDIGFrameGrabberTest : public HubFixture {
protected:
    // The registration ends when this returns, but the grabber is constructed before that and has
    // its digitizer by then. Each call registers afresh, so a test can open several grabbers one
    // after another, each reading the script as it stands at that moment.
    std::unique_ptr<CVDIGFrameGrabber> Open()
    {
        RegisteredDigitizer registered("Fake Cam", &script);
        return std::make_unique<CVDIGFrameGrabber>(registered.component);
    }

    DigitizerScript script;
};

TEST_F(VDIGFrameGrabberTest, TheDigitizerGivesItsIdentityDepthAndRectangles)
{
    struct Case {
        SInt32 outputFlags;
        OSErr dmaResult;
        SInt32 supported, preferred;
        long flags;
        SInt32 depth;
    };
    // With DMA depths available, a preferred depth wins (8 in the third row, though only 0x20 is
    // listed), and without one the supported mask decides. If the DMA call fails, the output flags
    // decide instead: digiOutDoes32 gives 0x20, and no flags give 0x100 even though the mask says
    // 0x20.
    const Case cases[] = {
        { 0, noErr, 0x20 | 0x100, 0, 0, 0x20 },
        { digiOutDoesQuarter, noErr, 0x100, 0, kSubSampleBy2, 0x100 },
        { digiOutDoesSixteenth, noErr, 0x20, 8, kSubSampleBy4, 8 },
        { digiOutDoesQuarter | digiOutDoesSixteenth | digiOutDoes32, digiUnimpErr, 0, 0, 3, 0x20 },
        { 0, digiUnimpErr, 0x20, 0, 0, 0x100 },
    };
    for (const Case& c : cases) {
        // Starts each case from the defaults, so that nothing set or recorded for the previous one
        // carries over.
        script = DigitizerScript();
        script.outputFlags = c.outputFlags;
        script.dmaResult = c.dmaResult;
        script.supportedDepths = c.supported;
        script.preferredDepth = c.preferred;
        auto grabber = Open();
        EXPECT_EQ(grabber->GetFlags(), c.flags) << c.outputFlags;
        EXPECT_EQ(grabber->GetPreferredDepth(), c.depth) << c.outputFlags << " " << c.dmaResult;
    }
    // The cases above have each opened a grabber, and the standards recorded then would break the
    // check below for exactly one entry.
    script = DigitizerScript();
    auto grabber = Open();
    EXPECT_EQ(grabber->GetName(), "Video digitizer: Fake Cam");
    EXPECT_EQ(grabber->GetManufacturer(), kMaker);
    EXPECT_EQ(grabber->GetCardID(), UInt32('cam1'));
    // The script starts at -1, so 0 shows that opening the grabber selected an input itself.
    EXPECT_EQ(script.input, 0) << "the first input";
    EXPECT_EQ(script.standards, (std::vector<short> { ntscIn }));
    EXPECT_EQ(grabber->GetInputStandard(), 1);
    Rect r;
    grabber->GetFrameRect(&r);
    EXPECT_TRUE(SameRect(r, script.active));
    grabber->GetMaxRect(&r);
    EXPECT_TRUE(SameRect(r, script.maximum));
    grabber->GetVBLRect(&r);
    EXPECT_TRUE(SameRect(r, script.blanking));
}

TEST_F(VDIGFrameGrabberTest, SubSamplingTwoHalvesTheRectanglesAndAsksForTwiceTheArea)
{
    script.outputFlags = digiOutDoesQuarter;
    script.supportedDepths = 0x100;
    auto grabber = Open();
    // The rectangles reported from here on are the digitizer's divided by two: 480 x 640 becomes
    // 240 x 320, 486 x 648 becomes 243 x 324, and the 20 blanking lines become 10.
    grabber->SetSubSample(2);
    Rect r;
    grabber->GetFrameRect(&r);
    EXPECT_TRUE(SameRect(r, Rect { 0, 0, 240, 320 }));
    grabber->GetMaxRect(&r);
    EXPECT_TRUE(SameRect(r, Rect { 0, 0, 243, 324 }));
    grabber->GetVBLRect(&r);
    EXPECT_TRUE(SameRect(r, Rect { 0, 0, 10, 320 }));

    // Requests are in sub-sampled pixels. The digitizer is therefore asked for every edge doubled,
    // 10, 20, 110, 220 becoming 20, 40, 220, 440, while the play-through keeps the requested size.
    Rect requested = { 10, 20, 110, 220 };
    CGWorld* preview = grabber->CapturePreview(&requested);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetDepth(), 8) << "the 8-bit grey DMA depth";
    EXPECT_TRUE(SameRect(script.digitizerRect, Rect { 20, 40, 220, 440 }));
    EXPECT_TRUE(SameRect(script.playThrough, requested));

    Rect frame = { 0, 0, 100, 100 };
    CGWorld image(&frame, 8, nullptr, 0);
    // The 50 x 50 source doubles to 100 x 100 digitizer pixels. Finding the shade in row 99, the
    // image's last, shows that the frame reaches the bottom of the destination.
    Rect source = { 0, 0, 50, 50 }, destination = { 0, 0, 100, 100 };
    grabber->CaptureFrame(&image, &source, &destination);
    EXPECT_TRUE(SameRect(script.digitizerRect, Rect { 0, 0, 100, 100 }));
    EXPECT_EQ(FirstByteOfRow(image, 99), script.shade);
}

TEST_F(VDIGFrameGrabberTest, AFailedGrabIsReportedAndNeverAnsweredWithAStaleFrame)
{
    auto grabber = Open();
    Rect requested = { 0, 0, 30, 40 };
    // A first good preview is needed, so that there is an old frame the failing grab could wrongly
    // hand out.
    ASSERT_NE(grabber->CapturePreview(&requested), nullptr);
    script.grabResult = -2208;
    EXPECT_EQ(FailureOf([&] { grabber->CapturePreview(&requested); }), -2208);
    EXPECT_EQ(grabber->GetPreviewImage(), nullptr) << "the earlier frame is not kept as the preview";

    Rect frame = { 0, 0, 30, 40 };
    CGWorld image(&frame, 8, nullptr, 0);
    {
        // The inner block unlocks the image again before it is passed to CaptureFrame.
        CGWLocker locker(&image, false);
        image.GetBaseAddress()[0] = char(0x11);
    }
    EXPECT_EQ(FailureOf([&] { grabber->CaptureFrame(&image, nullptr, nullptr); }), -2208);
    std::vector<std::string> logged;
    for (const std::string& line : LogLines(512)) {
        if (line.rfind("The video digitizer failed", 0) == 0)
            logged.push_back(line);
    }
    // One line for the failed preview and one for the failed capture.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].rfind("The video digitizer failed: ", 0), 0u) << logged[0];
    EXPECT_NE(logged[0].find("(-2208)"), std::string::npos) << logged[0];

    // The same grabber must recover once the digitizer does. The new shade differs from the 0x40
    // of the first preview and the 0x11 put into the image, so only a fresh frame can pass.
    script.grabResult = noErr;
    script.shade = 0x22;
    grabber->CaptureFrame(&image, nullptr, nullptr);
    EXPECT_EQ(FirstByteOfRow(image, 0), 0x22);
}

TEST_F(VDIGFrameGrabberTest, AFrameThatDoesNotCoverTheImageClearsItFirst)
{
    auto grabber = Open();
    // Larger than the 480 x 640 frame both ways. Centred, the frame leaves 60 rows above it and 80
    // columns to its left, so the marked corner pixel lies outside it and only clearing can change
    // it.
    Rect frame = { 0, 0, 600, 800 };
    CGWorld image(&frame, 8, nullptr, 0);
    {
        CGWLocker locker(&image, false);
        image.GetBaseAddress()[0] = char(0x33);
    }
    grabber->CaptureFrame(&image, nullptr, nullptr);
    EXPECT_LT(script.playThrough.right - script.playThrough.left, 800) << "the 640 x 480 frame is centred";
    EXPECT_EQ(FirstByteOfRow(image, 0), 0) << "cleared to white, index 0";
    EXPECT_EQ(script.grabs, 1);
}

TEST_F(VDIGFrameGrabberTest, PictureControlsAreScaledBothWays)
{
    auto grabber = Open();
    // The grabber's control numbers are one above the digitizer's, as the subtraction in the loop
    // below shows.
    EXPECT_EQ(grabber->GetListOfControls(false), (std::set<long> { 1, 3, 5 })) << "only the controls it answers";
    EXPECT_EQ(grabber->GetControlValue(1), 0);
    EXPECT_EQ(grabber->GetControlValue(3), -180);
    EXPECT_EQ(grabber->GetControlValue(5), 50);
    EXPECT_EQ(grabber->GetControlValue(6), 0);
    struct Case {
        long id;
        double shown;
        unsigned short written;
    };
    // Hue runs from -180 to 180 and saturation from -50 to 50 over 0 to 65535. That range has no
    // whole middle, so brightness 0 is written as 32767, while the 32768 of the script also reads
    // back as 0.
    const Case cases[] = { { 3, -180, 0 }, { 3, 180, 65535 }, { 1, 0, 32767 }, { 5, 50, 65535 }, { 5, -50, 0 } };
    for (const Case& c : cases) {
        grabber->SetControlValue(c.id, c.shown);
        const int control = int(c.id - 1);
        EXPECT_EQ(script.controls[control], c.written) << c.id << " " << c.shown;
        EXPECT_EQ(grabber->GetControlValue(c.id), c.shown) << c.id;
    }
}

TEST_F(VDIGFrameGrabberTest, InputsAndStandards)
{
    auto grabber = Open();
    CStringTable inputs;
    unsigned long enabled = 0;
    grabber->GetInputList(&inputs, &enabled);
    ASSERT_EQ(inputs.GetNumItems(), 2);
    EXPECT_EQ(*inputs.NthItem(1), "Composite");
    EXPECT_EQ(*inputs.NthItem(2), "S-Video");
    EXPECT_EQ(enabled, 0xFFFFFFFFu);

    script.inputCount = 4;
    CStringTable partial;
    // Preset so that the check can tell that a list cut short leaves the mask as it was.
    enabled = 7;
    grabber->GetInputList(&partial, &enabled);
    EXPECT_EQ(partial.GetNumItems(), 3) << "the fourth input's format cannot be had";
    EXPECT_EQ(*partial.NthItem(3), "Other input");
    EXPECT_EQ(enabled, 7u);

    // Inputs count from 1 in the grabber and from 0 in the digitizer, hence 1 in the script and 2
    // from GetInput.
    grabber->SetInput(2);
    EXPECT_EQ(script.input, 1);
    EXPECT_EQ(grabber->GetInput(), 2);

    CStringTable standards;
    grabber->GetInputStandardList(&standards, &enabled);
    // All three standards are listed whatever the digitizer can do; the mask tells which of them
    // can be chosen.
    EXPECT_EQ(standards.GetNumItems(), 3);
    EXPECT_EQ(enabled, 3u) << "NTSC and PAL";
    grabber->SetInputStandard(2);
    EXPECT_EQ(script.standards.back(), palIn);
    const size_t calls = script.standards.size();
    // The grabber remembers the choice even though nothing is passed on, so GetInputStandard and
    // the digitizer's last standard may differ.
    grabber->SetInputStandard(4);
    EXPECT_EQ(grabber->GetInputStandard(), 4);
    EXPECT_EQ(script.standards.size(), calls) << "no call for a standard the digitizer does not know";
}

TEST_F(VDIGFrameGrabberTest, WithoutAComponentTheGrabberIsInert)
{
    CVDIGFrameGrabber grabber(nullptr);
    Rect requested = { 0, 0, 10, 10 };
    EXPECT_EQ(grabber.CapturePreview(&requested), nullptr);
    EXPECT_EQ(grabber.GetInput(), 0);
    EXPECT_EQ(grabber.GetControlValue(1), 0);
    EXPECT_TRUE(grabber.GetListOfControls(false).empty());
}

// The acquisition manager registers a grabber for every digitizer it finds and logs one that will not open.
class DigitizerRegistrationTest : public VDIGFrameGrabberTest {
protected:
    // The flag and both registrations must be in place before the base SetUp runs, because the
    // test finds the grabber already registered when it starts.
    void SetUp() override
    {
        // Digitizers are looked for where the system's second dynamic library is present.
        savedFlags = gImportFlags;
        gImportFlags.libraryFlag2 = 1;
        working = std::make_unique<RegisteredDigitizer>("Fake Cam", &script);
        broken = std::make_unique<RegisteredDigitizer>("Broken", nullptr, 'brkn');
        VDIGFrameGrabberTest::SetUp();
    }
    void TearDown() override
    {
        // The hub goes first, while the components are still registered, and the global flags are
        // restored last so that later tests see them unchanged.
        VDIGFrameGrabberTest::TearDown();
        broken.reset();
        working.reset();
        gImportFlags = savedFlags;
    }
    // Members rather than locals, so that the registrations last through the whole test, unlike
    // the one in Open.
    std::unique_ptr<RegisteredDigitizer> working, broken;
    dllFlags savedFlags {};
};

TEST_F(DigitizerRegistrationTest, EveryDigitizerFoundBecomesAGrabber)
{
    CGrabberRegistry* registry = hub->GetRegistry();
    // The digitizer that opened is the fourth and last; the broken one adds no entry, only the log
    // line checked below.
    ASSERT_EQ(registry->GetNumItems(), 4);
    auto* digitizer = dynamic_cast<CVDIGFrameGrabber*>(Grabber(4));
    ASSERT_NE(digitizer, nullptr);
    EXPECT_EQ(digitizer->GetName(), "Video digitizer: Fake Cam");
    bool logged = false;
    // The whole line is compared, so the component's name and the error number must both be right.
    for (const std::string& line : LogLines(512))
        logged |= line == "The video digitizer Broken could not be opened (error -108).";
    EXPECT_TRUE(logged);
}

} // namespace
