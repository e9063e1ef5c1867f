#pragma once

#include "foundation/CPtrArray.h"
#include "foundation/CToken.h"

// Tokens in order; used as the postfix list and as the stack of the conversion and of the evaluation. Only
// DisposeTemps deletes tokens.
class CTokenList : public CPtrArray<CToken> {
public:
    // Deletes the tokens that are not persistent (the evaluation's results) and takes them out.
    virtual void DisposeTemps();
    // Takes every token out without deleting it.
    virtual void Clear();
    virtual void Push(CToken* token);
    // The last token, taken out; null when empty.
    virtual CToken* Pop();

    CToken* Top() const { return GetNumItems() > 0 ? LastItem() : nullptr; }
    // Deletes every token and empties the list.
    void DeleteAll();
};
