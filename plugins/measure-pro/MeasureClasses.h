#pragma once

class CClassRegistry;

// Makes the measures and the column definition known to the object streams by name, so that stored tables and
// custom columns can be read back.
void ForceMeasureReferences();
// The panes the module's dialogs make by name.
void RegisterMeasureDialogClasses(CClassRegistry& registry);
