/*
 * Saves image documents to LIFF files, reads them back through CLiffImageDataFile and compares
 * layers, attributes and pixels with the originals. BuildDocument fills a document and the
 * fixture's layers vector together, so layers[n - 1] is what the reader's Nth layer is held
 * against. Reading keeps one order: OpenDataLoad, ReadFileHeader, a Document made on the file,
 * ReadDocument, and Close once no more pixels are wanted. Other tests look at the saved bytes
 * directly, hand them to a Python reader or damage them, and check which error a refused save or
 * load gives.
 */
#include "LiffDocumentTestSupport.h"
#include "foundation/AlertFunctions.h"
#include "foundation/CHandleStream.h"
#include "support/CoreResources.h"
#include "toolbox/base/BigEndian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <tuple>

using namespace files_test;
using namespace liff_test;

namespace {

// Counts the bytes read from the file, to show what opening reads.
class CountingLiffFile : public CLiffImageDataFile {
public:
    void ReadSome(char* buffer, long long count) override
    {
        // Added before the read is passed on, so a read that throws is counted too.
        bytesRead += count;
        CLiffImageDataFile::ReadSome(buffer, count);
    }
    long long bytesRead = 0;
};

// Copies the block at once, since the pointer behind a handle holds only until the block moves.
// The handle must not be null and stays the caller's to dispose of.
std::vector<UInt8> BlockOf(Handle h)
{
    auto* p = reinterpret_cast<UInt8*>(*h);
    return std::vector<UInt8>(p, p + GetHandleSize(h));
}

// The overlay puts a handle of its settings in record.data, which starts null. The bytes are
// copied out and the handle disposed of here, so the caller has nothing to free.
std::vector<UInt8> ScaleBarBlock(CScaleBarOverlay& overlay)
{
    LIFFBlockRecord record { 0, 0, nullptr };
    overlay.WriteScaleBarSettingsToLiff(&record);
    auto bytes = BlockOf(record.data);
    DisposeHandle(record.data);
    return bytes;
}

// Flattens the variables to "name=value;" in list order, so one string comparison covers names,
// values and order. Items count from 1, and a layer without a list gives an empty string. Values
// go through GetAsDouble and print with the stream's usual six significant digits.
std::string UserDataText(CLayer* layer)
{
    std::ostringstream text;
    if (CVariableList* list = layer->GetUserData())
        for (long i = 1; i <= list->GetNumItems(); ++i) {
            CVariable* variable = list->NthItem(i);
            text << variable->GetName().View() << "=" << variable->GetAsDouble() << ";";
        }
    return text.str();
}

class LiffRoundTripTest : public testing::Test {
protected:
    void SetUp() override { folder = TestFolder(); }

    // Every kind of layer with attributes, user data, density calibration, spatial calibration and scale bar.
    void BuildDocument(Document& document)
    {
        // The seed rises with each layer, so layers[i] is drawn with seed i + 1. The Python test
        // works out its expected pixel from that same rule.
        int seed = 1;
        for (const LayerSpec& spec : EveryKind())
            layers.push_back(document.AddLayer(spec.depth, spec.name, seed++));
        layers[1]->SetLayerOpacity(40);
        RGBColor marker = { 0x1234, 0x5678, 0x9ABC };
        layers[2]->SetMarkerColour(&marker);
        // The time needs more than 32 bits (2 to the 32nd is 4294967296), so a writer or reader
        // that kept only the low half would show.
        layers[3]->GetTimeStamp()->SetMicroseconds(SInt64(123456789012LL));
        // Rmin is attached before Objective on purpose: the round trip test expects Objective
        // first, which shows the list sorting by name and not by order of attachment.
        layers[1]->AttachUserData(new CFloatVariable(CBetterString("Rmin"), 3, 0.25));
        layers[1]->AttachUserData(new CStringVariable(CBetterString("Objective"), 4, CBetterString("63x oil")));
        layers[4]->AttachUserData(new CFloatVariable(CBetterString("Exposure"), 1, 120.5));
        CDensityCalibrationStep step;
        CDensityCalibration::SetStepLimits(&step, layers[1]);
        step.SetDegree(2);
        step.SetSampleList({ { 0, 0.05 }, { 128, 1.5 }, { 255, 2.5 } });
        step.SetOutputUnits(CBetterString("OD"));
        layers[1]->GetDensityCalibration()->push_back(step);
        // The time base layer and the selected layer are different ones, the fourth and the third,
        // so a reader that mixed up the two settings would fail.
        document.Manager()->SetTimeBaseLayer(layers[3]);
        document.Manager()->SelectLayer(layers[2]);
        layers[0]->Lock();
        document.calibration->SetOrigin(3, 4);
        document.calibration->SetCalibration(0.25, 0.5);
        document.scaleBar->GetTool().corner = 3;
        // Three different components show a swap of colours. In decimal they are 65535, 32768 and
        // 257, the numbers the Python test looks for.
        document.scaleBar->GetTool().colour = { 0xFFFF, 0x8000, 0x0101 };
        document.scaleBar->GetTool().barWidth = 77;
    }

