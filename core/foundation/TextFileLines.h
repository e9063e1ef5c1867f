#pragma once

// Text the program holds (its text panes, the clipboard) ends its lines in a carriage return; the text files it
// writes end them in a line feed, as the system's tools and spreadsheets read them.

#include <string>
#include <string_view>

// The text with every CR LF pair and every lone CR turned into one LF.
std::string WithFileLineEnds(std::string_view text);
