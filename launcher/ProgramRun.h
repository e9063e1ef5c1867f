#pragma once

// The program's run from its start to its end, as the launcher does it: the framework and the program's resources
// opened, the application object made and run until the user quits, then the clean-up. Whole-program tests run
// it with an application of their own.

#include <string>
#include <vector>

class CDoranthApp;

enum : int { kFrameworkMissing = 1 };

// Runs the application that makeApplication makes, the files opened as documents once it has started; answers the
// process's exit status.
int RunProgram(const std::vector<std::string>& files, CDoranthApp* (*makeApplication)());
