/*
 * Checks that the tax records a calculation reads are present for goods or a service. The base
 * check covers federal, origin and destination records; a service adds its municipal records. Each
 * missing record gets its own message and no check cuts the others short, so one pass lists them
 * all.
 */
#include "shared/tax/KVUImpostosProdutoServico.h"

#include "shared/taxrecords/KVUImpostosValidacao.h"

// The revision has no name because these three records are required under both revisions.
bool TImpostosProdutoServico::Valida(TRevisaoImpostos) const {
    bool ok = true;
    if (!ImpostosFederais) {
        RegistraErroImpostos("É obrigatório informar os Impostos Federais |TImpostosProdutoServico.Valida|.");
        ok = false;
    }
    if (!ImpIufOrigem) {
        RegistraErroImpostos("É obrigatório informar os Impostos Estaduais |TImpostosProdutoServico.Valida|.");
        ok = false;
    }
    // The sale rules read the destination data of every item.
    if (!ImpIufDestino) {
        RegistraErroImpostos(
            "É obrigatório informar os Impostos Estaduais do Estado de Destino |TImpostosProdutoServico.Valida|.");
        ok = false;
    }
    return ok;
}

bool TImpostosProduto::Valida(TRevisaoImpostos pRevisao) const {
    return TImpostosProdutoServico::Valida(pRevisao);
}

bool TImpostosServico::Valida(TRevisaoImpostos pRevisao) const {
    bool ok = true;
    // The municipal records may be missing under the Vendalo revision, so code that runs for it
    // must not count on them.
    if (pRevisao != TRevisaoImpostos::Vendalo && !ImpostosMunicipais) {
        RegistraErroImpostos("É obrigatório informar os Impostos Municipais |TImpostosServico.Valida|.");
        ok = false;
    }
    // Missing federal or state records fail a service too: the calculation reads them.
    if (!TImpostosProdutoServico::Valida(pRevisao))
        ok = false;
    return ok;
}
