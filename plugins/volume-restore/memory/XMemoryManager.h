#pragma once

// The maker of memory blocks. The module holds one for its whole life; the last one made is the registered one.

#include <cstddef>

class XMemoryBlock;

class XMemoryManager {
public:
    XMemoryManager();
    XMemoryManager(const XMemoryManager&) = delete;
    XMemoryManager& operator=(const XMemoryManager&) = delete;
    virtual ~XMemoryManager();

    virtual XMemoryBlock* MakeBlock(std::size_t size);

    static XMemoryManager* GetMemoryManager() { return sMemoryManager; }
    // The registered manager's block, or a plain block while none is registered.
    static XMemoryBlock* MakeRegisteredBlock(std::size_t size);

private:
    static XMemoryManager* sMemoryManager;
};
