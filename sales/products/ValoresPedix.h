#pragma once

#include <functional>
#include <string>

class TDataSet;

// A tint formula's texts and price in a price table, as the DAV screen looks them up.
struct TPrecoTintaPedix {
    std::string DESMAT, ESPMAT;
    double PRECOV = 0;
};

// The values of the DAV screen the product dialogs read; the DAV screen fills them, the dialogs never call it.
struct TValoresPedix {
    // The text of the item's phonetic-description field.
    std::function<std::string()> TextoFonetico;
    // The kit-items list of the current item (its components, loaded by the DAV screen before the kit detail).
    TDataSet* ItensKit = nullptr;
    // The titles of the DAV items grid's columns VLRPGT1 and VLRPGT2 (the two reference plans).
    std::function<std::string()> TituloPlano1, TituloPlano2;
    // The price of a tint formula (FILTIN, SEQTIN) in a price table (FILPRE, CODPRE).
    std::function<TPrecoTintaPedix(const std::string&, const std::string&, const std::string&, const std::string&)>
        ConsultaPrecoTinta;
};

TValoresPedix& ValoresPedix();
