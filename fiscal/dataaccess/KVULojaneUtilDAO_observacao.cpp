/*
 * Adds a configurable fiscal note to an issued document. The query text is the content of the
 * formula OBSFIS_MID; it receives the document's nature type, branch and series as parameters, and
 * its OBSFIS column supplies the note. If the formula, the converted query or the result is empty,
 * the document stays as it was.
 */
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/dataaccess/KVUQueryDinamica.h"
#include "platform/rtl/StrUtils.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVUFormula.h"
#include "shared/domain/KVUNatureza.h"

void TLojaneUtilDAO::SetObservacaoFiscal(TDocEmitido& oDoc) {
    const auto formula = TFabricaLojaneDAO::NewFormulaDAO(FDB)->GetFormula("OBSFIS_MID");
    if (formula == nullptr || Trim(formula->Conteudo).empty())
        return;

    TListaParametroQuery parametros;
    const TEnumTipoNatureza tipnat =
        oDoc.NaturezaFiscal ? oDoc.NaturezaFiscal->TipNat : TEnumTipoNatureza::TEnumTipoNatureza_NaoInformado;
    parametros.Add(std::make_unique<TParametroQuery>("str_Tipnat", Variant(TEnum::TipoNaturezaToStr(tipnat))));
    parametros.Add(std::make_unique<TParametroQuery>("str_Filial", Variant(oDoc.Filial.Texto())));
    parametros.Add(std::make_unique<TParametroQuery>("str_Serie", Variant(oDoc.SerieInterna.Texto())));
    const TQueryDinamica dinamica(0, "OBSFIS_MID", formula->Conteudo, &parametros);
    if (dinamica.QueryConvertida.empty())
        return;

    auto q = FDB->NewQuery();
    {
        // The builder is destroyed at the end of this block, before Open runs.
        TSqlAdd sql(q.get(), false);
        sql.Add(dinamica.QueryConvertida);
        dinamica.AtribuiParametros(sql);
    }
    q->Open();
    const std::string observacao = q->IsEmpty() ? std::string() : q->FieldByName("OBSFIS").AsString();
    if (observacao.empty())
        return;
    const std::string atual = oDoc.ObservacaoFiscal;
    // Existing text is kept: "A" with note "B" becomes "A", CRLF, "B". A repeated call appends the
    // note again.
    oDoc.ObservacaoFiscal = atual.empty() ? observacao : atual + "\r\n" + observacao;
}