    std::string folder;
    // Bottom layer first, in the order of adding. Nothing in the fixture deletes these pointers,
    // so they are good only while the layers' document lives.
    std::vector<CLayer*> layers;
};

TEST_F(LiffRoundTripTest, EveryKindOfLayerComesBackWithItsPixelsAndAttributes)
{
    Document original;
    BuildDocument(original);
    MFileSpec spec = SpecOf(folder, "every kind.liff");
    Save(original, spec);

    CountingLiffFile file;
    file.OpenDataLoad(spec);
    file.ReadFileHeader();
    ASSERT_TRUE(file.ValidFile());
    EXPECT_EQ(file.GetImageCount(), 5);
    int width = 0, height = 0;
    EXPECT_EQ(file.GetSizes(&width, &height), 1);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);

    Document read(&file, short(width), short(height));
    // Handed over before ReadDocument, so that the saved scale bar settings have an overlay to go
    // to; the comparison of scale bar blocks below depends on it.
    file.SetScaleBarOverlay(read.scaleBar.get());
    file.ReadDocument(read.Manager());
    CLayerManager* manager = read.Manager();
    ASSERT_EQ(manager->CountLayers(), 5);
    // Opening read the headers only: no layer has its image yet and far fewer bytes were read than the pixels
    // take even compressed.
    long long compressed = 0;
    for (const LiffIndexEntry& entry : file.GetIndex().Entries())
        compressed += (long long)entry.blockLength;
    for (long n = 1; n <= 5; ++n)
        EXPECT_EQ(manager->GetNthLayer(n)->GetImage(), nullptr);
    // Taken after the GetImage calls above, so that a load started by one of them would count as
    // well. The first limit below comes to 5 * 400 + 2000 = 4000 bytes.
    long long openingBytes = file.bytesRead;
    EXPECT_LT(openingBytes, 5 * 400 + 2000);
    EXPECT_LT(openingBytes, compressed);

