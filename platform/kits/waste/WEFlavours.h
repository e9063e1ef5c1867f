#pragma once

// What a paste or a drop brings into the text, read flavour by flavour from its source (the scrap, an item of a
// drag): text with its style scrap and object soup, or else a picture, which becomes an object.

#include "kits/waste/WASTE.h"

#include <functional>
#include <string>

class WEFlavours {
public:
    // Fills bytes with the source's data of that flavour; false when the source has none.
    using Reader = std::function<bool(FourCharCode type, std::string& bytes)>;

    explicit WEFlavours(Reader reader);

    // Text or a picture to insert.
    bool HasAny() const;
    // Replaces the selection by the text (its styles from the scrap unless damaged, its objects from the soup) or
    // the picture, as one action of kind; noTypeErr when there is neither.
    OSErr Insert(WEReference we, WEActionKind kind) const;

private:
    bool Has(FourCharCode type) const;

    Reader itsReader;
};
