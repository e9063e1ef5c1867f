#pragma once

class CPane;

// When the pane is really visible: refreshes it, updates its window at once and flushes the port's buffer.
void RedrawPane(CPane* pane);