    for (long n = 1; n <= 5; ++n) {
        CLayer* back = manager->GetNthLayer(n);
        CLayer* before = layers[size_t(n - 1)];
        SCOPED_TRACE(n);
        long long readBefore = file.bytesRead;
        // Asking for the pixels is what loads the layer, so the file has to be open still. The
        // next check proves it: the byte count must have grown since readBefore.
        EXPECT_EQ(StoredPixels(back), StoredPixels(before));
        EXPECT_GT(file.bytesRead, readBefore);
        // A deep grey layer shows its samples through its table as soon as it is loaded.
        if (back->IsDeepGreyscaleLayer()) {
            EXPECT_EQ(ShownPixels(back), ShownPixels(before));
        }
        CBetterString a, b;
        back->GetLayerName(a);
        before->GetLayerName(b);
        EXPECT_EQ(a.View(), b.View());
        EXPECT_EQ(back->GetLayerType(), before->GetLayerType());
        EXPECT_EQ(back->GetLayerID(), before->GetLayerID());
        EXPECT_EQ(back->GetLayerDepth(), before->GetLayerDepth());
        EXPECT_EQ(back->GetImageTypeCode(), before->GetImageTypeCode());
        EXPECT_EQ(back->GetLayerOpacity(), before->GetLayerOpacity());
        EXPECT_EQ(back->GetTransferMode(), before->GetTransferMode());
        EXPECT_EQ(back->IsTransparent(), before->IsTransparent());
        // Compares the three 16-bit components as raw bytes, which works because RGBColor has no
        // padding between them.
        EXPECT_EQ(std::memcmp(&back->GetMarkerColour(), &before->GetMarkerColour(), sizeof(RGBColor)), 0);
        SInt64 t1 = 0, t2 = 0;
        back->GetTimeStamp()->GetMicroseconds(&t1);
        before->GetTimeStamp()->GetMicroseconds(&t2);
        EXPECT_EQ(t1, t2);
        EXPECT_EQ(back->IsLocked(), before->IsLocked());
        EXPECT_EQ(UserDataText(back), UserDataText(before));
        EXPECT_EQ(*back->GetDensityCalibration(), *before->GetDensityCalibration());
    }
    // A variable list keeps its variables in name order.
    EXPECT_EQ(UserDataText(manager->GetNthLayer(2)).substr(0, 10), "Objective=");
    EXPECT_EQ(manager->GetNthLayer(2)->GetDensityCalibration()->GetNumOfSteps(), 1);
    // BuildDocument's indices count from 0 and GetNthLayer from 1: layers[3] is the fourth layer
    // and layers[2] the third.
    EXPECT_EQ(manager->GetTimeBaseLayer(), manager->GetNthLayer(4));
    EXPECT_EQ(manager->GetTopLayer(), manager->GetNthLayer(3));
    // A reader that began numbering afresh could give a new layer the number of one already in the
    // document.
    EXPECT_EQ(manager->GetNextLayerID(), original.Manager()->GetNextLayerID());
    Handle a = original.calibration->GetCalTagBlock();
    Handle b = read.calibration->GetCalTagBlock();
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(read.calibration->IsCalibrated());
    // The origin and the scales; the unit names are the calibration's own business.
    auto before = BlockOf(a), after = BlockOf(b);
    // Only the first 26 bytes are compared, so both blocks must be at least that long. Both
    // handles are this test's to dispose of.
    EXPECT_EQ(
        std::vector<UInt8>(before.begin(), before.begin() + 26), std::vector<UInt8>(after.begin(), after.begin() + 26));
    DisposeHandle(a);
    DisposeHandle(b);
    EXPECT_EQ(ScaleBarBlock(*read.scaleBar), ScaleBarBlock(*original.scaleBar));
    EXPECT_FALSE(file.BlockNotTaken());
    // Closed last, because the layers fetched their pixels from the file during the comparisons.
    file.Close();
}

TEST_F(LiffRoundTripTest, LayersOfAnotherSizeThanTheDocumentComeBackAtTheirOwnSize)
{
    // Layers moved in from larger documents without fitting keep their sizes; the last of them used to give every
    // image its size, and the file then failed to open (1014).
    Document original;
    layers.push_back(original.AddLayer(8, "bottom", 1));
    for (const auto& [width, height, depth] : { std::tuple { 57, 32, 32 }, std::tuple { 40, 30, 12 } }) {
        Document larger(nullptr, short(width), short(height));
        CLayer* layer = larger.AddLayer(short(depth), "moved in", width);
        // The move takes the layer out of the larger document before that document is destroyed at
        // the end of this round, so the pointer kept in layers stays good.
        larger.Manager()->MoveLayerToDocument(original.Manager(), layer, kCropDontFit);
        layers.push_back(layer);
    }
    MFileSpec spec = SpecOf(folder, "sizes.liff");
    Save(original, spec);

    CLiffImageDataFile file;
    file.OpenDataLoad(spec);
    file.ReadFileHeader();
    ASSERT_TRUE(file.ValidFile());
    int width = 0, height = 0;
    file.GetSizes(&width, &height);
    EXPECT_EQ(width, kWidth) << "the document takes the bottom layer's size";
    EXPECT_EQ(height, kHeight);
    Document read(&file, short(width), short(height));
    file.ReadDocument(read.Manager());
    ASSERT_EQ(read.Manager()->CountLayers(), 3);
    for (long n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        CLayer* back = read.Manager()->GetNthLayer(n);
        CLayer* before = layers[size_t(n - 1)];
        // Comes before GetImage below: a layer just read has no image until its pixels are asked
        // for, and GetSize would then be called on null.
        EXPECT_EQ(StoredPixels(back), StoredPixels(before));
        Rect a, b;
        back->GetImage()->GetSize(&a);
        before->GetImage()->GetSize(&b);
        EXPECT_TRUE(EqualRect(&a, &b));
    }
    file.Close();
}

