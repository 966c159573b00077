// The DAV document's costs and margins: the price-formation figures of an item, its projected contribution
// margin and the operating expenses of a product in a price table.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/foundation/KVDDB.h"

namespace {

using campos_linha::Numero;
using campos_linha::R4;

void Escreve(TDataSet& d, const char* campo, const Variant& valor) {
    EscreveCampo(d, campo, valor);
}

} // namespace

// Returns the fixed percentage first and the variable one second, both from one SELECT that calls
// the database function with 'F' and with 'V'.
std::pair<double, double> TDocumentoPedix::ObtemDespesaOperacional(const std::string& FILPRE, const std::string& CODPRE,
                                                                   const std::string& CLASS1, const std::string& CLASS2,
                                                                   const std::string& CLASS3, const std::string& CLASS4,
                                                                   const std::string& DEPART,
                                                                   const std::string& CODFIL) {
    TDbQuery q(&dmGeral().Db);
    q.SQL().SetText(
        "SELECT DespesaOperacional('F', :FILPRE, CAST(:CODPRE AS INTEGER), :CLASS1, :CLASS2, :CLASS3, :CLASS4,"
        " :DEPART, :CODFIL) AS PERFIX,"
        " DespesaOperacional('V', :FILPRE, CAST(:CODPRE AS INTEGER), :CLASS1, :CLASS2, :CLASS3, :CLASS4,"
        " :DEPART, :CODFIL) AS PERVAR FROM DUAL");
    // Each name stands twice in the SQL and gets its value once here, without surrounding blanks.
    // CODPRE goes in as text too; the CAST in the SQL turns it into a number.
    for (auto [nome, valor] : {std::pair<const char*, const std::string&>{"FILPRE", FILPRE},
                               {"CODPRE", CODPRE},
                               {"CLASS1", CLASS1},
                               {"CLASS2", CLASS2},
                               {"CLASS3", CLASS3},
                               {"CLASS4", CLASS4},
                               {"DEPART", DEPART},
                               {"CODFIL", CODFIL}})
        q.ParamByName(nome).SetAsString(Trim(valor));
    q.Open();
    return {q.FieldByName("PERFIX").AsFloat(), q.FieldByName("PERVAR").AsFloat()};
}

// Does not put the item in edit: outside an edit or insert it returns without copying anything.
void TDocumentoPedix::CopiaDadosPrecoItem(TDataSet& pItem, TDataSet& pPreco) {
    if (!IsEditing(pItem))
        return;
    // The price queries name the figures as the item does (PRE_...); a plain price row names them as KV_PRE.
    const auto figura = [&pPreco](const std::string& pItemCampo, const char* pCampo) -> TField& {
        TField* f = pPreco.FindField(pItemCampo);
        return f ? *f : pPreco.FieldByName(pCampo);
    };
    // The sale price is looked for in the opposite order to the other figures: the plain PRECOV
    // wins, and PRE_PRECOV is read only if it is absent.
    Escreve(pItem, "PRE_PRECOV",
            pPreco.FindField("PRECOV") ? pPreco.FieldByName("PRECOV").Value()
                                       : pPreco.FieldByName("PRE_PRECOV").Value());
    for (const char* campo : {"PERLUC", "PERLUCPRJ", "PEROPEFIX", "DESFIX", "LUCPRJ"}) {
        const std::string nome = std::string("PRE_") + campo;
        Escreve(pItem, nome.c_str(), figura(nome, campo).Value());
    }
}

// With a pPreco the figures are copied to the item first, since the sums below read them from the
// item; a null pPreco works with those already there. For PRE_LUCPRJ 1.50, PRE_DESFIX 0.75 and
// QTDITE 4, VLRMCP is 2.25 * 4 = 9.
void TDocumentoPedix::CalculaMargemProjetada(TDataSet& pItem, TDataSet* pPreco) {
    if (!IsEditing(pItem))
        return;
    if (pPreco)
        CopiaDadosPrecoItem(pItem, *pPreco);
    // PERMCP adds two percentages and does not depend on the quantity, while VLRMCP is an amount
    // for the item's whole quantity.
    Escreve(pItem, "PERMCP", Variant(Numero(pItem, "PRE_PEROPEFIX") + Numero(pItem, "PRE_PERLUCPRJ")));
    Escreve(pItem, "VLRMCP",
            Variant(R4((Numero(pItem, "PRE_LUCPRJ") + Numero(pItem, "PRE_DESFIX")) * Numero(pItem, "QTDITE"))));
}
