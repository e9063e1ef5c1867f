/*
 * Drives an image document through cropping, resizing, inverting, opening, reverting, saving and
 * its Get Info window. Some tests build the document in memory with liff_test::Document; others
 * register a test file format with AddTestFilter, write a file with Write and load it through the
 * recording manager with Open. Alerts are scripted: a test sets the answer before the action that
 * asks, then looks at the last alert shown. That state belongs to the toolbox and outlives a test,
 * so SetUp clears it along with windows and events.
 */
#include "app/CSessionLog.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CGetInfo.h"
#include "documents/CGetInfoPane.h"
#include "imageops/ResizeDialog.h"
#include "documents/CLayerPanorama.h"
#include "files/CFileFilterManager.h"
#include "files/tests/FileFilterTestSupport.h"
#include "files/tests/LiffDocumentTestSupport.h"
#include "files/tests/TestImageFormat.h"
#include "foundation/CThread.h"
#include "image/CImageSelection.h"
#include "image/CLayerLocker.h"
#include "image/CVideoLayer.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CEditText.h"
#include "views/CWindow.h"
#include "views/QXModalDialog.h"

#include <filesystem>
#include <set>

namespace {

using files_test::ErrorOf;
using files_test::SpecOf;
using files_test::TestFilter;
using files_test::TestImage;
using files_test::TestImageFile;

// Gives every pixel the same value, so that reading a single pixel tells which image a layer was
// filled from.
TestImage Flat(int width, int height, UInt8 value, const std::string& name)
{
    return TestImage { width, height, name, std::vector<UInt8>(size_t(width * height), value) };
}

// A format that, like most but LIFF, numbers none of its images.
class UnnumberedFile : public TestImageFile {
public:
    using TestImageFile::TestImageFile;
    void GetImageInfo(CFileImageInfo* info, int index) override
    {
        // The base class fills in the whole record first; clearing the number before that call
        // would be undone by it.
        TestImageFile::GetImageInfo(info, index);
        info->layerNumber = 0;
    }
};

// A session log for the test's duration.
struct SessionLogScope {
    // Member initialisers run before this body, so saved already holds the previous log when
    // gSessionLog is redirected. The destructor body likewise puts it back before the log member
    // is destroyed.
    SessionLogScope() { gSessionLog = &log; }
    ~SessionLogScope() { gSessionLog = saved; }
    CSessionLog log;
    CSessionLog* saved = gSessionLog;
};

std::string Name(CLayer* layer)
{
    CBetterString name;
    layer->GetLayerName(name);
    return std::string(name);
}

// The layers' names and ids from the top, as "name:id name:id".
std::string Layers(CBenchMainDocument* document)
{
    CLayerManager* manager = document->GetLayerManager();
    std::string text;
    // Layers are numbered from 1, so the loop runs up to and including the count.
    for (long n = 1; n <= manager->CountLayers(); ++n) {
        CLayer* layer = manager->GetNthLayer(n);
        text += (n > 1 ? " " : "") + Name(layer) + ":" + std::to_string(layer->GetLayerID());
    }
    return text;
}

void AddLayerNamed(CLayerManager* manager, const char* name)
{
    // AddNewLayer takes the name as a Pascal string, with its length in the first byte, so the C
    // string is converted first.
    Str255 text;
    CBetterString(name).GetPStr(text);
    manager->AddNewLayer(kImageLayer, 8, text, true);
}

UInt8 PixelOf(CLayer* layer, short x, short y)
{
    // The locker holds the layer's pixels for the time of the read and lets go on return. The
    // value is cut to its low byte, which is what the tests compare.
    CLayerLocker reading(layer, false);
    return UInt8(layer->GetImage()->GetIndexValueOfPixel(x, y));
}

class ImageDocumentTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Opened once for the whole suite; SetUp makes it the current resource file again before
        // each test.
        sResources = files_test::OpenFrameworkResources("image-document-resources",
            { "Files.r", "Alerts.r", "Application.r", "Dialogs.r", "ImageDocument.r", "PaletteEditor.r", "Selection.r",
                "Progress.r", "GetInfo.r" });
    }
    static void TearDownTestSuite() { CloseResFile(sResources); }

    void SetUp() override
    {
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::ForgetLastAlert();
        CThread::Initialise();
        UseResFile(sResources);
        folder = files_test::TestFolder();
    }

    void TearDown() override
    {
        // Each document is detached from the manager before clear() lets go of it, and the windows
        // still open are disposed of after that.
        for (auto& document : manager.made)
            manager.DetachFile(document.get());
        manager.made.clear();
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
    }

    // Registers a filter for the "qxti" test format. The File parameter lets a test swap in a
    // variant such as UnnumberedFile. The callback captures the filter's pointer and is stored in
    // that same filter, and it returns a file already opened for loading or saving.
    template <class File = TestImageFile> void AddTestFilter()
    {
        auto* filter = new TestFilter("Test images", 'QXti', { "qxti" });
        filter->make = [filter](CSFFileInfo* info, bool writing) -> CImageDataFile* {
            auto* file = new File(filter);
            if (writing)
                file->OpenDataSave(info->spec, 'QXti');
            else
                file->OpenDataLoad(info->spec);
            return file;
        };
        filter->RegisterFileFilter();
    }

    // Encodes the images into a file in the test's folder and returns the spec that Open or DoOpen
    // takes.
    MFileSpec Write(const std::string& name, const std::vector<TestImage>& images)
    {
        std::string bytes = files_test::EncodeTestImages(images);
        files_test::WriteBytes(folder + "/" + name, bytes.data(), bytes.size());
        return SpecOf(folder, name);
    }

    // Returns the document the manager made last, or null when it made none, so callers assert on
    // the result before using it.
    CBenchMainDocument* Open(const MFileSpec& spec)
    {
        EXPECT_TRUE(manager.DoOpen(spec));
        return manager.made.empty() ? nullptr : manager.made.back().get();
    }

    static inline ResFileRefNum sResources = kResFileNotOpened;
    std::string folder;
    files_test::RecordingManager manager;
};