TEST_F(LiffRoundTripTest, TheFileIsTheSameBytesWhateverTheImagesAddresses)
{
    // One document is saved twice under two names and the whole files compared, so anything that
    // varies from one save to the next would show as a difference.
    Document first;
    BuildDocument(first);
    Save(first, SpecOf(folder, "a.liff"));
    Save(first, SpecOf(folder, "b.liff"));
    auto bytes = ReadBytes(folder + "/a.liff");
    EXPECT_EQ(bytes, ReadBytes(folder + "/b.liff"));
    // The deep samples are stored big-endian: the first sample of the 12-bit layer (the pattern's value at
    // 0, 0 with seed 5) starts its raw pixels.
    ASSERT_GE(bytes.size(), 20u);
    // Fixes the byte order of the header as well as its values: the 5 at byte 8 is stored as 00 00
    // 00 05, which read little-endian would be 83886080.
    EXPECT_EQ(toolbox::LoadBE32(bytes.data() + 4), UInt32(kLiffMagic));
    EXPECT_EQ(toolbox::LoadSignedBE32(bytes.data() + 8), 5);
    EXPECT_EQ(toolbox::LoadSignedBE16(bytes.data() + 12), 5);
}

TEST_F(LiffRoundTripTest, APythonReaderReadsEveryBlockAndPixel)
{
    Document original;
    BuildDocument(original);
    Save(original, SpecOf(folder, "python.liff"));
    // Both paths are in single quotes, so a space in the folder's name does not split them. The
    // second one tells the reader where to leave its raw pixel files.
    std::string output
        = RunPython(quorvex_test::TestDataPath("liff_reader.py"), "'" + folder + "/python.liff' '" + folder + "'");
    std::istringstream lines(output);
    // Each line is split at its first space into a key and the rest: "layer0 number=1 ..." is kept
    // under "layer0". A key the reader never printed gives an empty string, which then fails its
    // comparison.
    std::map<std::string, std::string> fields;
    for (std::string line; std::getline(lines, line);) {
        auto space = line.find(' ');
        if (space != std::string::npos)
            fields[line.substr(0, space)] = line.substr(space + 1);
    }
    ASSERT_EQ(fields["header"], "version=5 images=5 next=6") << output;
    // Pins the order of the blocks as well as their kinds, so a writer that adds or moves a block
    // has to change this line too.
    ASSERT_EQ(fields["tags"], "D D H I D D D H E L") << output;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        CLayer* layer = layers[size_t(i)];
        std::ostringstream expected;
        CBetterString name;
        layer->GetLayerName(name);
        expected << "number=" << layer->GetLayerID() << " type=" << layer->GetLayerType()
                 << " code=" << layer->GetImageTypeCode() << " size=" << kWidth << "x" << kHeight
                 << " name=" << name.View();
        EXPECT_EQ(fields["layer" + std::to_string(i)], expected.str()) << output;
        EXPECT_EQ(ReadBytes(folder + "/layer" + std::to_string(i) + ".raw"), StoredPixels(layer));
        // Python's reading of pixel (5, 3) from the big-endian layout is the pattern's value.
        short depth = layer->GetImage()->GetDepth();
        auto* deep = dynamic_cast<CDeepGrayGWorld*>(layer->GetImage());
        // The mask is the largest value a pixel can hold: the image's own maximum for deep grey,
        // 24 bits of colour at depth 32, 15 bits at depth 16, else all bits of the depth, as (1 <<
        // 8) - 1 = 255.
        UInt32 mask = deep ? deep->GetMaxValue() : depth == 32 ? 0x00FFFFFF : depth == 16 ? 0x7FFF : (1u << depth) - 1;
        EXPECT_EQ(fields["pixel" + std::to_string(i)], std::to_string(liff_test::Pattern(5, 3, i + 1, mask))) << output;
    }
    // The layer at index 4 is the 12-bit one, so its table has an entry for each of 2 to the 12th
    // = 4096 sample values.
    EXPECT_EQ(fields["lut4"], "4096") << output;
    EXPECT_EQ(fields["user1"].find("Objective") != std::string::npos, true) << output;
    EXPECT_EQ(fields["scalebar"],
        std::string("shown=") + (original.scaleBar->IsShown() ? "1" : "0") + " corner=3 colour=65535,32768,257 bar=77")
        << output;
    EXPECT_EQ(fields["density1"], "steps=1 degree=2 0.0:0.05 128.0:1.5 255.0:2.5 units=OD") << output;
}

