#pragma once

// Registers the ratio-imaging plug-in's item classes under their names, so that its dialogs can be built from their
// resources.
void ForceRatioClassReferences();
