#include "app/MBuildDateTime.h"

#include "foundation/FailureReporting.h"
#include "toolbox/base/DateTimeUtils.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum : long { kSecondsPerDay = 86400 };
const char* const kMonths[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

std::vector<std::string> Words(const char* text)
{
    std::vector<std::string> words;
    std::string word;
    for (const char* at = text; *at; ++at) {
        if (std::strchr(" ,.?!:;", *at)) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += *at;
        }
    }
    if (!word.empty())
        words.push_back(word);
    words.resize(3);
    return words;
}

} // namespace

long MBuildDateTime::GetBuildDate()
{
    return DaysOfDateText(__DATE__);
}

long MBuildDateTime::DaysOfDateText(const char* text)
{
    std::vector<std::string> words = Words(text ? text : "");
    LongDateRec date = {};
    for (short month = 0; month < 12; ++month) {
        if (words[0] == kMonths[month])
            date.ld.month = short(month + 1);
    }
    QX_ASSERT(date.ld.month != 0);
    date.ld.day = short(std::atoi(words[1].c_str()));
    date.ld.year = short(std::atoi(words[2].c_str()));
    LongDateTime seconds = 0;
    LongDateToSeconds(&date, &seconds);
    return long(seconds / kSecondsPerDay);
}
