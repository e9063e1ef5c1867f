#pragma once

// The state dialog: the user names a state, gives it an F key and the confirm flag, and ticks the strategies
// whose current values it keeps. It works on a copy of the state, made from the front image document's context.

#include "controls/CQuorvexDLOGDirector.h"
#include "foundation/CBetterString.h"

#include <memory>
#include <vector>

class CBenchMainDocument;
class CBetterTickTable;
class MStateSaver;
class MStateStrategy;

class SS_StateDialog : public CQuorvexDLOGDirector {
public:
    enum : short {
        kNameItem = 3,
        kScrollItem = 6,
        kTableItem = 7,
        kFKeyItem = 8,
        kFKeyBox = 9,
        kConfirmBox = 12,
        kDescriptionItem = 14
    };
    enum : long { kFKeyClicked = 201, kTickAll = 202, kUntickAll = 203, kRecapture = 15303 };
    enum : short { kNameTakenAlert = 15302 };

    SS_StateDialog(short dialogID, MStateSaver* state, CDirectorOwner* owner);
    ~SS_StateDialog() override;

    MStateSaver* GetStateSaver() const;
    void SetupFromState(MStateSaver& state);
    void SetupNewState();
    void UpdateStates();
    void UpdateStateToCurrentValues();
    void UpdateStateSaver();
    void UpdateDescription();
    // The 1-based row of the offered strategy of that name, 0 for none.
    short StrategyExists(const CBetterString& name) const;
    void SelectAllStates();
    void DeselectAllStates();

    void DoCommand(long command) override;
    Boolean Validate() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

private:
    bool IsTicked(short row) const;
    void UpdateFKeyItem();

    std::unique_ptr<MStateSaver> workingCopy;
    std::vector<MStateStrategy*> offered;
    std::vector<std::unique_ptr<CBetterString>> names;
    CBetterTickTable* table = nullptr;
    CBenchMainDocument* document = nullptr;
    CBetterString defaultDescription;
    bool newState = false;
    bool ticking = false;
};
