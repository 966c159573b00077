#pragma once

#include "platform/rtl/TDateTime.h"

#include <memory>
#include <string>
#include <vector>

// A processed event of a note (procEventoNFe): the request's key, type and sequence, and the authority's
// answer. Absent values read as empty or 0.
struct TProcEventoNFe {
    std::string chNFe;
    std::string tpEvento;
    int nSeqEvento = 0;
    TDateTime dhEvento;
    std::string xJust;
    int cStat = 0;
    std::string xMotivo;
    std::string nProt;
    TDateTime dhRegEvento;
    std::string XMLOriginal; // the loaded text, unchanged
};

// The event list of the NF-e component.
class TEventosNFe {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    const TProcEventoNFe& Items(int index) const;
    void Clear() { FItems.clear(); }
    // Adds the event of the text; text that is not XML or holds no procEventoNFe raises EDFeError and leaves
    // the list as it was.
    const TProcEventoNFe& LoadFromString(std::string text);

private:
    std::vector<std::unique_ptr<TProcEventoNFe>> FItems;
};
