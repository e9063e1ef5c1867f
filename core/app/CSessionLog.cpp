#include "app/CSessionLog.h"

#include "app/FailureReporting.h"
#include "foundation/AlertFunctions.h"
#include "foundation/Failure.h"

#include <memory>

CSessionLog* gSessionLog = nullptr;

namespace {

constexpr UInt16 kErrorLevelBit = 0x0100;
enum : short { kFailureStrings = 153, kFailurePrefix = 1, kFailureFallback = 2 };

} // namespace

CSessionLog::CSessionLog()
    : autoOpenPending(false)
{
}

CSessionLog::~CSessionLog()
{
    if (gSessionLog == this)
        gSessionLog = nullptr;
    itsMessages.DisposeItems();
}

void CSessionLog::AddMessage(const char* text, long length, short level)
{
    SetupMessage(std::make_unique<CTimeStampMsg>(text, length, level));
}

void CSessionLog::AddMessage(const CBetterString& text, short level)
{
    SetupMessage(std::make_unique<CTimeStampMsg>(text, level));
}

void CSessionLog::AddMessageString(ConstStr255Param text, short level)
{
    SetupMessage(std::make_unique<CTimeStampMsg>(text, level));
}

CTimeStampMsg* CSessionLog::GetMessage(long index) const
{
    return itsMessages.NthItem(index);
}

long CSessionLog::CountMessages() const
{
    return itsMessages.GetNumItems();
}

void CSessionLog::SetupMessage(std::unique_ptr<CTimeStampMsg> message)
{
    itsMessages.Add(message.get());
    CTimeStampMsg* added = message.release();
    if (added->GetLevel() & kErrorLevelBit)
        autoOpenPending = true;
    long count = itsMessages.GetNumItems();
    BroadcastChange('amss', &count);
}

void CSessionLog::LogFailure(short level, CBetterString* prefix, CBetterString* fallback, CBetterString* suffix)
{
    LogEstrError(gLastError, level, prefix, fallback, suffix);
}

void CSessionLog::LogEstrError(
    long error, short level, CBetterString* prefix, CBetterString* fallback, CBetterString* suffix)
{
    CBetterString line = prefix ? *prefix : CBetterString(kFailureStrings, kFailurePrefix);
    CBetterString text = fallback ? *fallback : CBetterString(kFailureStrings, kFailureFallback);
    Str255 own;
    {
        PlugInErrorTexts plugIns;
        GetErrorMsgText(short(error), 0, own);
    }
    if (own[0] > 0)
        text = CBetterString(own);
    line += text;
    line += " (";
    line += error;
    line += ")";
    if (suffix)
        line += *suffix;
    AddMessage(line, level);
}
