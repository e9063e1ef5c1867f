#include "app/MSoftwareUpdateChecker.h"

#include "app/CSessionLog.h"
#include "app/MVersionLineReader.h"
#include "controls/MAlert.h"
#include "foundation/CThread.h"
#include "foundation/MProcessEventsMutexLock.h"
#include "foundation/Preferences.h"

#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <chrono>
#include <stdexcept>

MSoftwareUpdateChecker* gUpdateChecker = nullptr;

extern char** environ;

namespace {

enum : ResType { kCheckPref = 'Chek' };
enum : SInt16 { kCheckPrefID = 128, kServerAddressID = 174, kUpdateStrings = 174 };
constexpr const char* kVersionsPath = "/downloads/productversions.txt";
constexpr const char* kDownloadsPath = "/downloads/";
constexpr const char* kLogPrefix = "Software Update Checker: the latest product version could not be read from ";
constexpr UInt32 kLargestNumber = 99999999;

// Everything after the first '=', spaces and tabs stripped at both ends; empty without '='.
std::string ValueOf(const std::string& line)
{
    size_t equals = line.find('=');
    if (equals == std::string::npos)
        return {};
    size_t first = line.find_first_not_of(" \t", equals + 1);
    if (first == std::string::npos)
        return {};
    size_t last = line.find_last_not_of(" \t");
    return line.substr(first, last - first + 1);
}

bool Contains(const std::string& line, const char* key)
{
    return line.find(key) != std::string::npos;
}

// Days of the civil date counted from 1 January 1970 (proleptic Gregorian).
long CivilDays(long year, long month, long day)
{
    year -= month <= 2;
    long era = (year >= 0 ? year : year - 399) / 400;
    long yearOfEra = year - era * 400;
    long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Whole days since 1 January 1904, or -1 for a date that does not exist or lies before it.
long DaysSince1904(UInt32 day, UInt32 month, UInt32 year)
{
    static const UInt8 kMonthDays[] = { 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (month < 1 || month > 12 || day < 1 || day > kMonthDays[month - 1] || year < 1904)
        return -1;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap)
        return -1;
    return CivilDays(long(year), long(month), long(day)) - CivilDays(1904, 1, 1);
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// The check thread: runs the check once.
class CheckThread : public CThread {
public:
    explicit CheckThread(MSoftwareUpdateChecker* aChecker)
        : CThread(0, 0)
        , checker(aChecker)
    {
    }
    void Do() override
    {
        checker->Run();
        itsDone = true;
    }

private:
    MSoftwareUpdateChecker* checker;
};

size_t TakeBytes(char* bytes, size_t size, size_t count, void* reader)
{
    // Answering less than was given ends the transfer: the rest of the file is not wanted.
    return static_cast<MVersionLineReader*>(reader)->Feed(std::string_view(bytes, size * count)) ? size * count : 0;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// Runs the transfer, letting the other cooperative threads run while it waits; answers its result.
CURLcode Perform(CURL* easy)
{
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    curl_multi_add_handle(multi.get(), easy);
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            break;
        if (!running)
            break;
        curl_multi_poll(multi.get(), nullptr, 0, 10, nullptr);
        if (!CThread::IsMainThread())
            CThread::Yield(0);
    }
    CURLcode result = CURLE_RECV_ERROR;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
        if (message->msg == CURLMSG_DONE)
            result = message->data.result;
    }
    curl_multi_remove_handle(multi.get(), easy);
    return result;
}

} // namespace

MSoftwareUpdateChecker::MSoftwareUpdateChecker()
{
    static CurlGlobal curlGlobal;
    if (Handle text = GetResource('STR ', kServerAddressID)) {
        serverAddress.assign(reinterpret_cast<const char*>(*text) + 1, UInt8(**text));
        ReleaseResource(text);
    }
}

MSoftwareUpdateChecker::~MSoftwareUpdateChecker() = default;

Boolean MSoftwareUpdateChecker::GetShouldCheck()
{
    return ReadSInt32Pref(kCheckPref, kCheckPrefID, 1, kUserPrefLevel) != 0;
}

void MSoftwareUpdateChecker::SetShouldCheck(Boolean check)
{
    WriteSInt32Pref(kCheckPref, kCheckPrefID, check ? 1 : 0, kUserPrefLevel);
}

Boolean MSoftwareUpdateChecker::IsConnectedToInternet()
{
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return false;
    bool connected = false;
    for (ifaddrs* i = interfaces; i && !connected; i = i->ifa_next) {
        connected = i->ifa_addr && (i->ifa_flags & IFF_UP) && !(i->ifa_flags & IFF_LOOPBACK)
            && (i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6);
    }
    freeifaddrs(interfaces);
    return connected;
}

Boolean MSoftwareUpdateChecker::IsCheckRunning() const
{
    return thread && !thread->IsDone();
}

void MSoftwareUpdateChecker::CheckForUpdate()
{
    if (thread || serverAddress.empty() || !GetShouldCheck())
        return;
    if (!IsConnectedToInternet()) {
        if (gSessionLog)
            gSessionLog->AddMessage(
                CBetterString("Software Update Checker: Unable to connect to the internet"), CSessionLog::kWarningLevel);
        return;
    }
    thread = std::make_unique<CheckThread>(this);
    thread->Start();
}

void MSoftwareUpdateChecker::LogFailure(const std::string& reason)
{
    if (gSessionLog)
        gSessionLog->AddMessage(
            CBetterString((kLogPrefix + serverAddress + " because " + reason).c_str()), CSessionLog::kWarningLevel);
}

void MSoftwareUpdateChecker::Run()
{
    try {
        MFileVersion running = runningVersion ? *runningVersion : MFileVersion::OfRunningApplication();
        MFileVersion latestVersion(0, 0, 0);
        if (!GetLatestVersionInfo(latestVersion)) {
            LogFailure("the version data could not be determined");
            return;
        }
        if (latestVersion > running) {
            newerVersionText = latestVersion.GetVersionString();
            MProcessEventsMutexLock lock;
            Update();
        }
    } catch (const std::exception& error) {
        LogFailure(error.what());
    } catch (...) {
        LogFailure("an unknown error occured");
    }
}

void MSoftwareUpdateChecker::ResetEntry()
{
    entryFound = versionFound = dateFound = false;
    latest[0] = latest[1] = latest[2] = 0;
    buildDay = 0;
}

Boolean MSoftwareUpdateChecker::GetLatestVersionInfo(MFileVersion& version)
{
    ResetEntry();
    bool complete = false;
    MVersionLineReader reader([this, &complete](const std::string& line) { return complete = ProcessLine(line); });
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy)
        throw std::runtime_error("the network library could not be started");
    std::string url = serverAddress + kVersionsPath;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy.get(), CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, deadlineMS);
    curl_easy_setopt(easy.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, TakeBytes);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &reader);
    CURLcode result = Perform(easy.get());
    if (result == CURLE_WRITE_ERROR && reader.Ended()) {
        // The reading ended before the file did: what was needed has arrived.
    } else if (result != CURLE_OK) {
        std::string text = errorText[0] ? errorText : curl_easy_strerror(result);
        throw std::runtime_error(text + " (" + std::to_string(int(result)) + ")");
    } else {
        reader.Finish();
    }
    if (!complete)
        return false;
    version = MFileVersion(latest[0], latest[1], latest[2]);
    return true;
}

