#pragma once

// The layers one operation adds to a document. Unless the operation keeps them, they leave the document again,
// the last first, when this goes out of scope, and the document's changed state is put back as it was: a failure
// halfway through leaves the document as the operation found it.

#include <vector>

class CLayer;
class CLayerManager;

class CAddedLayers {
public:
    explicit CAddedLayers(CLayerManager& manager);
    CAddedLayers(const CAddedLayers&) = delete;
    CAddedLayers& operator=(const CAddedLayers&) = delete;
    ~CAddedLayers();

    // The layer the manager just added, now one of the operation's; a null one fails with -108.
    CLayer* Add(CLayer* layer);
    // The operation succeeded: its layers stay.
    void Keep() { itsLayers.clear(); }
    CLayerManager& Manager() const { return itsManager; }

private:
    CLayerManager& itsManager;
    const bool itsWasChanged;
    std::vector<CLayer*> itsLayers;
};
