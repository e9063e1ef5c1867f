#pragma once

// The colour table of the front document's live video layer, put back only onto a table of the same size.

#include "foundation/TCL_CClassInfo.h"
#include "plugin-host/MState.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

class CLayer;

class MVideoLUTState : public MState {
public:
    MVideoLUTState() = default;
    explicit MVideoLUTState(const CBetterString& name);
    ~MVideoLUTState() override;

    void SaveState(CBenchMainDocument* document) override;
    void RestoreState(bool flag, CBenchMainDocument* document) override;
    CBetterString GetStateDescription() const override;
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    // The document's live video layer, or null.
    static CLayer* GetVideoLayer(CBenchMainDocument* document);

    CTabHandle GetTable() const { return table; }

private:
    CTabHandle table = nullptr;
};

TCL_DECLARE_CLASS_INFO(MVideoLUTState)
