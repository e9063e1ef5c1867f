#pragma once

#include "app/MFileVersion.h"

#include <memory>
#include <string>

class CThread;

// Once per launch, when the user allows it ('Chek' 128) and the machine is on a network, fetches the versions
// file "/downloads/productversions.txt" from the update server over HTTP/1.0 (HTTPS when the server address says
// https), finds this application's entry (ApplicationID 100) with its version and build date, and offers the
// downloads page when that version is newer than the running one. The fetch runs on a thread of its own under a
// total deadline; failures only leave a line in the session log.
//
// The versions file: lines end in CR, LF or CR LF; a line holding ';' is a comment; "ApplicationID = n" starts
// an entry (and ends the one before); "ApplicationVersion = major,minor,bug" and "BuildDate = day/month/year"
// count inside this application's entry; a line "EndOfFile" ends the file.
class MSoftwareUpdateChecker {
public:
    enum : UInt32 { kApplicationID = 100 };
    enum : long { kDefaultDeadlineMS = 30000 };

    MSoftwareUpdateChecker();
    ~MSoftwareUpdateChecker();
    MSoftwareUpdateChecker(const MSoftwareUpdateChecker&) = delete;
    MSoftwareUpdateChecker& operator=(const MSoftwareUpdateChecker&) = delete;

    // 'Chek' 128 of the user file: 0 means never check; any other value or none means check.
    static Boolean GetShouldCheck();
    static void SetShouldCheck(Boolean check);
    // An interface other than the loopback is up with an address.
    static Boolean IsConnectedToInternet();

    // From the application's start-up action: starts the check thread at most once, and only when an update
    // server is configured.
    void CheckForUpdate();
    // The check itself: fetch, compare with the running version, offer the update or log why not.
    void Run();
    // Fetches and reads the versions file; false when this application's complete entry was not in it. A
    // network failure throws std::runtime_error with the reason.
    Boolean GetLatestVersionInfo(MFileVersion& version);
    // One line of the versions file; true once this application's entry, version and build date are all known.
    Boolean ProcessLine(const std::string& line);
    // Three decimal numbers separated by separator, spaces and tabs skipped; false for anything else.
    static Boolean GetDateAndVersionData(UInt32 numbers[3], const std::string& value, char separator);
    // Tells the user of the newer version and opens the downloads page when asked.
    void Update();
    void LoadWebPage(const std::string& address);

    // "http://host[:port]" or "https://host[:port]"; from 'STR ' 174 until set (empty: none).
    void SetServerAddress(const std::string& address) { serverAddress = address; }
    const std::string& GetServerAddress() const { return serverAddress; }
    // The whole fetch, connection included, ends after this many milliseconds.
    void SetDeadline(long milliseconds) { deadlineMS = milliseconds; }
    // The running version Run compares with (the application bundle's unless set).
    void SetRunningVersion(const MFileVersion& version) { runningVersion = std::make_unique<MFileVersion>(version); }
    const CBetterString& GetNewerVersionText() const { return newerVersionText; }
    UInt32 GetBuildDay() const { return buildDay; }
    Boolean IsCheckRunning() const;

private:
    void ResetEntry();
    void LogFailure(const std::string& reason);

    std::string serverAddress;
    long deadlineMS = kDefaultDeadlineMS;
    std::unique_ptr<CThread> thread;
    std::unique_ptr<MFileVersion> runningVersion;
    UInt32 latest[3] = { 0, 0, 0 };
    UInt32 buildDay = 0;
    CBetterString newerVersionText;
    Boolean entryFound = false;
    Boolean versionFound = false;
    Boolean dateFound = false;
};

extern MSoftwareUpdateChecker* gUpdateChecker;
