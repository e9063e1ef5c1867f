#pragma once

// A task list as it is stored: plain text, a version line first, then one line a task use, then a closing line
// with the count of tasks and a CRC-32 of everything before it, so that a list cut short or changed by a single
// byte anywhere is refused as a whole:
//
//     Quorvex task list 1
//     task M MTSK 2 0 1 x000100000000 1:1:1:Count:
//     task O PRTK 3 1 1 - 4:0:1:5%20+%202:
//     end 2 1a2b3c4d
//
// A task line holds its kind (M, a numbered task of a module; O, a task object), the module signature, the task
// number or the object's task id, the data version and value of the task data, the settings bytes in hexadecimal
// after an "x" (or "-" for none), and one field a parameter: id, direction, enabled, value text and type text,
// separated by ":". Signatures, texts and the parameters' parts are written with every byte outside printable
// ASCII, and "%" and ":", as %XX, so any byte survives.

#include "toolbox/base/MacTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CTaskList {
public:
    enum : int { kVersion = 1 };

    struct Parameter {
        short id = 0;
        short direction = 0;
        bool enabled = true;
        std::string value;
        std::string type;
    };
    struct Entry {
        bool module = true; // a numbered task of a module, else a task object
        OSType signature = 0;
        long number = 0;
        long dataVersion = 0;
        long value = 1;
        std::optional<std::string> settings; // the settings bytes, or none
        std::vector<Parameter> parameters;
        int line = 0; // the line it was read from (from 1), 0 when not read
    };
    std::vector<Entry> entries;

    std::string Format() const;
    // The list the text holds; false, with why and the line (from 1) in error, for anything but a whole list of
    // this version or an older one.
    static bool Parse(std::string_view text, CTaskList& list, std::string& error);

    static std::string Escape(std::string_view bytes);
    // A module signature as the list writes it (escaped).
    static std::string SignatureText(OSType signature);
    static bool Unescape(std::string_view text, std::string& bytes);

private:
    static std::string FormatEntry(const Entry& entry);
    static bool ParseEntry(std::string_view line, Entry& entry, std::string& why);
    static bool ParseParameter(std::string_view field, Parameter& parameter);
};