Boolean MSoftwareUpdateChecker::GetDateAndVersionData(UInt32 numbers[3], const std::string& value, char separator)
{
    UInt32 found[3] = { 0, 0, 0 };
    int count = 0;
    bool inNumber = false;
    bool afterSeparator = true;
    for (char c : value) {
        if (c == ' ' || c == '\t') {
            inNumber = false;
            continue;
        }
        if (c == separator) {
            if (afterSeparator)
                return false;
            afterSeparator = true;
            inNumber = false;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        if (!inNumber) {
            if (!afterSeparator || count == 3)
                return false;
            ++count;
            inNumber = true;
            afterSeparator = false;
        }
        UInt32& number = found[count - 1];
        if (number > kLargestNumber)
            return false;
        number = number * 10 + UInt32(c - '0');
    }
    if (count != 3 || afterSeparator)
        return false;
    for (int i = 0; i < 3; ++i)
        numbers[i] = found[i];
    return true;
}

Boolean MSoftwareUpdateChecker::ProcessLine(const std::string& line)
{
    if (Contains(line, ";"))
        return false;
    if (Contains(line, "ApplicationID")) {
        // Each id line starts a new entry, so that a later product's lines never count as this one's.
        std::string value = ValueOf(line);
        bool digits = !value.empty() && value.size() < 10
            && value.find_first_not_of("0123456789") == std::string::npos;
        entryFound = digits && std::stoul(value) == kApplicationID;
        return false;
    }
    if (!entryFound)
        return false;
    UInt32 numbers[3];
    if (Contains(line, "ApplicationVersion")) {
        if (GetDateAndVersionData(numbers, ValueOf(line), ',')) {
            std::copy(numbers, numbers + 3, latest);
            versionFound = true;
        }
    } else if (Contains(line, "BuildDate")) {
        long days = -1;
        if (GetDateAndVersionData(numbers, ValueOf(line), '/'))
            days = DaysSince1904(numbers[0], numbers[1], numbers[2]);
        if (days >= 0) {
            buildDay = UInt32(days);
            dateFound = true;
        }
    }
    return entryFound && versionFound && dateFound;
}

void MSoftwareUpdateChecker::Update()
{
    CBetterString message(kUpdateStrings, 1);
    std::string text(message);
    std::string download = "\r\rClick \"Download\"";
    if (size_t at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, std::string(newerVersionText));
    if (size_t at = text.find("%2"); at != std::string::npos)
        text.replace(at, 2, download);
    MAlert alert(CBetterString(text.c_str()), CBetterString("Download"), CBetterString("Cancel"));
    if (!alert.mCancelled)
        LoadWebPage(serverAddress + kDownloadsPath);
}

void MSoftwareUpdateChecker::LoadWebPage(const std::string& address)
{
    // The address goes to the opener as one argument, never through a shell.
    const char* arguments[] = { "xdg-open", address.c_str(), nullptr };
    pid_t child = 0;
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, const_cast<char* const*>(arguments), environ) != 0) {
        LogFailure("the web browser could not be started");
        return;
    }
    int status = 0;
    waitpid(child, &status, 0);
}
