#pragma once

#include <functional>
#include <string>
#include <string_view>

// Cuts the bytes of a versions file, as they arrive, into lines: a line ends at CR, LF or CR LF (neither joins
// the line), and the text "EndOfFile" ends the file even before its line end. A line longer than the cap is
// dropped whole, so that no line grows without limit. The line handler answers true to end the reading.
class MVersionLineReader {
public:
    enum : size_t { kLineCap = 1024 };
    using LineHandler = std::function<bool(const std::string& line)>;

    explicit MVersionLineReader(LineHandler handler);

    // False once the reading has ended (the handler said so, or "EndOfFile" was met).
    bool Feed(std::string_view bytes);
    // The last line, when it had no line end; false when the reading had ended.
    bool Finish();
    bool ReachedEndOfFile() const { return endOfFile; }
    bool Ended() const { return ended; }

private:
    bool EndLine();

    LineHandler handler;
    std::string line;
    bool afterCR = false;
    bool overLong = false;
    bool endOfFile = false;
    bool ended = false;
};
