#pragma once

#include "foundation/CBetterString.h"

class CBenchMainDocument;
class CStream;

// One saved piece of instrument or display set-up (a control value, a filter position, a stage position...).
// Subclasses are registered by class name, so that saved sets can be read back; they write their own data after
// the base's.
class MState {
public:
    MState() = default;
    virtual ~MState() = default;
    MState(const MState&) = delete;
    MState& operator=(const MState&) = delete;

    // Takes the current value from the hardware (for the document).
    virtual void SaveState(CBenchMainDocument* document) = 0;
    // Puts the value back.
    virtual void RestoreState(bool flag, CBenchMainDocument* document) = 0;
    // A phrase for the user, such as "filter 2"; empty when there is nothing to say.
    virtual CBetterString GetStateDescription() const = 0;
    // The name, zero-terminated.
    virtual void PutTo(CStream& stream);
    virtual void GetFrom(CStream& stream);

    const CBetterString& GetName() const { return name; }
    void SetName(const CBetterString& newName) { name = newName; }

protected:
    CBetterString name;
};
