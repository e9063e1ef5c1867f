#pragma once

#include "app/CTimeStampMsg.h"
#include "foundation/CPtrArray.h"

#include <memory>

// The application's running record of what happened since launch. Each message keeps its level: the high
// byte selects its kind (0x01 error, which marks the log for opening; 0x02 warning), the low byte its style.
class CSessionLog : public CCollaborator {
public:
    CSessionLog();
    ~CSessionLog() override;

    virtual void AddMessage(const char* text, long length, short level);
    virtual void AddMessage(const CBetterString& text, short level);
    virtual void AddMessageString(ConstStr255Param text, short level);
    // The message at a 1-based index, or null.
    virtual CTimeStampMsg* GetMessage(long index) const;
    virtual long CountMessages() const;

    // One line for a failure with the last error (gLastError): see LogEstrError.
    virtual void LogFailure(short level, CBetterString* prefix, CBetterString* fallback, CBetterString* suffix);
    // One line for an error: the prefix (else STR# 153 item 1), the error's own text (else the fallback, else
    // STR# 153 item 2), " (", the error number, ")" and the suffix when there is one.
    virtual void LogEstrError(
        long error, short level, CBetterString* prefix, CBetterString* fallback, CBetterString* suffix);

    Boolean IsAutoOpenPending() const { return autoOpenPending; }

private:
    void SetupMessage(std::unique_ptr<CTimeStampMsg> message);

    CPtrArray<CTimeStampMsg> itsMessages;
    Boolean autoOpenPending;
};

extern CSessionLog* gSessionLog;
