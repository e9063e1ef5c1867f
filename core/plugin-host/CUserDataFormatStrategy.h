#pragma once

// How the user-data module shows one named user-data value: a prefix, the value made into text, a suffix, an icon
// and a display group. Modules hand strategies to the user-data module (message 17510); the receiver marks a
// strategy registered when it keeps it, and the sender deletes one that was not kept.

#include "foundation/CBetterString.h"
#include "toolbox/quickdraw/Icons.h"

enum : short { kUserDataMsgRegisterFormat = 17510 };
enum : OSType { kUserDataSignature = 'UsrD' };

class CUserDataFormatStrategy {
public:
    CUserDataFormatStrategy(
        const CBetterString& name, const CBetterString& prefix, const CBetterString& suffix, short iconID);
    virtual ~CUserDataFormatStrategy() = default;
    CUserDataFormatStrategy(const CUserDataFormatStrategy&) = delete;
    CUserDataFormatStrategy& operator=(const CUserDataFormatStrategy&) = delete;

    // The colour icon, found in any plug-in's resources; the caller owns it.
    virtual CIconHandle GetIconHandleCopy();
    // prefix + value + suffix.
    virtual CBetterString GetDisplayString(const CBetterString& value);
    virtual bool IsRegistered() { return registered; }
    virtual void SetRegistered() { registered = true; }
    virtual CBetterString GetVariableName() { return variableName; }
    virtual short GetGroup() { return group; }
    virtual void SetGroup(short newGroup) { group = newGroup; }

    short GetIconID() const { return iconID; }

protected:
    CBetterString Framed(const CBetterString& text) const;

    CBetterString variableName;
    CBetterString prefix;
    CBetterString suffix;
    short iconID;
    bool registered = false;
    short group = 8;
};
