#pragma once

// The line under the layer list: the number of selected layers and the number of layers, which the list
// broadcasts as 'numX' and 'totX'.

#include "views/CPane.h"

class CLMDataPane : public CPane {
public:
    enum : short { kStrings = 8951, kSelectedText = 10, kTotalText = 11 };

    CLMDataPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void Draw(const Rect* area) override;

    long GetSelectedCount() const { return selectedCount; }
    long GetTotalCount() const { return totalCount; }
    // The line as drawn.
    CBetterString GetText() const;

private:
    long selectedCount;
    long totalCount;
};
