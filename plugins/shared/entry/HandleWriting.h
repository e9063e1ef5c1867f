#pragma once

// A new handle filled through a stream: the bytes of a block or a file made before it is handed on.

#include "toolbox/storage/MacMemory.h"

#include <functional>

class CStream;

// The handle (the caller's) holding what write put into a stream over it; a failure disposes of it and goes on.
Handle HandleWrittenBy(const std::function<void(CStream&)>& write);