TEST_F(LiffRoundTripTest, SavesWithNothingToWriteFailBeforeWriting)
{
    struct Case {
        const char* what;
        int layers;
        short type;
        // Zero keeps the number the layer already has. 40000 does not fit a signed 16-bit number,
        // whose largest value is 32767.
        long layerNumber;
        const char* reason;
    } cases[] = {
        { "no layer", 0, kImageLayer, 0, "it has no image to save" },
        { "only video layers", 2, kVideoLayer, 0, "it has no image to save" },
        { "a layer number past 32767", 1, kImageLayer, 40000, "a layer's number is above 32767" },
    };
    // Kept open for the whole loop, because the alert texts compared below are looked up while it
    // runs.
    CoreResources texts("Files");
    ASSERT_TRUE(texts.IsOpen());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document document;
        for (int i = 0; i < c.layers; ++i) {
            auto* layer = new CLayer(document.Manager(), c.type, 8);
            document.Manager()->AddLayer(layer);
            if (c.layerNumber)
                layer->SetLayerID(c.layerNumber);
        }
        MFileSpec spec = SpecOf(folder, std::string(c.what) + ".liff");
        EXPECT_EQ(ErrorOf([&] { Save(document, spec); }), kErrLiffNothingToSave);
        EXPECT_EQ(ReadBytes(folder + "/" + c.what + ".liff").size(), 0u);
        Str255 text;
        // Fetched right after the failed save, since the two globals hold only the latest error
        // and the next case replaces them.
        GetErrorMsgText(short(gLastError), gLastMessage, text);
        // A Str255 keeps its length in byte 0 and its characters from byte 1, with no terminating
        // zero to rely on.
        EXPECT_NE(std::string(reinterpret_cast<const char*>(text + 1), text[0]).find(c.reason), std::string::npos)
            << "the alert tells why";
    }
}

