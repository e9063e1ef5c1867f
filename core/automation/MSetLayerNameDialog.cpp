/*
 * Edits layer names one after another and gathers them in a single rename task. Moving to a
 * neighbour or pressing OK first stores the field's text under the current layer's ID; the task is
 * created at the first such store and passed on in the destructor. UpdateDialog then loads the new
 * layer's name and sets the two step buttons to match its neighbours.
 */
#include "automation/MSetLayerNameDialog.h"

#include "automation/MChangeMultipleLayersNamesTask.h"
#include "controls/CButton.h"
#include "foundation/CBetterString.h"
#include "foundation/CClassRegistry.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "views/CAbstractText.h"
#include "views/CApplication.h"

namespace {

// Any layer type, locked layers left out.
constexpr unsigned long kUnlockedLayersOfAnyType = 0x3FFF | kCritUnlockedOnly;

CButton* ButtonOf(CView* view)
{
    auto* button = dynamic_cast<CButton*>(view);
    if (!button)
        Failure(paramErr, 0);
    return button;
}

} // namespace

MSetLayerNameDialog::MSetLayerNameDialog(CLayerManager& manager, CLayer& layer)
    : CQuorvexDLOGDirector(kLayerNameDialog, gApplication, nullptr, gAppClassRegistry)
    , itsManager(manager)
    , currentLayer(&layer)
    , previousButton(ButtonOf(ItemView(kPreviousLayerItem, paramErr)))
    , nextButton(ButtonOf(ItemView(kNextLayerItem, paramErr)))
{
    previousButton->SetClickCmd(kPreviousLayerCommand);
    nextButton->SetClickCmd(kNextLayerCommand);
    UpdateDialog();
}

MSetLayerNameDialog::~MSetLayerNameDialog()
{
    // No name was ever stored, so there is nothing to hand over.
    if (!itsTask)
        return;
    CBureaucrat* document = itsManager.GetSupervisor();
    if (document) {
        // The supervisor receives the task through Notify; with no supervisor to take it, the
        // dialog still owns the task and deletes it.
        document->Notify(itsTask);
    } else {
        delete itsTask;
    }
}

void MSetLayerNameDialog::UpdateDialog()
{
    QX_ASSERT(currentLayer);
    CAbstractText* field = ItemText(kLayerNameItem);
    QX_ASSERT(field);
    CBetterString name;
    currentLayer->GetLayerName(name);
    SetTextItemText(kLayerNameItem, name);
    field->SelectAll(true);
    // The mask is the one DoCommand steps with, so a button is enabled just when StepTo would get
    // a layer. StepTo asserts that it has one.
    SetControlState(kPreviousLayerItem, itsManager.GetLayerAbove(currentLayer, kUnlockedLayersOfAnyType) != nullptr);
    SetControlState(kNextLayerItem, itsManager.GetLayerBelow(currentLayer, kUnlockedLayersOfAnyType) != nullptr);
}

void MSetLayerNameDialog::DoNameChange()
{
    Str255 text;
    GetTextItemText(kLayerNameItem, text);
    if (!itsTask) {
        itsTask = new MChangeMultipleLayersNamesTask(itsManager);
        itsTask->SetOwner(&itsManager);
    }
    QX_ASSERT(itsTask);
    itsTask->ChangeALayerName(SInt32(currentLayer->GetLayerID()), CBetterString(text));
}

void MSetLayerNameDialog::StepTo(CLayer* layer)
{
    // Must come before currentLayer changes, since the text in the field belongs to the layer
    // being left.
    DoNameChange();
    QX_ASSERT(layer);
    currentLayer = layer;
    itsManager.SelectLayerAndRefresh(layer);
    UpdateDialog();
}

void MSetLayerNameDialog::DoCommand(long command)
{
    switch (command) {
    case kPreviousLayerCommand:
        StepTo(itsManager.GetLayerAbove(currentLayer, kUnlockedLayersOfAnyType));
        break;
    case kNextLayerCommand:
        StepTo(itsManager.GetLayerBelow(currentLayer, kUnlockedLayersOfAnyType));
        break;
    case kOKCommand:
        // Stored while the dialog is still open, because the text is read from its field.
        DoNameChange();
        EndDialog(kOKCommand, true);
        break;
    default:
        CQuorvexDLOGDirector::DoCommand(command);
    }
}
