/*
 * Copies the tax columns of a product detail row into an item row, field by field and by column
 * name. CopiaAtributosFiscais first copies the caller's origin list, then picks the source of the
 * destination set, and last takes the federal columns. The detail's IUF_SUBTRI_DEST decides that
 * source: when it is empty, the origin columns stand in for the whole set. Neither row is posted
 * here.
 */
#include "sales/dav/AtributosFiscaisItem.h"

#include "platform/data/TDataSet.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

// The state set of a product, copied into an item and, with "_DEST", its destination set.
constexpr const char* kConjuntoEstadual[] = {
    "IUF_REGESP", "ICM_RESICM", "IUF_SUBTRI", "IUF_CALSUB", "IES_ICMSES", "IRE_ICMSRE",    "IRE_REDCON", "IRE_APLCON",
    "IR1_ICMSR1", "IR2_ICMSR2", "IUF_REDSIM", "IUF_FLGRED", "IUF_MVAVEN", "IUF_MVAC07",    "IUF_MVAC12", "IME_ICMSME",
    "IUF_PERSRV", "IUF_INSAGR", "IUF_ICMISE", "IUF_REDICM", "IUF_REDINT", "IUF_REGESPIMP", "IUF_PERFCP"};

void Copia(TDataSet& pDestino, const std::string& pColuna, TDataSet& pOrigem, const std::string& pColunaOrigem) {
    pDestino.FieldByName(pColuna).SetValue(pOrigem.FieldByName(pColunaOrigem).Value());
}

} // namespace

// Built once on the first call; the returned reference stays valid for the rest of the run.
const std::vector<const char*>& ConjuntoEstadual() {
    static const std::vector<const char*> conjunto(std::begin(kConjuntoEstadual), std::end(kConjuntoEstadual));
    return conjunto;
}

void CopiaAtributosFiscais(TDataSet& pItem, TDataSet& pDetalhe, const std::vector<const char*>& pOrigem,
                           const std::vector<const char*>& pFederais) {
    for (const char* c : pOrigem)
        Copia(pItem, c, pDetalhe, c);
    Copia(pItem, "MVAVEN", pDetalhe, "IUF_MVAVEN");
    // This one column stands for the whole destination set, so destination and origin values are
    // never mixed within an item.
    const std::string destino = pDetalhe.FieldByName("IUF_SUBTRI_DEST").AsString();
    pItem.FieldByName("ICMTIP").SetAsString(destino.empty() ? pDetalhe.FieldByName("IUF_SUBTRI").AsString() : destino);
    // the "_DEST" names are made once: this runs for every item and detail row priced
    static const std::vector<std::string> nomes(std::begin(kConjuntoEstadual), std::end(kConjuntoEstadual));
    static const std::vector<std::string> nomesDestino = [] {
        std::vector<std::string> d;
        for (const char* c : kConjuntoEstadual)
            d.push_back(std::string(c) + "_DEST");
        return d;
    }();
    const std::vector<std::string>& origem = destino.empty() ? nomes : nomesDestino;
    // Both name lists follow kConjuntoEstadual, so index i means the same attribute in each. For i
    // = 2 the item's IUF_SUBTRI_DEST takes the detail's IUF_SUBTRI_DEST, or its IUF_SUBTRI when
    // destino is empty.
    for (size_t i = 0; i < nomes.size(); ++i)
        Copia(pItem, nomesDestino[i], pDetalhe, origem[i]);
    for (const char* c : pFederais)
        if (pDetalhe.FindField(c)) // the product-detail query brings no costs yet
            Copia(pItem, c, pDetalhe, c);
}