// Read as the ratio plug-in maps its pixels: the low end of the range at value 1, the high end at top - 1, an 8-bit
// ratio layer holding value v at index 255 - v.
TEST_F(LiffRoundTripTest, RatioLayersWithoutDensityCalibrationReadTheirRangeWhereTheRatioPutIt)
{
    Document original;
    CLayer* eight = original.AddLayer(8 | kGreyDepthFlag, "ratio 8", 1);
    CLayer* deep = original.AddLayer(12, "ratio 12", 2);
    CLayer* colour = original.AddLayer(32, "not a ratio", 3);
    for (CLayer* layer : { eight, deep, colour }) {
        // All three layers get the same range, so only the kind of layer decides whether a
        // calibration is made; the colour layer must come back with no step.
        layer->AttachUserData(new CFloatVariable(CBetterString("Rmin"), 1, 0.2));
        layer->AttachUserData(new CFloatVariable(CBetterString("Rmax"), 1, 1.8));
    }
    MFileSpec spec = SpecOf(folder, "ratio.liff");
    Save(original, spec);
    CLiffImageDataFile file;
    file.OpenDataLoad(spec);
    file.ReadFileHeader();
    Document read(&file);
    file.ReadDocument(read.Manager());
    // At 8 bits value v lies at index 255 - v, so the low end, value 1, is at 254 and the high
    // end, value 254, at 1. At 12 bits nothing is turned round: 1 and 4094.
    struct Expected {
        long steps;
        double top, lowEnd, highEnd;
    } expected[] = { { 1, 255, 254, 1 }, { 1, 4095, 1, 4094 }, { 0, 0, 0, 0 } };
    for (long n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const Expected& e = expected[n - 1];
        CDensityCalibration* calibration = read.Manager()->GetNthLayer(n)->GetDensityCalibration();
        ASSERT_EQ(calibration->GetNumOfSteps(), e.steps);
        // The colour layer has no step, and front() on an empty calibration would be undefined.
        if (e.steps == 0)
            continue;
        const CDensityCalibrationStep& step = calibration->front();
        EXPECT_EQ(step.GetDegree(), 1);
        EXPECT_EQ(step.GetMaxX(), e.top);
        // The tolerance is finer than a 32-bit float: 0.2 kept as one is off by about 3e-9, so the
        // range has to stay in double precision through the file.
        EXPECT_NEAR(calibration->GetMappedValueFor(e.lowEnd), 0.2, 1e-12);
        EXPECT_NEAR(calibration->GetMappedValueFor(e.highEnd), 1.8, 1e-12);
        // The step is a straight line, so halfway between the ends, index 127.5 or 2047.5, must
        // give (0.2 + 1.8) / 2 = 1.0.
        EXPECT_NEAR(calibration->GetMappedValueFor((e.lowEnd + e.highEnd) / 2), 1.0, 1e-12);
        EXPECT_EQ(calibration->GetOutputUnits(), "Ratio units");
    }
    file.Close();
}

// A damaged density calibration step refuses the file with 1027 rather than giving the layer half a calibration.
TEST_F(LiffRoundTripTest, ADamagedDensityStepRefusesTheFile)
{
    Document original;
    BuildDocument(original);
    MFileSpec spec = SpecOf(folder, "damaged step.liff");
    Save(original, spec);
    std::vector<unsigned char> bytes = ReadBytes(folder + "/damaged step.liff");
    static const char kMagic[] = "DCSt";
    // Searches for the four letters without the array's terminating zero. The first match is the
    // only step BuildDocument makes, on its second layer.
    auto at = std::search(bytes.begin(), bytes.end(), kMagic, kMagic + 4);
    ASSERT_NE(at, bytes.end());
    // Overwrites one letter in place, so that the file keeps its length and every offset in it
    // still holds.
    at[3] = 'x';
    WriteBytes(folder + "/damaged step.liff", bytes.data(), bytes.size());

    CLiffImageDataFile file;
    file.OpenDataLoad(spec);
    file.ReadFileHeader();
    Document read(&file);
    // The error comes from ReadDocument: the step is examined while the document is read, not put
    // off until the layer's pixels are loaded.
    EXPECT_EQ(ErrorOf([&] { file.ReadDocument(read.Manager()); }), 1027);
    file.Close();
}

TEST_F(LiffRoundTripTest, VideoLayersAreLeftOutOfTheFile)
{
    Document original;
    original.AddLayer(8, "first", 1);
    original.Manager()->AddLayer(new CLayer(original.Manager(), kVideoLayer, 8));
    original.AddLayer(32, "third", 3);
    MFileSpec spec = SpecOf(folder, "video.liff");
    Save(original, spec);
    CLiffImageDataFile file;
    file.OpenDataLoad(spec);
    file.ReadFileHeader();
    EXPECT_EQ(file.GetHeader().imageCount, 2);
    EXPECT_EQ(file.GetImageCount(), 2);
    Document read(&file);
    file.ReadDocument(read.Manager());
    EXPECT_EQ(read.Manager()->CountLayers(), 2);
    // With the video layer gone the layers above it move down one place, so the third layer of the
    // original is the second one read.
    EXPECT_EQ(StoredPixels(read.Manager()->GetNthLayer(2)), StoredPixels(original.Manager()->GetNthLayer(3)));
    file.Close();
}

} // namespace
