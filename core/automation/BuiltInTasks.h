#pragma once

// Hands the application's own automation tasks to the automation runner, in their order: invert, spatial
// calibration, flip, split, select palette, user data, the target window's name, layer information, move, copy,
// then the dialog-command tasks (7-12) and the selection-command tasks (14-20, 22). Without a runner every task is
// deleted again at once.
void RegisterBuiltInAutomationTasks();
