#pragma once

#include "sales/foundation/Servico.h"

#include <functional>
#include <string>

class TDataSet;

// A tint formula's texts and price in a price table, as the DAV screen looks them up.
struct TPrecoTintaPedix {
    std::string DESMAT, ESPMAT;
    double PRECOV = 0;
};

// The values of the open DAV screen the product dialogs read (DAV); with no DAV screen open the texts are empty
// and there is no kit list.
class IValoresPedix {
public:
    static constexpr const char* Nome = "IValoresPedix";
    virtual ~IValoresPedix() = default;
    // The text of the item's phonetic-description field.
    virtual std::string TextoFonetico() = 0;
    // The kit-items list of the current item (its components, loaded by the DAV screen before the kit detail).
    virtual TDataSet* ItensKit() = 0;
    // The titles of the DAV items grid's columns VLRPGT1 and VLRPGT2 (the two reference plans).
    virtual std::string TituloPlano1() = 0;
    virtual std::string TituloPlano2() = 0;
    // The price of a tint formula (FILTIN, SEQTIN) in a price table (FILPRE, CODPRE).
    virtual TPrecoTintaPedix ConsultaPrecoTinta(const std::string& FILTIN, const std::string& SEQTIN,
                                                const std::string& FILPRE, const std::string& CODPRE) = 0;
};

// The similar-products search (dialogs): true with the chosen reference.
class IBuscaSimilar {
public:
    static constexpr const char* Nome = "IBuscaSimilar";
    virtual ~IBuscaSimilar() = default;
    virtual bool BuscaSimilar(const std::string& pReferencia, std::string& pEscolhida) = 0;
};

// The DAV search the label screen offers on its DAV number (follow-up): the chosen DAV's branch and number;
// false when the user cancels.
class IPesquisaDavEtiquetas {
public:
    static constexpr const char* Nome = "IPesquisaDavEtiquetas";
    virtual ~IPesquisaDavEtiquetas() = default;
    virtual bool PesquisaDav(std::string& CODFIL, std::string& NUMPED) = 0;
};
