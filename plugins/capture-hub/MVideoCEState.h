#pragma once

// The display look-up table of the front document's deep grey live video layer (its contrast), put back only
// onto a table of the same size.

#include "foundation/TCL_CClassInfo.h"
#include "plugin-host/MState.h"
#include "toolbox/storage/MacMemory.h"

class MVideoCEState : public MState {
public:
    MVideoCEState() = default;
    explicit MVideoCEState(const CBetterString& name);
    ~MVideoCEState() override;

    void SaveState(CBenchMainDocument* document) override;
    void RestoreState(bool flag, CBenchMainDocument* document) override;
    CBetterString GetStateDescription() const override;
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    Handle GetTable() const { return table; }

private:
    Handle table = nullptr;
};

TCL_DECLARE_CLASS_INFO(MVideoCEState)
