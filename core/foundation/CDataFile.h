#pragma once

// A file's data fork, read and written at 64-bit positions straight through the File Manager.

#include "foundation/CFile.h"

class CDataFile : public CFile {
public:
    CDataFile();
    ~CDataFile() override;

    short Open(signed char permission) override;
    bool IsOpen() const override;
    void DoClose(bool report) override;

    virtual void SetLength(long long length);
    virtual long long GetLength();
    virtual void SetMark(long long position, unsigned short mode);
    virtual long long GetMark();
    // The whole fork in a new handle that the caller owns.
    virtual Handle ReadAll();
    // Reads count bytes at the mark; reading past the end fails -39.
    virtual void ReadSome(char* buffer, long long count);
    // Replaces the fork with the handle's bytes and nothing more.
    virtual void WriteAll(Handle data);
    virtual void WriteSome(char* buffer, long long count);
    // Writes what the system still holds of the fork through to the disk; an error fails.
    void Flush();

protected:
    // Opens the data fork of the file spec names; a missing file fails -43.
    static FSIORefNum OpenDataFork(MFileSpec& spec, signed char permission);

    FSIORefNum mForkRef;
};
