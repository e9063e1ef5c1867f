/*
 * Gathers bytes into one line at a time and hands each finished line to the handler. The state
 * lives in members, so a line or a CR LF pair may be split between calls of Feed; Finish delivers
 * a last line without an end.
 */
#include "app/MVersionLineReader.h"

#include <utility>

namespace {

constexpr std::string_view kEndOfFile = "EndOfFile";

} // namespace

MVersionLineReader::MVersionLineReader(LineHandler lineHandler)
    : handler(std::move(lineHandler))
{
}

bool MVersionLineReader::EndLine()
{
    bool dropped = overLong;
    overLong = false;
    std::string finished;
    finished.swap(line);
    if (!dropped && handler(finished))
        ended = true;
    return !ended;
}

bool MVersionLineReader::Feed(std::string_view bytes)
{
    for (char c : bytes) {
        if (ended)
            return false;
        bool wasAfterCR = std::exchange(afterCR, false);
        // "a", CR, LF, "b" gives two lines, with no empty one between.
        if (c == '\n' && wasAfterCR)
            continue;
        if (c == '\r' || c == '\n') {
            afterCR = c == '\r';
            EndLine();
            continue;
        }
        if (overLong)
            continue;
        // 1024 bytes still make a line; the next one drops it.
        if (line.size() == kLineCap) {
            overLong = true;
            line.clear();
            continue;
        }
        line += c;
        if (line == kEndOfFile) {
            endOfFile = true;
            ended = true;
        }
    }
    return !ended;
}

bool MVersionLineReader::Finish()
{
    if (ended)
        return false;
    if (!line.empty() && !overLong)
        EndLine();
    return !ended;
}
