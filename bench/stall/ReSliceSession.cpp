/*
 * Sets up a slicing dialog on a document filled with a grey stack and runs the slicing on demand.
 * The constructor enters the settings through the dialog's own controls and follows each with the
 * notice of a change, so that the dialog takes it up. Documents made for the results belong to the
 * module and live as long as the session.
 */
#include "ReSliceSession.h"

#include "GreyStack.h"

#include "CVolumeSlicer.h"
#include "CVolumeSlicerControlPane.h"
#include "CVolumeSlicerDlg.h"

#include "controls/CValidatedText.h"
#include "image/tests/LayerTestSupport.h"

#include <vector>

namespace {

constexpr long kSlices = 1000;
constexpr double kSpacingRatio = 5;
constexpr RGBColor kWhite { 0xFFFF, 0xFFFF, 0xFFFF };

// The module whose new documents are the bench's own, made as the application makes them.
class BenchSlicer : public CVolumeSlicer {
public:
    using CVolumeSlicer::CVolumeSlicer;
    // The caller gets a bare pointer; the list keeps the document alive until the module goes.
    CBenchMainDocument* CloneDocument(short width, short height) override
    {
        made.push_back(layer_test::ResultDocument(width, height, true));
        return made.back()->document.get();
    }
    std::vector<std::unique_ptr<layer_test::Document>> made;
};

} // namespace

struct ReSliceSession::Parts {
    Parts(CPlugIn& record, short width, short height)
        : module(&record)
        , document(nullptr, width, height)
    {
    }
    BenchSlicer module;
    layer_test::Document document;
    std::unique_ptr<CVolumeSlicerDlg> dialog;
};

ReSliceSession::ReSliceSession(CPlugIn& record, short base, short width, short height, int planes)
    : parts(std::make_unique<Parts>(record, width, height))
{
    AddGreyStack(*parts->document.Manager(), width, height, planes);
    CBenchMainDocument* document = parts->document.document.get();
    parts->dialog = std::make_unique<CVolumeSlicerDlg>(base, document, document);
    CVolumeSlicerDlg& dialog = *parts->dialog;
    CVolumeSlicerControlPane& pane = *dialog.GetControlPane();
    // A line across the middle of the image, the second line a quarter of its height below.
    const Rect image = pane.GetImageRect();
    const short middle = short((image.top + image.bottom) / 2);
    // For an image from 0 to 256 the line lies at 128 and the distance is 64.
    pane.UseTheseSettings(
        Point { middle, image.left }, Point { middle, image.right }, (image.bottom - image.top) / 4.0, 0, kWhite);
    dialog.ProviderChanged(&pane, CVolumeSlicerControlPane::kSecondLineMoved, nullptr);
    auto* ratio = dynamic_cast<CValidatedText*>(dialog.FindViewByID(kSpacingRatioItem));
    ratio->SetFPValue(kSpacingRatio);
    dialog.ProviderChanged(ratio, kValidatedTextChanged, nullptr);
    // The command is counted from the dialog's base, so this must be the same base the dialog was
    // made with.
    dialog.DoCommand(base + kUserCountCommand);
    auto* count = dynamic_cast<CValidatedText*>(dialog.FindViewByID(kSliceCountItem));
    count->SetFPValue(double(kSlices));
    dialog.ProviderChanged(count, kValidatedTextChanged, nullptr);
}

ReSliceSession::~ReSliceSession()
{
    // The dialog points to the document, so it is deleted while the document still exists.
    parts->dialog.reset();
}

void ReSliceSession::Run()
{
    parts->dialog->DoSlice();
}