TEST_F(ImageDocumentTest, CroppingEvensTheWidthAndRefusesWhatLeavesNothing)
{
    struct Case {
        // Rect lists top, left, bottom, right: { 10, 20, 30, 121 } is 20 rows high and 101 columns
        // wide.
        Rect area;
        DialogItemIndex answer;
        short width, height; // the image afterwards
        // asked means the crop question was shown; refused means the crop was turned down with a
        // single beep.
        bool asked, refused;
    };
    const Case cases[] = {
        { { 10, 20, 30, 121 }, 1, 100, 20, true, false }, // 101 wide: one column less
        { { 10, 20, 30, 21 }, 1, 120, 90, false, true }, // 1 wide: nothing after evening, refused unasked
        { { 100, 130, 140, 190 }, 1, 120, 90, false, false }, // outside the image
        { { 10, 20, 30, 120 }, 2, 120, 90, true, false }, // cancelled
        { { -5, -5, 40, 50 }, 1, 50, 40, true, false }, // cut to the image
    };
    for (const Case& c : cases) {
        // A fresh document for each case, so that one crop does not shrink the image the next one
        // starts from.
        liff_test::Document document(nullptr, 120, 90);
        CLayer* first = document.AddLayer(8, "one", 1);
        CLayer* second = document.AddLayer(16, "two", 2);
        // Building the document may have marked it changed; clearing the flag here means the check
        // at the end sees the crop alone.
        document.document->SetChanged(false);
        document.document->GetPanorama()->GetSelection()->SetSelectionRect(&c.area);
        toolbox::ForgetLastAlert();
        const UInt32 beeps = toolbox::BeepCount();
        // CropToRect takes a pointer to a Rect that is not const, so it gets a copy and the case
        // stays as written for the checks below.
        Rect area = c.area;
        toolbox::AnswerNextAlert(c.answer);
        document.document->CropToRect(&area);
        // Sets the answer back to 0, so that an answer left unused by a case that asks nothing
        // does not reach a later alert.
        toolbox::AnswerNextAlert(0);

        short width = 0;
        short height = 0;
        document.document->GetSize(&width, &height);
        EXPECT_EQ(width, c.width) << c.area.right;
        EXPECT_EQ(height, c.height) << c.area.right;
        // Both layers have to follow the document's new size, whatever their depth.
        for (CLayer* layer : { first, second }) {
            Rect bounds;
            layer->GetLayerBounds(&bounds);
            EXPECT_EQ(bounds.right - bounds.left, c.width) << Name(layer);
            EXPECT_EQ(bounds.bottom - bounds.top, c.height) << Name(layer);
        }
        EXPECT_EQ(toolbox::LastAlert().alertID, c.asked ? CBenchMainDocument::kCropAlertID : 0) << c.area.right;
        if (c.refused) {
            EXPECT_EQ(toolbox::BeepCount() - beeps, 1u);
        }
        // The width differs from 120 in just the two cases that really crop, 100 and 50, and those
        // alone may mark the document changed.
        EXPECT_EQ(document.document->GetChanged(), c.width != 120);
    }
}

