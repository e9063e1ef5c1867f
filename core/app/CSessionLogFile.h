#pragma once

#include "foundation/CDataFile.h"

class CSessionLog;

// Writes the session log as Mac OS Roman text, to its file or to the clipboard: the two header lines, 61 hyphens,
// then one line per message (in debug mode after its time since launch), every line ended by a carriage return
// alone. Curly double quotes are written straight.
class CSessionLogFile : public CDataFile {
public:
    explicit CSessionLogFile(CSessionLog* log);
    ~CSessionLogFile() override;

    virtual void WriteLog();
    // Writes the bytes at the mark, or adds them to the clipboard text.
    void WriteSome(char* buffer, long long count) override;
    virtual void SetClipboard(unsigned char toClipboard);
    virtual void WriteHeader();

private:
    void WriteLine(const CBetterString& line);

    Boolean toClipboard;
    CSessionLog* itsLog;
    Handle clipHandle;
};
