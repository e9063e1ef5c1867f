#pragma once

// The layer naming dialog: the name of one layer in a field, with Previous and Next to store it and go on to
// the unlocked layer above or below, so that several layers get new names in one visit. Every stored name goes
// into one rename task, which the dialog hands to the document when it goes, whichever button closed it.

#include "controls/CQuorvexDLOGDirector.h"

class CButton;
class CLayer;
class CLayerManager;
class MChangeMultipleLayersNamesTask;

enum : short {
    kLayerNameDialog = 8950, // 'DLOG'
    kLayerNameItem = 3,
    kPreviousLayerItem = 5,
    kNextLayerItem = 6
};
enum : long { kPreviousLayerCommand = 1500, kNextLayerCommand = 1501 };

class MSetLayerNameDialog : public CQuorvexDLOGDirector {
public:
    MSetLayerNameDialog(CLayerManager& manager, CLayer& layer);
    ~MSetLayerNameDialog() override;

    void UpdateDialog();
    void DoNameChange();
    void DoCommand(long command) override;

    CLayer* GetCurrentLayer() const { return currentLayer; }

private:
    void StepTo(CLayer* layer);

    CLayerManager& itsManager;
    CLayer* currentLayer;
    MChangeMultipleLayersNamesTask* itsTask = nullptr;
    CButton* previousButton;
    CButton* nextButton;
};
