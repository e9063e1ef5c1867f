// The serial server's automation tasks: send a line, read a line, flush, send byte values, read a byte, on one of
// the registered queues (by default the first task port). Each command is made on the task's stack and waited
// for, so its failure ends the task with its code.

#include "CSerialCommandQueue.h"
#include "CSerialServer.h"
#include "SerialServerGlobals.h"
#include "SerialTaskData.h"
#include "automation/CParamList.h"
#include "automation/CParameter.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "shared/serial/CFlushSerialCommand.h"
#include "shared/serial/CReceiveByteSerialCommand.h"
#include "shared/serial/CReceiveOnlySerialCommand.h"
#include "shared/serial/CSendByteSerialCommand.h"
#include "shared/serial/CSendOnlySerialCommand.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/storage/MacMemory.h"
#include "views/DialogUtils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// These must stay consecutive, because AutoCleanUpFunction tests for them as a range.
enum : long { kTaskSendLine = 1, kTaskReadLine = 2, kTaskFlush = 3, kTaskSendBytes = 4, kTaskReadByte = 5 };
// In ticks of a sixtieth of a second: 120 is 2 seconds and 300 is 5.
enum : SInt32 { kSendTimeout = 120, kDefaultReadTimeout = 300 };
// The Mac Roman code of the character.
constexpr char kNonBreakingSpace = char(202);

// The port pop-up's item of each task, from the panel's base item; the send-line task's check box.
short PortPopupOffset(long task)
{
    switch (task) {
    case kTaskSendLine:
    case kTaskSendBytes:
        return 3;
    case kTaskFlush:
        return 2;
    // Both read tasks have their pop-up at this offset, and an unknown task number gets it too.
    default:
        return 6;
    }
}
constexpr short kAppendCheckBoxOffset = 4;

