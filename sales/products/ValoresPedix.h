#pragma once

#include <functional>
#include <string>

class TDataSet;

// The values of the DAV screen the product dialogs read; the DAV screen fills them, the dialogs never call it.
struct TValoresPedix {
    // The text of the item's phonetic-description field.
    std::function<std::string()> TextoFonetico;
    // The kit-items list of the current item (its components, loaded by the DAV screen before the kit detail).
    TDataSet* ItensKit = nullptr;
};

TValoresPedix& ValoresPedix();
