#pragma once

// The program's run from its start to its end, as the launcher does it: the framework and the program's resources
// opened, the application object made and run until the user quits, then the clean-up. Whole-program tests run
// it with an application of their own.

#include <string>
#include <vector>

class CDoranthApp;

enum : int { kFrameworkMissing = 1, kUsageError = 2 };

// "--run-tasks LIST [FILE...]": the task list played on each file in turn, without a screen, by the automation
// runner's bundle, which reads the arguments and sets the exit status.
inline constexpr const char* kRunTasksOption = "--run-tasks";

// Runs the application that makeApplication makes, the files named in arguments opened as documents once it has
// started (or, after kRunTasksOption, the task list played on them); answers the process's exit status.
int RunProgram(const std::vector<std::string>& arguments, CDoranthApp* (*makeApplication)());
