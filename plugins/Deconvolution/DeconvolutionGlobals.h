#pragma once

// The plug-in's resource base: its texts, commands and module error codes are numbered from it.
extern short gRB;