std::optional<double> NumberOf(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // The number must reach the end of the text: "12" counts, "12a" and "12 " do not. Infinities
    // and NaN are refused as well, though strtod accepts them.
    if (end == text.c_str() || *end != 0 || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> NumberOf(const CVariable* variable)
{
    // A variable of another type gives no number even if its text is all digits; the callers then
    // parse text themselves. A null variable fails the cast and also gives none.
    if (dynamic_cast<const CFloatVariable*>(variable))
        return variable->GetAsDouble();
    return std::nullopt;
}

CVariable* RequiredVariable(taskExecuteRec* task, short id)
{
    CVariable* variable = task->params ? task->params->ExtractVariable(id) : nullptr;
    // A missing parameter list and a missing variable end the task alike, so callers may use the
    // result without a test.
    if (!variable)
        Failure(memFullErr, 0);
    return variable;
}

// Parameter 2's time-out in ticks: its number of seconds, cut to whole ticks; 5 seconds without one.
SInt32 ReadTimeout(taskExecuteRec* task)
{
    std::optional<double> seconds;
    if (task->params) {
        // The variable's value comes first, and the text typed for the parameter is tried only
        // when that gives no number.
        seconds = NumberOf(task->params->ExtractVariable(2));
        if (!seconds) {
            if (CParameter* parameter = task->params->FindByParamID(2))
                seconds = NumberOf(std::string(parameter->valueText.View()));
        }
    }
    // A negative time, or one whose ticks would not fit in 31 bits, falls back to the default.
    // Zero is accepted as zero ticks, and 2.5 seconds gives 150.
    if (!seconds || *seconds < 0 || *seconds * 60 > 0x7FFFFFFF)
        return kDefaultReadTimeout;
    return SInt32(*seconds * 60);
}

UInt8 LowByte(double value)
{
    // The fraction is dropped and the low eight bits are kept: 65.9 gives 65, 256 gives 0 and -1
    // gives 255.
    return UInt8(static_cast<long long>(std::trunc(value)) & 0xFF);
}

// The bytes of the send-bytes task: one number, or numbers separated by commas up to the first empty field.
std::vector<UInt8> BytesToSend(const CVariable* variable)
{
    if (std::optional<double> number = NumberOf(variable))
        return { LowByte(*number) };
    std::string text;
    for (char c : variable->GetAsCString().View()) {
        // Blanks go wherever they stand, not just around the commas, so "1 2" is read as 12.
        if (c != ' ' && c != '\t' && c != kNonBreakingSpace)
            text += c;
    }
    std::vector<UInt8> bytes;
    size_t start = 0;
    // "65, 66,,67" gives 65 and 66 and stops at the empty field. A field that is no number is
    // skipped without stopping: "65,x,66" also gives 65 and 66.
    for (;;) {
        size_t comma = text.find(',', start);
        std::string field = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (field.empty())
            break;
        if (std::optional<double> number = NumberOf(field))
            bytes.push_back(LowByte(*number));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return bytes;
}

CBetterString FromText(const std::string& text)
{
    CBetterString result;
    result.SetFromPtr(text.data(), long(text.size()));
    return result;
}

std::string Unquoted(CParamList* params, short id, bool& present)
{
    CParameter* parameter = params ? params->FindByParamID(id) : nullptr;
    // This lets the caller tell a parameter that is missing from one whose text is empty; both
    // give an empty string.
    present = parameter != nullptr;
    std::string text = parameter ? std::string(parameter->valueText.View()) : std::string();
    // One pair of quotes comes off, and the length test keeps a lone quote character from counting
    // as both ends.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return text;
}

void ReplaceAll(std::string& text, const std::string& key, const std::string& value)
{
    // Only the first occurrence is replaced, which is enough for the descriptions below, where
    // each key stands once.
    size_t at = text.find(key);
    if (at != std::string::npos)
        text.replace(at, key.size(), value);
}

} // namespace

CSerialCommandQueue* CSerialServer::FindRegisteredQueue(OSType signature, SInt32 index) const
{
    for (CSerialCommandQueue* queue : itsRegisteredQueues) {
        if (queue->GetSignature() == signature && queue->GetIndex() == index)
            return queue;
    }
    // A queue that never registered in this run is not found, even if the manager knows it.
    return nullptr;
}

CBetterString CSerialServer::QueueName(OSType signature, SInt32 index) const
{
    CSerialCommandQueue* queue = FindRegisteredQueue(signature, index);
    return queue ? queue->GetName() : CBetterString();
}

void CSerialServer::ShowStatus(taskExecuteRec* task, short textIndex, const CBetterString& value)
{
    if (!task->callback)
        return;
    CBetterString text = SerialServerText(textIndex);
    text.Replace("^1", value);
    // The text is a local, so the pointer is good only for the duration of the callback.
    task->callback(task->callbackReference, kTaskCallbackShowText, const_cast<char*>(static_cast<const char*>(text)));
}

void CSerialServer::AutoDoFunction(taskExecuteRec* task)
{
    if (!task)
        return;
    SerialTaskData data = SerialTaskData::Ensure(task->settings);
    // The settings hold a signature and an index, not a pointer, so the queue is looked up at each
    // run. The result stays in the member for the functions below and for the clean-up; when
    // nothing is found it is null, and the clean-up then does nothing.
    itsTaskQueue = FindRegisteredQueue(data.signature, data.index);
    if (!itsTaskQueue)
        Failure(kErrNoSerialServer, 0);
    switch (task->taskNumber) {
    case kTaskSendLine:
        SendLine(task);
        break;
    case kTaskReadLine:
        ReadLine(task);
        break;
    case kTaskFlush:
        FlushLine();
        break;
    case kTaskSendBytes:
        SendBytes(task);
        break;
    case kTaskReadByte:
        ReadByte(task);
        break;
    default:
        break;
    }
}

void CSerialServer::SendLine(taskExecuteRec* task)
{
    CBetterString text = RequiredVariable(task, 1)->GetAsCString();
    // The return goes on a copy, so that the status shows the text without it.
    CBetterString line = text;
    if (SerialTaskData::Read(task->settings).appendReturn)
        line += char(13);
    CSendOnlySerialCommand command;
    command.SetCommandString(line);
    // Post must not come back before the command is done: the command dies with this function, and
    // the queue would be left with a dead pointer. The same holds for the other tasks.
    command.SetType(CSerialCommand::kSynchronous);
    command.SetTimeout(kSendTimeout);
    itsTaskQueue->Post(&command);
    ShowStatus(task, kSentTextStatus, text);
}

void CSerialServer::ReadLine(taskExecuteRec* task)
{
    // Fetched before the command is posted, so a missing variable fails the task before any input
    // has been taken from the line.
    CVariable* variable = RequiredVariable(task, 1);
    CReceiveOnlySerialCommand command;
    command.SetType(CSerialCommand::kSynchronous);
    command.SetTimeout(ReadTimeout(task));
    itsTaskQueue->Post(&command);
    *variable = command.GetReplyString();
    ShowStatus(task, kReadLineStatus, command.GetReplyString());
}

void CSerialServer::FlushLine()
{
    CFlushSerialCommand command;
    command.SetType(CSerialCommand::kSynchronous);
    itsTaskQueue->Post(&command);
}

void CSerialServer::SendBytes(taskExecuteRec* task)
{
    std::vector<UInt8> bytes = BytesToSend(RequiredVariable(task, 1));
    std::string status;
    // Each byte is a command of its own with its own 2 seconds. If one fails, the bytes before it
    // have already gone out and no status is shown.
    for (UInt8 byte : bytes) {
        CSendByteSerialCommand command;
        command.itsByte = byte;
        command.SetType(CSerialCommand::kSynchronous);
        command.SetTimeout(kSendTimeout);
        itsTaskQueue->Post(&command);
        char text[32];
        // The bytes 65 and 10 give "65 (0x41), 10 (0xA)" in the status.
        std::snprintf(text, sizeof text, "%u (0x%X)", unsigned(byte), unsigned(byte));
        status += (status.empty() ? "" : ", ") + std::string(text);
    }
    ShowStatus(task, kSentBytesStatus, FromText(status));
}

void CSerialServer::ReadByte(taskExecuteRec* task)
{
    // As in ReadLine, the variable must exist before a byte is taken from the line.
    CVariable* variable = RequiredVariable(task, 1);
    CReceiveByteSerialCommand command;
    command.SetType(CSerialCommand::kSynchronous);
    command.SetTimeout(ReadTimeout(task));
    itsTaskQueue->Post(&command);
    *variable = double(command.itsByte);
    char text[32];
    std::snprintf(text, sizeof text, "%d (0x%X)", int(command.itsByte), unsigned(command.itsByte));
    ShowStatus(task, kReadByteStatus, CBetterString(text));
}

void CSerialServer::AutoCleanUpFunction(taskExecuteRec* task)
{
    // The queue is the one found by the latest AutoDoFunction; it is null if that run found none
    // or no task has run yet.
    if (task && task->taskNumber >= kTaskSendLine && task->taskNumber <= kTaskReadByte && itsTaskQueue)
        itsTaskQueue->FlushQueue();
}

void CSerialServer::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (setup && setup->settings) {
        // The default state is no settings at all. The handle is nulled after its disposal so that
        // later calls do not use freed memory.
        DisposeHandle(setup->settings);
        setup->settings = nullptr;
    }
}

void CSerialServer::AutoEnterSetupPanel(taskSetupRec* setup)
{
    if (!setup || !setup->dialog)
        return;
    SerialTaskData data = SerialTaskData::Ensure(setup->settings);
    long task = setup->header[0];
    short popup = short(setup->firstItem + PortPopupOffset(task));
    if (MenuRef menu = GetDialogPopUpMenu(setup->dialog, popup)) {
        // The menu is emptied and refilled at each entry, so it matches the queues registered by
        // now. Item 1 is deleted repeatedly because the rest move up.
        while (CountMenuItems(menu) > 0)
            DeleteMenuItem(menu, 1);
        // If the saved queue is not registered, the first item is shown, and accepting the panel
        // then saves that one.
        short chosen = 1;
        short item = 0;
        for (CSerialCommandQueue* queue : itsRegisteredQueues) {
            Str255 name;
            CopyCStringToPascal(queue->GetName(), name);
            BetterAppendMenu(menu, name);
            ++item;
            if (queue->GetSignature() == data.signature && queue->GetIndex() == data.index)
                chosen = item;
        }
        SetItemValue(setup->dialog, popup, chosen);
    }
    if (task == kTaskSendLine)
        SetItemValue(setup->dialog, short(setup->firstItem + kAppendCheckBoxOffset), data.appendReturn ? 1 : 0);
}

void CSerialServer::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (!setup || !setup->dialog)
        return;
    SerialTaskData data = SerialTaskData::Ensure(setup->settings);
    long task = setup->header[0];
    short popup = short(setup->firstItem + PortPopupOffset(task));
    long chosen = GetItemValue(setup->dialog, popup);
    if (MenuRef menu = GetDialogPopUpMenu(setup->dialog, popup); menu && chosen >= 1) {
        Str255 text;
        GetMenuItemText(menu, short(chosen), text);
        // A Pascal string keeps its length in the first byte, so the characters start at text + 1.
        std::string name(reinterpret_cast<const char*>(text + 1), text[0]);
        // The item is matched by name, not by position, and the first queue with that name wins.
        // Without a match the saved signature and index stay as they were.
        for (CSerialCommandQueue* queue : itsRegisteredQueues) {
            if (queue->GetName().View() == name) {
                data.signature = queue->GetSignature();
                data.index = queue->GetIndex();
                break;
            }
        }
    }
    // The other tasks have no such check box, so their stored value is left unchanged.
    if (task == kTaskSendLine)
        data.appendReturn = GetItemValue(setup->dialog, short(setup->firstItem + kAppendCheckBoxOffset)) != 0;
    data.Write(setup->settings);
}