TEST_F(ImageDocumentTest, CroppingMovesThePixelsAndTheSelectionToTheOrigin)
{
    liff_test::Document document(nullptr, 120, 90);
    CLayer* layer = document.AddLayer(8, "one", 1);
    // Rect starts with the top but PixelOf takes x first, so the area's corner at top 11, left 21
    // is pixel (21, 11). After the crop that pixel has to be at (0, 0).
    const UInt8 corner = PixelOf(layer, 21, 11);
    Rect area = { 11, 21, 41, 61 };
    document.document->GetPanorama()->GetSelection()->SetSelectionRect(&area);
    toolbox::AnswerNextAlert(1);
    document.document->CropToRect(&area);
    EXPECT_EQ(PixelOf(layer, 0, 0), corner);
    Rect bounds;
    // The selection was the cropped area, columns 21 to 61 and rows 11 to 41. It moves with the
    // pixels to 0, 0 and keeps its 40 by 30 size; 40 is even, so no column is dropped.
    document.document->GetPanorama()->GetSelection()->GetSelectionBounds(&bounds);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.right, 40);
    EXPECT_EQ(bounds.bottom, 30);
    EXPECT_TRUE(document.document->GetPanorama()->IsVisible());
}

TEST_F(ImageDocumentTest, ResizingGivesEveryLayerAndTheFrameTheNewSize)
{
    liff_test::Document document;
    CLayer* first = document.AddLayer(8, "one", 1);
    CLayer* second = document.AddLayer(32, "two", 2);
    document.document->SetSize(20, 10, 0);
    short width = 0;
    short height = 0;
    document.document->GetSize(&width, &height);
    EXPECT_EQ(width, 20);
    EXPECT_EQ(height, 10);
    for (CLayer* layer : { first, second }) {
        Rect bounds;
        layer->GetLayerBounds(&bounds);
        EXPECT_EQ(bounds.right - bounds.left, 20);
        EXPECT_EQ(bounds.bottom - bounds.top, 10);
    }
    // A resize must leave the layer manager broadcasting, or its dependents would hear of no later
    // change.
    EXPECT_TRUE(document.Manager()->IsBroadcasting());
}

TEST_F(ImageDocumentTest, AResizeTheUserConfirmsIsAChangeToSave)
{
    liff_test::Document document;
    document.AddLayer(8, "one", 1);
    document.document->SetChanged(false);
    // Answer 2 declines and answer 1 accepts. The same ResizeInfo is used both times, so the
    // answer is the one thing that differs between the two calls.
    toolbox::AnswerNextAlert(2);
    document.document->DoReSize(ResizeInfo { 20, 10, 0 });
    EXPECT_FALSE(document.document->GetChanged()) << "refused: nothing changed";
    toolbox::AnswerNextAlert(1);
    document.document->DoReSize(ResizeInfo { 20, 10, 0 });
    short width = 0, height = 0;
    document.document->GetSize(&width, &height);
    EXPECT_EQ(width, 20);
    EXPECT_TRUE(document.document->GetChanged()) << "closing must ask before throwing the resize away";
}

