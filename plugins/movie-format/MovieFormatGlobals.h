#pragma once

// The movie-format plug-in's resource base, its error codes and the texts that go with them.

class CClassRegistry;
class CModule;

enum : short {
    kMovieResourceBase = 23600,
    kMovieNamesList = 0, // gRB: the filter's name, the frames' names
    kMovieMessagesList = 1 // gRB + 1: the texts of the errors below
};

// Items of the names list.
enum : short { kNameFilter = 1, kNameFrame = 2 };

// Entries of the message list, the errors' numbers from gRB on.
enum : short { kMsgNoVideo = 1, kMsgBadGeometry = 2 };

// The widest and tallest frame and the highest media time scale a movie opens with.
constexpr long kMostFrameSide = 32767;

extern short gRB;
extern CModule* gModule; // the module, whose plug-in holds the resources
extern CClassRegistry* gClassRegistry; // the module's, which knows the options dialog's panes

// The plug-in's own errors: gRB + message - 1, with the message's text.
[[noreturn]] void MovieFailure(short message);
