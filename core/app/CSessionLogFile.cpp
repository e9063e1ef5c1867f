/*
 * Gathers the log in memory as one run of text, then hands it over whole, to a file or to the
 * clipboard. WriteLog drives the work: it prepares the destination, writes the header and passes
 * each message through WriteLine to WriteSome, where the two destinations part. SetClipboard has
 * to come before WriteLog, since WriteLog makes the handle that WriteSome appends to.
 */
#include "app/CSessionLogFile.h"

#include "app/CSessionLog.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "foundation/TextFileLines.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CApplication.h"
#include "views/CClipboard.h"

#include <algorithm>
#include <string>

namespace {

constexpr char kCarriageReturn = '\r';
constexpr size_t kRuleLength = 61;
constexpr OSType kTextFlavor = 'TEXT';
// Mac OS Roman's curly double quotes.
constexpr char kLeftDoubleQuote = char(0xD2);
constexpr char kRightDoubleQuote = char(0xD3);

} // namespace

CSessionLogFile::CSessionLogFile(CSessionLog* log)
    : toClipboard(false)
    , itsLog(log)
    , clipHandle(nullptr)
{
}

CSessionLogFile::~CSessionLogFile()
{
    if (clipHandle)
        DisposeHandle(clipHandle);
}

void CSessionLogFile::SetClipboard(unsigned char clipboard)
{
    toClipboard = clipboard != 0;
}

void CSessionLogFile::WriteSome(char* buffer, long long count)
{
    // The quotes are replaced in a copy, so the caller's buffer stays as it was; one byte replaces
    // one byte, so the length holds.
    std::string text(buffer, size_t(count));
    std::replace(text.begin(), text.end(), kLeftDoubleQuote, '"');
    std::replace(text.begin(), text.end(), kRightDoubleQuote, '"');
    if (!toClipboard) {
        fileText += text;
        return;
    }
    FailIfOSErr(PtrAndHand(text.data(), clipHandle, long(text.size())));
}

void CSessionLogFile::WriteLine(const CBetterString& line)
{
    std::string text(line.View());
    text += kCarriageReturn;
    WriteSome(text.data(), (long long)text.size());
}

void CSessionLogFile::WriteHeader()
{
    WriteLine(itsLog->GetHeaderLine(1));
    WriteLine(itsLog->GetHeaderLine(2));
    WriteLine(CBetterString(std::string(kRuleLength, '-').c_str()));
}

void CSessionLogFile::WriteLog()
{
    if (!itsLog)
        Failure(memFullErr, 0);
    if (gWatchCursor)
        SetCursor(*gWatchCursor);
    fileText.clear();
    if (toClipboard) {
        if (gClipboard)
            gClipboard->EmptyScrap();
        // A handle is still here when an earlier run failed before the guard below was set up.
        if (clipHandle)
            DisposeHandle(clipHandle);
        clipHandle = NewHandle(0);
        FailIfNull(clipHandle);
    }
    WriteHeader();
    // Read once, so that the lines of one save agree on whether they carry times.
    Boolean withTimes = CSessionLog::InDebugMode();
    for (long index = 1; index <= itsLog->CountMessages(); ++index) {
        CTimeStampMsg* message = itsLog->GetMessage(index);
        if (!message)
            continue;
        CBetterString line;
        if (withTimes) {
            message->GetTimeString(line, CTimeStampMsg::kTimeMilliseconds);
            line += ' ';
        }
        line += message->GetText();
        WriteLine(line);
    }
    if (toClipboard) {
        // Frees the handle on each way out of this block; the null keeps the destructor from
        // disposing of it a second time.
        ScopeGuard dispose([this] {
            DisposeHandle(clipHandle);
            clipHandle = nullptr;
        });
        if (gClipboard)
            gClipboard->PutData(kTextFlavor, clipHandle);
    } else {
        WriteGatheredText();
    }
}

void CSessionLogFile::WriteGatheredText()
{
    // Swapping with an empty string gives the memory back, which clear() need not do, and the
    // guard does so after a failed write too.
    ScopeGuard release([this] { std::string().swap(fileText); });
    // The file's lines end in LF, also within a message of several lines; the clipboard keeps the CRs.
    const std::string lines = WithFileLineEnds(fileText);
    if (!IsOpen()) {
        mSpec.ReplaceFile(lines.data(), lines.size(), kLogFileCreator, kLogFileType);
        return;
    }
    FailIfOSErr(toolbox::ReplaceForkContents(mForkRef, lines.data(), ByteCount(lines.size())));
}
