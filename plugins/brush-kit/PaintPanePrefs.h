#pragma once

// Hands the preference record's settings to the option panes of the pane container of the paint palette and back.

#include "PaintPrefRecord.h"

class CView;

// Every pane of the container, found by its id, takes its values; settings of panes it lacks stay in the record.
void SetPanePrefs(CView* container, const PaintPrefs& prefs);
void GetPanePrefs(CView* container, PaintPrefs* prefs);