TEST_F(ImageDocumentTest, InvertingEverySelectedLayerLogsEachFailureAndShowsOneAlert)
{
    liff_test::Document document;
    CLayer* first = document.AddLayer(8, "first", 1);
    CLayer* locked = document.AddLayer(8, "locked", 2);
    CLayer* unselected = document.AddLayer(8, "unselected", 3);
    CLayer* last = document.AddLayer(8, "last", 4);
    SessionLogScope installed;
    // Select marks a layer for commands on several layers. The third layer is left out, and the
    // second is marked but locked, so the inversion has one layer to skip and one to fail on.
    for (CLayer* layer : { first, locked, last })
        layer->Select();
    locked->Lock();
    // One pixel per layer is enough here: inverting turns its byte into the complement, and a
    // second inversion brings it back.
    const UInt8 before[]
        = { PixelOf(first, 3, 3), PixelOf(locked, 3, 3), PixelOf(unselected, 3, 3), PixelOf(last, 3, 3) };

    // Cancelled at the question: nothing changes.
    toolbox::AnswerNextAlert(2);
    document.document->InvertCommand(cmdKey);
    EXPECT_EQ(PixelOf(first, 3, 3), before[0]);

    // Every selected layer but the locked one; the alert after the loop is the only one.
    toolbox::AnswerNextAlert(1);
    // Called directly, so no question comes first and the scripted answer goes to the alert that
    // reports the failure. The locked layer sits between two others, and the change to the last
    // one shows that the loop goes on after a failure.
    document.document->DoInvert(false, true);
    EXPECT_EQ(PixelOf(first, 3, 3), UInt8(~before[0]));
    EXPECT_EQ(PixelOf(locked, 3, 3), before[1]);
    EXPECT_EQ(PixelOf(unselected, 3, 3), before[2]);
    EXPECT_EQ(PixelOf(last, 3, 3), UInt8(~before[3]));
    // One message for the one layer that failed, and its text has to name that layer.
    ASSERT_EQ(installed.log.CountMessages(), 1);
    EXPECT_NE(std::string(installed.log.GetMessage(1)->GetText()).find("locked"), std::string::npos);
    EXPECT_EQ(toolbox::LastAlert().alertID, kStdAlertID);

    // Confirmed, with nothing failing: no alert follows.
    locked->Unlock();
    toolbox::AnswerNextAlert(1);
    document.document->InvertCommand(cmdKey);
    toolbox::AnswerNextAlert(0);
    // This is the second inversion for "first", so it is back at its old value, but the first for
    // "locked", which now holds the complement.
    EXPECT_EQ(PixelOf(first, 3, 3), before[0]);
    EXPECT_EQ(PixelOf(locked, 3, 3), UInt8(~before[1]));
    // The last alert is still the question itself, which shows that no failure alert came after
    // it.
    EXPECT_EQ(toolbox::LastAlert().alertID, CBenchMainDocument::kEverySelectedLayerAlertID);
    EXPECT_EQ(installed.log.CountMessages(), 1);

    // Without selected layers the Command key inverts the current layer only, unasked.
    for (CLayer* layer : { first, locked, last })
        layer->Deselect();
    toolbox::ForgetLastAlert();
    // SelectLayer chooses the current layer, which is separate from the marks that Select and
    // Deselect set.
    document.Manager()->SelectLayer(unselected);
    document.document->InvertCommand(cmdKey);
    EXPECT_EQ(PixelOf(unselected, 3, 3), UInt8(~before[2]));
    EXPECT_EQ(PixelOf(first, 3, 3), before[0]);
    EXPECT_EQ(toolbox::LastAlert().alertID, 0);
}

TEST_F(ImageDocumentTest, LayersOfAFormatWithoutLayerNumbersGetIdsOfTheirOwn)
{
    AddTestFilter<UnnumberedFile>();
    CBenchMainDocument* document
        = Open(Write("cells.qxti", { Flat(6, 4, 1, "a"), Flat(6, 4, 2, "b"), Flat(6, 4, 3, "c") }));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(Layers(document), "a:1 b:2 c:3");
    CLayerManager* layers = document->GetLayerManager();
    EXPECT_EQ(layers->GetNextLayerID(), 4);

    // Added to a document that has layers: numbered after them.
    layers->GetNthLayer(2)->SetLayerID(7);
    EXPECT_EQ(ErrorOf([&] {
        // Passing the document makes the manager add the file's images to it as further layers.
        manager.DoOpen(Write("more.qxti", { Flat(6, 4, 4, "d"), Flat(6, 4, 5, "e") }), 'QXti', 1, 1, true, document);
    }),
        0);
    // A set drops duplicates, so it is as large as the layer count just when no two layers share
    // an id.
    std::set<long> ids;
    for (long n = 1; n <= layers->CountLayers(); ++n)
        ids.insert(layers->GetNthLayer(n)->GetLayerID());
    EXPECT_EQ(ids.size(), size_t(layers->CountLayers())) << Layers(document);
    // The set is sorted and its last element is the highest id in use; the next id has to lie
    // above it, or a later layer would repeat one.
    EXPECT_GT(layers->GetNextLayerID(), *ids.rbegin());
}

