/*
 * Routes block creation through the registered manager, whose virtual MakeBlock can choose another
 * block kind.
 */
#include "XMemoryManager.h"

#include "XMallocMemoryBlock.h"

XMemoryManager* XMemoryManager::sMemoryManager = nullptr;

XMemoryManager::XMemoryManager()
{
    sMemoryManager = this;
}

XMemoryManager::~XMemoryManager()
{
    // Destroying an earlier manager leaves a later one registered; destroying the registered one
    // restores none.
    if (sMemoryManager == this)
        sMemoryManager = nullptr;
}

XMemoryBlock* XMemoryManager::MakeBlock(std::size_t size)
{
    return new XMallocMemoryBlock(size);
}

XMemoryBlock* XMemoryManager::MakeRegisteredBlock(std::size_t size)
{
    return sMemoryManager ? sMemoryManager->MakeBlock(size) : new XMallocMemoryBlock(size);
}
