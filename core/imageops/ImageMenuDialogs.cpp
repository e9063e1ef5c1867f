// The image processing dialogs that image documents run on themselves, installed when the library loads.

#include "controls/CDialogDirector.h"
#include "documents/CImageDialogs.h"
#include "imageops/CColourBalanceDialog.h"
#include "imageops/CContrastEnhanceDialog.h"
#include "imageops/CImageDepthDialog.h"
#include "imageops/ResizeDialog.h"

namespace {

// Each Run method makes its dialog as a local object, so it is destroyed as soon as the modal run
// returns, and the command that ended the run is not passed on. AskImageSize differs in handing
// back ResizeDialog's answer, with the size exchanged through the caller's ResizeInfo.
class ImageMenuDialogs : public CImageDialogs {
public:
    void RunImageDepthDialog(CBenchMainDocument* document) override
    {
        CImageDepthDialog dialog(document, kImageDepthDialogID);
        dialog.DoChangeableModalDialog(kOKCommand, true);
    }
    void RunContrastDialog(CBenchMainDocument* document) override
    {
        CContrastEnhanceDialog dialog(document, kContrastDialogID);
        dialog.DoChangeableModalDialog(kOKCommand, true);
    }
    void RunColourBalanceDialog(CBenchMainDocument* document) override
    {
        CColourBalanceDialog dialog(document, kColourBalanceDialogID);
        dialog.DoChangeableModalDialog(kOKCommand, true);
    }
    bool AskImageSize(short dialogID, ResizeInfo* size) override { return ResizeDialog(dialogID, size, false); }
};

[[maybe_unused]] const bool kDialogsInstalled = [] {
    // Static because Install is given its address: a plain local would be gone once this
    // initialiser returned.
    static ImageMenuDialogs dialogs;
    CImageDialogs::Install(&dialogs);
    return true;
}();

} // namespace