TEST_F(ImageDocumentTest, RevertReadsTheSavedLayersAgain)
{
    liff_test::Document saved;
    saved.AddLayer(8, "one", 1);
    saved.AddLayer(16, "two", 2);
    liff_test::Save(saved, SpecOf(folder, "saved.liff"));
    CBenchMainDocument* document = Open(SpecOf(folder, "saved.liff"));
    ASSERT_NE(document, nullptr);
    // Names and ids are noted before the edits below, which remove one layer and add another so
    // that an unreverted document would read differently.
    const std::string layers = Layers(document);
    CLayerManager* manager = document->GetLayerManager();
    manager->DeleteLayer(manager->GetNthLayer(1));
    AddLayerNamed(manager, "extra");
    document->SetChanged(true);

    document->DoRevert();
    EXPECT_EQ(Layers(document), layers);
    EXPECT_FALSE(document->GetChanged());
    // Names and ids alone would not show that the image data was read again, so one pixel is
    // compared with the test pattern too.
    EXPECT_EQ(PixelOf(manager->GetNthLayer(1), 5, 3), UInt8(liff_test::Pattern(5, 3, 1, 0xFF)));
}

TEST_F(ImageDocumentTest, RevertWorksWhenTheOnlyLayerIsAVideoLayer)
{
    AddTestFilter();
    CBenchMainDocument* document = Open(Write("cells.qxti", { Flat(6, 4, 9, "cells") }));
    ASSERT_NE(document, nullptr);
    CLayerManager* manager = document->GetLayerManager();
    // Takes away the image layer the file supplied and leaves a video layer as the document's sole
    // content.
    manager->DeleteLayer(manager->GetNthLayer(1));
    auto* video = new CVideoLayer(manager);
    manager->AddLayer(video);
    ASSERT_EQ(manager->CountLayers(), 1);

    // When the layers are gone, one default layer stands in while the file is read.
    struct Watcher : CCollaborator {
        void ProviderChanged(CCollaborator* provider, long reason, void*) override
        {
            if (reason == kLayersRemovedAll) {
                auto* layers = static_cast<CLayerManager*>(provider);
                atRemoval = layers->CountLayers() == 1 && layers->GetNthLayer(1)->GetLayerType() == kImageLayer;
            }
        }
        bool atRemoval = false;
    } watcher;
    watcher.DependUpon(manager);
    document->DoRevert();
    // The watcher lives on the stack, so it is detached before the test ends and the manager could
    // call it again.
    watcher.CancelDependency(manager);
    EXPECT_TRUE(watcher.atRemoval);
    ASSERT_EQ(manager->CountLayers(), 1);
    EXPECT_EQ(Name(manager->GetNthLayer(1)), "cells");
    EXPECT_EQ(PixelOf(manager->GetNthLayer(1), 2, 2), 9);
}

TEST_F(ImageDocumentTest, AFailedRevertOrSaveLeavesTheImageAsItWas)
{
    AddTestFilter();
    CBenchMainDocument* document = Open(Write("cells.qxti", { Flat(6, 4, 1, "a"), Flat(6, 4, 2, "b") }));
    ASSERT_NE(document, nullptr);
    CLayerManager* manager = document->GetLayerManager();
    AddLayerNamed(manager, "extra");
    // The added layer and the selected second layer give the failed revert more state to restore
    // than the file itself could supply.
    manager->SelectLayer(manager->GetNthLayer(2));
    document->SetChanged(true);
    const std::string layers = Layers(document);
    // Layers read before the failure may already have drawn ids, so the counter is compared as
    // well as the list.
    const long nextID = manager->GetNextLayerID();
    CLayer* current = manager->GetTopLayer();

    // The file now breaks off inside its second image: the read fails after it has taken in the first.
    std::string bytes = files_test::EncodeTestImages({ Flat(6, 4, 1, "a"), Flat(6, 4, 2, "b") });
    // Five bytes are fewer than the 24 pixels of the second image, so the cut leaves the first
    // image whole.
    bytes.resize(bytes.size() - 5);
    files_test::WriteBytes(folder + "/cells.qxti", bytes.data(), bytes.size());
    // Answers the alert that may come up before the document is reverted.
    toolbox::AnswerNextAlert(1);
    EXPECT_NE(ErrorOf([&] { document->DoRevert(); }), 0);
    EXPECT_EQ(Layers(document), layers);
    EXPECT_EQ(manager->GetNextLayerID(), nextID);
    EXPECT_EQ(manager->GetTopLayer(), current);
    // The edits are still unsaved after the failure, so the document has to go on counting as
    // changed.
    EXPECT_TRUE(document->GetChanged());
    short width = 0;
    short height = 0;
    document->GetSize(&width, &height);
    EXPECT_EQ(width, 6);
    EXPECT_EQ(height, 4);
    // The second layer is still "b", whose pixels are all 2.
    EXPECT_EQ(PixelOf(manager->GetNthLayer(2), 1, 1), 2);

    // A save into a folder that is gone fails the same way.
    std::filesystem::remove_all(folder);
    toolbox::AnswerNextAlert(1);
    EXPECT_NE(ErrorOf([&] { document->DoSaveAs(SpecOf(folder, "other.qxti"), 'QXti'); }), 0);
    EXPECT_EQ(Layers(document), layers);
    // A save that failed must not clear the flag, or the document could be closed without asking
    // and the edits lost.
    EXPECT_TRUE(document->GetChanged());
    EXPECT_EQ(PixelOf(manager->GetNthLayer(1), 1, 1), 1);
}

} // namespace

