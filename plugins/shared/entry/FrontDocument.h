#pragma once

// The image document a module's menu command works on.

class CBenchMainDocument;
class CModule;

// The document of the desktop's top window when that is an image window; null otherwise.
CBenchMainDocument* FrontImageDocument();
// The front image document as the host hands it to the module; null without one.
CBenchMainDocument* HostImageDocument(CModule* module);