void CSerialServer::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || !setup->description)
        return;
    SerialTaskData data = SerialTaskData::Read(setup->settings);
    std::string port(QueueName(data.signature, data.index).View());
    bool present1 = false;
    bool present2 = false;
    std::string first = Unquoted(setup->params, 1, present1);
    std::string second = Unquoted(setup->params, 2, present2);
    // A missing time-out is described by the 5 seconds that ReadTimeout would use; one that is
    // there but empty reads "unknown".
    std::string timeout = !present2 ? "5" : second.empty() ? "unknown" : second;
    std::string target = first.empty() ? "None" : first;
    std::string text;
    switch (setup->header[0]) {
    case kTaskSendLine:
        text = "Send the text \"%1\" to the serial port \"%2\"";
        ReplaceAll(text, "%1", first);
        ReplaceAll(text, "%2", port);
        if (data.appendReturn)
            text += ". Append a \"carriage return\" to the line.";
        break;
    case kTaskReadLine:
        text = "Read a line of text from the serial port \"%1\" with a timeout of <%2> seconds, and and put the "
               "result into \"%3\"";
        break;
    case kTaskFlush:
        text = "Flush the receive buffer of the serial port \"%1\"";
        ReplaceAll(text, "%1", port);
        break;
    case kTaskSendBytes:
        text = "Send the ASCII character codes \"%1\" to the serial port \"%2\"";
        ReplaceAll(text, "%1", present1 ? first : "32");
        ReplaceAll(text, "%2", port);
        break;
    case kTaskReadByte:
        text = "Read one character from the serial port \"%1\" with a timeout of <%2> seconds, and put the ASCII "
               "code into \"%3\"";
        break;
    default:
        // An unknown task leaves the description as the caller set it.
        return;
    }
    // Both reading texts use the same three keys for port, time-out and destination, so they are
    // filled in together here.
    if (setup->header[0] == kTaskReadLine || setup->header[0] == kTaskReadByte) {
        ReplaceAll(text, "%1", port);
        ReplaceAll(text, "%2", timeout);
        ReplaceAll(text, "%3", target);
    }
    *setup->description = FromText(text);
}