namespace {

TEST_F(ImageDocumentTest, GetInfoShowsOneWindowAndHandsTheDescriptionBackOnClose)
{
    liff_test::Document document;
    document.AddLayer(8, "only", 1);
    // A Pascal string: the first byte is the length, 5. The literal is split because the letters
    // "ce" are hex digits and would otherwise be read as part of the \x05 escape.
    document.document->ChangeName(reinterpret_cast<const unsigned char*>("\x05"
                                                                         "cells"));
    const char old[] = "old words";
    // The length is passed separately and leaves out the closing zero: 9 for "old words".
    document.document->SetDescription(const_cast<char*>(old), long(sizeof old - 1));
    document.document->SetChanged(false);

    document.document->DoCommand(CBenchMainDocument::kGetInfoCommand);
    CGetInfo* info = document.document->GetGetInfo();
    ASSERT_NE(info, nullptr);
    // Asking a second time must give back the same object and not open another window.
    document.document->OpenGetInfoWindow();
    EXPECT_EQ(document.document->GetGetInfo(), info);
    Str255 title;
    info->GetWindow()->GetTitle(title);
    // title[0] is the length byte, so the text starts at title + 1.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]), "cells Info");
    CEditText* field = info->GetPane()->GetDescriptionField();
    Handle shown = field->GetTextHandle();
    // Text in a handle has no closing zero; its length is the size of the handle.
    EXPECT_EQ(std::string(*shown, size_t(GetHandleSize(shown))), "old words");
    // Unsaved: no file type and no file to name.
    EXPECT_EQ(info->GetFileType(), 0u);
    short compression = 0;
    // Returns false when there is no file, yet still fills in the value: it goes from 0 to 100.
    EXPECT_FALSE(info->GetCompressInfo(&compression));
    EXPECT_EQ(compression, 100);
    // Showing and drawing the window once makes sure that neither counts as an edit.
    info->GetWindow()->Show();
    info->GetWindow()->Update();

    EXPECT_FALSE(document.document->GetChanged()) << "shown, not edited";
    const char typed[] = "new words";
    field->SetTextPtr(typed, long(sizeof typed - 1));
    // Closing the document now asks: the edit is a change to save even while the window is open.
    EXPECT_TRUE(document.document->GetChanged());
    // Closing the window writes the text back to the document and clears the document's pointer to
    // the Get Info object.
    info->CloseWind(info->GetWindow());
    EXPECT_EQ(document.document->GetGetInfo(), nullptr);
    long length = 0;
    // Called twice: without a buffer it just reports the length, which sizes the string that the
    // second call fills.
    document.document->GetDescription(nullptr, &length);
    std::string description(size_t(length), '\0');
    document.document->GetDescription(description.data(), &length);
    EXPECT_EQ(description, "new words");
    EXPECT_TRUE(document.document->GetChanged());

    // A document that goes with its Get Info window open takes the window with it.
    document.document->OpenGetInfoWindow();
    EXPECT_NE(document.document->GetGetInfo(), nullptr);
}

} // namespace
