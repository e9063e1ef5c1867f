/*
 * Connects a dialog to its settings sets pane: one function builds the pane to fit a frame, the
 * other sorts the pane's notifications into loading and saving.
 */
#include "controls/DialogSettingsSets.h"

#include "controls/CSettingSaverUI.h"

namespace {

constexpr short kInset = 1;
// What the pane adds below its buttons once it has made them.
constexpr short kPaneGrowth = 8;

} // namespace

CSettingSaverUI* MakeSettingsSetsPane(CView* frame, CBureaucrat* supervisor, OSType signature)
{
    LongRect f {};
    frame->GetFrame(&f);
    // The growth is taken off beforehand: a frame 200 by 100 asks for 198 by 90, which becomes 98
    // high.
    return new CSettingSaverUI(frame, supervisor, signature, short(f.right - f.left - 2 * kInset),
        short(f.bottom - f.top - 2 * kInset - kPaneGrowth), kInset, kInset, sizFIXEDSTICKY, sizFIXEDSTICKY);
}

bool AnswerSettingsSets(const CSettingSaverUI* pane, const CCollaborator* provider, long reason, void* info,
    const std::function<void(Handle)>& load, const std::function<void(Handle)>& save)
{
    // Without the null test, a null provider would match a pane that was never made.
    if (!pane || provider != pane)
        return false;
    if (reason == CSettingSaverUI::kSetLoaded) {
        load(static_cast<Handle>(info));
        return true;
    }
    if (reason == CSettingSaverUI::kSetSaving) {
        save(static_cast<Handle>(info));
        return true;
    }
    return false;
}
