#pragma once

#include "foundation/CDataFile.h"

#include <string>

class CSessionLog;

// Writes the session log as Mac OS Roman text, to its file or to the clipboard: the two header lines, 61 hyphens,
// then one line per message (in debug mode after its time since launch), every line ended by a carriage return
// alone. Curly double quotes are written straight. The file is replaced as a whole once the text is complete, so
// that an interrupted save leaves the old log or the new one.
class CSessionLogFile : public CDataFile {
public:
    enum : OSType { kLogFileType = 'TEXT', kLogFileCreator = 'ttxt' };

    explicit CSessionLogFile(CSessionLog* log);
    ~CSessionLogFile() override;

    // Into the open file, or a new file of the log's type when it is not open, or to the clipboard.
    virtual void WriteLog();
    // Adds the bytes to the text of the file or of the clipboard.
    void WriteSome(char* buffer, long long count) override;
    virtual void SetClipboard(unsigned char toClipboard);
    virtual void WriteHeader();

private:
    void WriteLine(const CBetterString& line);

    void WriteGatheredText();

    Boolean toClipboard;
    CSessionLog* itsLog;
    Handle clipHandle;
    std::string fileText; // what goes to the file
};
