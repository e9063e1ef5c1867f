#pragma once

#include "app/CTimeStampMsg.h"
#include "foundation/CPtrArray.h"
#include "views/CDocument.h"

#include <memory>
#include <string>

class CCheckBox;
class COpenSessionChore;
class CSimpleTimer;

// The application's running record of what happened since launch: every message with its time since the log was
// made and its level. The level's high byte is the message's kind: 0x01 error (red; opens the log window), 0x02
// warning (blue), 0x10 and 0x20 information, 0x40 green, anything else plain; bit 0x08 of it draws no icon. Its low
// byte is the text style. The log is a document with a window of its own; it saves and copies itself as text.
class CSessionLog : public CDocument {
public:
    enum : UInt16 { kErrorLevelBit = 0x0100, kNoIconLevelBit = 0x0800 };
    enum : short { kWarningLevel = 512, kInformationLevel = 4096, kPlainLevel = 1024, kTraceLevel = 16384 };

    CSessionLog();
    ~CSessionLog() override;

    virtual void AddMessage(const char* text, long length, short level);
    virtual void AddMessage(const CBetterString& text, short level);
    virtual void AddMessageString(ConstStr255Param text, short level);
    // The message at a 1-based index, or null.
    virtual CTimeStampMsg* GetMessage(long index) const;
    // When the log was made: seconds since 1904 in local time.
    virtual UInt32 GetStartUpTime() const;
    virtual long CountMessages() const;
    // Asks for the file to save into; false when cancelled.
    virtual Boolean PickFileName(MFileSpec& spec);
    // When an error arrived, has the log window opened from idle time.
    virtual void DoAutoOpen();

    // One line for a failure with the last error (gLastError): see LogEstrError.
    virtual void LogFailure(short level, CBetterString* prefix, CBetterString* fallback, CBetterString* suffix);
    // One line for an error: the prefix (else STR# 153 item 1), the error's own text (else the fallback, else
    // STR# 153 item 2), " (", the error number, ")" and the suffix when there is one.
    virtual void LogEstrError(
        long error, short level, CBetterString* prefix, CBetterString* fallback, CBetterString* suffix);

    void DoCommand(long command) override;
    void UpdateMenus() override;
    // Hides the window and takes it off the Windows menu; the log stays.
    void CloseWind(CWindow* window) override;
    void NewFile() override;
    void OpenFile(const MFileSpec& spec) override;
    Boolean DoSave() override;
    Boolean DoSaveAs(const MFileSpec& spec) override;
    Boolean DoSaveFileAs() override;
    using CDocument::PickFileName;
    // The log window: a button bar with the debug mode check box above the scrolled messages, 406 pixels wide.
    void MakeNewWindow() override;

    // The first header line (when the log began) or the second (the application's version).
    CBetterString GetHeaderLine(short line) const;

    // A warning for each optional library the system facts found missing.
    void CheckDLLLoading();
    // Brings the log window to the front and lists it in the Windows menu.
    void Show();
    // Shows the log window behind the window the user works in, which stays in front and active, and lists it in the
    // Windows menu; in front when no other window is open.
    void ShowBehindFront();
    void UpdateDebugModeCheckBox();
    Boolean IsAutoOpenPending() const { return autoOpenPending; }
    // The chore that opens the window is done or gone.
    void OpenChoreEnded(COpenSessionChore* chore);

    // Whether messages are shown and saved with their time since launch.
    static Boolean InDebugMode();
    // A line for whoever debugs the program: in the session log at the trace level in debug mode, nowhere else
    // (never on the standard output).
    static void AddDebugLine(const std::string& line);

private:
    void SetupMessage(std::unique_ptr<CTimeStampMsg> message);
    // The whole log as text to the clipboard.
    void CopyToClipboard();
    void AddOwnerLines();
    void AddBuildDateLine();

    CPtrArray<CTimeStampMsg> itsMessages;
    UInt32 startTicks;
    UInt32 startTime;
    Boolean isSessionLog;
    Boolean autoOpenPending;
    std::unique_ptr<CSimpleTimer> itsTimer;
    CCheckBox* debugModeCheckBox;
    COpenSessionChore* itsOpenChore;
};

extern CSessionLog* gSessionLog;
