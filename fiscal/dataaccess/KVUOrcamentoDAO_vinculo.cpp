// The checkout's side of a DAV: the sale link of an issued item, the cancel through the checkout transaction,
// and whether the goods separation of a DAV is done.
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/dataaccess/KVUOrcamentoDAO.h"
#include "fiscal/dataaccess/KVUOrcamentoDAO_comum.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUCancelamento.h"
#include "shared/domain/KVUCupomFiscal.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVUDocEmitidoItem.h"

#include <stdexcept>

using namespace orcamentodao;

namespace {

// Puts the header in state Y whatever state it was in before. A standard exception from the
// statement ends in the catch of PersisteVinculoDAV and becomes an error result.
void ExecutaCabecalhoY(TConexaoLojaneBancoDAO* pDB, const TOrcamentoItemVinculado& pVinculo) {
    auto q = pDB->NewQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("UPDATE KV_ORC SET FLGEST = 'Y' WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED");
    sql.SetParam("CODFIL", pVinculo.FilialPedido);
    sql.SetParam("TIPPED", TEnum::TipoPedidoToStr(pVinculo.TipoPedido));
    sql.SetParam("NUMPED", pVinculo.NumeroPedido());
    q->SetAutoPrepare(true);
    q->ExecSQL();
}

// Step 2 of the link: the DAV item still open, reserved, in progress or cancelled becomes sold; true when it did.
bool MarcaItemVendido(TConexaoLojaneBancoDAO* pDB, const TDocEmitidoItem& pItem, const TDocEmitido& pDocumento,
                      const TOrcamentoItemVinculado& pVinculo) {
    auto q = pDB->NewQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("UPDATE KV_IOR SET FILIVE = :FILIVE, SEQIVE = :SEQIVE, NUMIVE = :NUMIVE, COOVEN = :COOVEN,");
    sql.Add("       ECFVEN = :ECFVEN, QTDENT = :QTDENT, ATU_EM = Agora(),");
    // ENTREG is kept for TIPENT 2, 5 and 7 and set to the present moment for the rest, a NULL
    // TIPENT included, as CASE then takes the ELSE branch.
    sql.Add("       ENTREG = CASE WHEN TIPENT IN ('2', '5', '7') THEN ENTREG ELSE Agora() END, FLGEST = 'E'");
    sql.Add(" WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED AND NUMITE = :NUMITE");
    // Guards against linking twice: an item already at E is not matched, so its first sale stays
    // in place and the method returns false.
    sql.Add("   AND FLGEST IN ('A', 'R', 'T', 'C')");
    sql.SetParam("FILIVE", pDocumento.Filial.Texto());
    sql.SetParam("SEQIVE", pDocumento.Sequen.Texto());
    sql.SetParam("NUMIVE", pItem.NumeroItem);
    // An electronic document has no COO: 0 is stored.
    const auto* cupom = dynamic_cast<const TCupomFiscal*>(&pDocumento);
    sql.SetParam("COOVEN", std::to_string(cupom ? cupom->Coo : 0));
    sql.SetParam("ECFVEN", pDocumento.NumeroECF.Texto());
    sql.SetParam("QTDENT", pItem.Quantidade);
    sql.SetParam("CODFIL", pVinculo.FilialPedido);
    sql.SetParam("TIPPED", TEnum::TipoPedidoToStr(pVinculo.TipoPedido));
    sql.SetParam("NUMPED", pVinculo.NumeroPedido());
    sql.SetParam("NUMITE", pVinculo.Item);
    q->SetAutoPrepare(true);
    q->ExecSQL();
    return q->RowsAffected() > 0;
}

} // namespace

// Works in a fixed order: mark the item sold, read it back, split it when less than the ordered
// quantity was sold, then update the header. Failures come back as tfErro with a message, not as
// an exception. This body opens no transaction and undoes nothing, so updates made before a
// failure are left for the caller to settle.
TRetorno TOrcamentoDAO::PersisteVinculoDAV(TDocEmitidoItem& item) {
    TRetorno r{tfOk, {}};
    // Done before the try because the catch needs it for its message. It is null when the item has
    // no document or one of another class.
    auto* documento = dynamic_cast<TDocEmitido*>(item.DocEmitido);
    try {
        if (!item.OrcamentoItemVinculado || Trim(item.OrcamentoItemVinculado->FilialPedido).empty())
            throw TKorvelException("Orçamento não informado.");
        if (!documento)
            throw TKorvelException("Documento da venda não informado.");
        const TOrcamentoItemVinculado& vinculo = *item.OrcamentoItemVinculado;
        const bool vendido = MarcaItemVendido(FDB, item, *documento, vinculo);

        // Read after the update, so that the parts cloned below start from the row as just
        // changed. It also tells a missing item from one that was merely in another state, since
        // vendido is false for both.
        auto a = CarregaItemVinculado(vinculo.FilialPedido, vinculo.TipoPedido, vinculo.NumeroPedido(), vinculo.Item);
        if (!a) {
            // A missing item is an error unless VEN_S_ORC exists. With it the case is logged, the
            // result stays tfOk and the header is not touched.
            if (!GetLojaneUtilDAO(Controlador)->GetExisteFuncionalidade("VEN_S_ORC"))
                throw TKorvelException("Item do orçamento de origem não encontrado");
            GravaLog("Item do orçamento de origem não encontrado.\nFilial: " + vinculo.FilialPedido +
                         "\nTipo: " + TEnum::TipoPedido(vinculo.TipoPedido) + "Número: " + vinculo.NumeroPedido() +
                         "Item: " + std::to_string(vinculo.Item),
                     true);
            return r;
        }
        // With 10 ordered and 4 sold, resto is 6: the existing row is rewritten with 4 as sold and
        // a new item of 6 is opened. Selling all 10 gives 0 and selling 12 gives -2, and neither
        // splits. vendido must hold too, so that a call which marked nothing opens no remainder.
        const Currency resto = a->QtdItem - item.Quantidade;
        if (resto > Currency() && vendido) {
            auto vendida = a->Clone(item.Quantidade, nullptr, TEnumSituacaoItemOrc::soVendido);
            // Clone leaves these out; both parts keep the stored ones.
            vendida->SituacaoSeparacao = a->SituacaoSeparacao;
            vendida->CobertoPelaGarantia = a->CobertoPelaGarantia;
            vendida->TipoOperacao = TEnumTipoOperacaoDAO::todUpdate;
            TRetorno gravado;
            GravaItemOrcamento(*vendida, gravado);
            // GravaItemOrcamento reports through gravado, so an error is raised here to reach the
            // catch; otherwise the remainder would be inserted after a failed update. The suffix
            // shows which write failed.
            if (gravado.Tipo == tfErro)
                throw TKorvelException(gravado.Mensagem + " [UPDATE]");

            auto aberta = a->Clone(resto, vendida.get(), TEnumSituacaoItemOrc::soEmAberto);
            aberta->SituacaoSeparacao = a->SituacaoSeparacao;
            aberta->CobertoPelaGarantia = a->CobertoPelaGarantia;
            // The remainder has not been sold, so empty objects replace its ECF and sale item, and
            // the new row does not point at the sale of the other part.
            aberta->SetObjECFVenda(std::make_shared<TECF>());
            auto documentoVazio = std::make_shared<TDocEmitido>();
            // The sale item gets the empty document as a raw pointer, so the shared pointer is
            // handed over with it to keep the document alive.
            aberta->SetObjItemVenda(std::make_shared<TDocEmitidoItem>(std::string(), documentoVazio.get()),
                                    documentoVazio);
            // Builds an origin that holds just the key of the source item, so the remainder can be
            // traced back to the DAV and item number it was split from.
            auto cabecalhoOrigem = std::make_shared<TOrcamento>();
            cabecalhoOrigem->Filial = vinculo.FilialPedido;
            cabecalhoOrigem->TipoPedido = vinculo.TipoPedido;
            cabecalhoOrigem->SetNumeroPedido(vinculo.NumeroPedido());
            auto origem = std::make_shared<TOrcamentoItem>(cabecalhoOrigem, true, false);
            origem->Chave = vinculo.FilialPedido + TEnum::TipoPedidoToStr(vinculo.TipoPedido) + vinculo.NumeroPedido();
            origem->NumeroItem = vinculo.Item;
            aberta->SetObjOrigem(origem);
            aberta->COOVenda.clear();
            aberta->QtdEntregue = Currency();
            aberta->TipoOperacao = TEnumTipoOperacaoDAO::todInsert;
            aberta->ContadorRequisicaoExterna = ProximoContadorRequisicaoExterna(vinculo.FilialPedido);
            aberta->OrigemRequisicaoExterna = GetLojaneUtilDAO(Controlador)->GetOrigemRequisicaoExterna();
            GravaItemOrcamento(*aberta, gravado);
            if (gravado.Tipo == tfErro)
                throw TKorvelException(gravado.Mensagem + " [INSERT]");
        }
        // Reached with or without a split, and also when vendido is false; a missing item or an
        // error bypasses it.
        ExecutaCabecalhoY(FDB, vinculo);
    } catch (const std::exception& e) {
        r.Tipo = tfErro;
        r.Mensagem = "Erro ao realizar vínculo entre Orçamento e Venda " + (documento ? documento->Chave : "") + "-" +
                     item.Chave + ": " + e.what();
        GravaLog(r.Mensagem, true);
    }
    return r;
}

// Translates the checkout's transaction into a DAV: KV_LID pairs INSTAL and VQ7_ID with the TRN_ID
// stored on KV_ORC. Without a KV_LID row the inner join finds nothing and nullptr is returned.
// Items and changes are not loaded.
std::unique_ptr<TOrcamento> TOrcamentoDAO::CarregaOrcamentoPeloIdTransacao(const std::string& pFilial,
                                                                           const std::string& pNumeroECF,
                                                                           int pInstalacao, int64_t pIdTransacao) {
    auto q = AbreConsulta(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT " + CamposOrcamentoSQL());
        sql.Add("  FROM KV_ORC ORC");
        sql.Add(" INNER JOIN KV_LID LID ON LID.CODFIL = ORC.CODFIL AND LID.NUMECF = ORC.TRNECF AND LID.TRN_ID = "
                "ORC.TRN_ID");
        sql.Add(
            " WHERE LID.CODFIL = :CODFIL AND LID.NUMECF = :NUMECF AND LID.INSTAL = :INSTAL AND LID.VQ7_ID = :VQ7_ID");
        sql.MoveToQuery();
        sql.SetParam("CODFIL", pFilial);
        sql.SetParam("NUMECF", pNumeroECF);
        sql.SetParam("INSTAL", pInstalacao);
        sql.SetParam("VQ7_ID", static_cast<long long>(pIdTransacao));
    });
    if (q->IsEmpty())
        return nullptr;
    return MontaOrcamento(TColunasConsulta(*q), false, false);
}

// Finds the DAV through KV_LID with the checkout's transaction id and then acts on its state.
// Errors are logged and returned as tfErro.
TRetorno TOrcamentoDAO::CancelarOrcamentoPeloIdNoServidor(const TCancelamento& pCancelamento,
                                                          const TKorvelObject* /*pTransacao*/) {
    TRetorno r{tfOk, {}};
    // Built outside the try so that both the log entry and the error message can name the
    // transaction; branch 001, ECF 002 and id 57 give "001-002-57-" followed by the type.
    const std::string chave = pCancelamento.Filial + "-" + pCancelamento.ECF + "-" +
                              std::to_string(pCancelamento.IdTransacaoCancelada) + "-" +
                              TEnum::TipoTransacao(pCancelamento.TipoDaTransacaoCancelada);
    try {
        auto orcamento =
            CarregaOrcamentoPeloIdTransacao(pCancelamento.Filial, pCancelamento.ECF, pCancelamento.NumeroInstalacao,
                                            pCancelamento.IdTransacaoCancelada);
        if (!orcamento) {
            if (!GetLojaneUtilDAO(Controlador)->GetExisteFuncionalidade("VEN_S_ORC"))
                throw TKorvelException("Registro não localizado!");
            GravaLog("TOrcamentoDAO.CancelarOrcamentoPeloIdNoServidor - Orçamento não localizado.\nChave: " + chave,
                     true);
            return r;
        }
        switch (orcamento->SituacaoOrc) {
        case TEnumSituacaoOrc::TEnumSituacaoOrc_EmAberto:
            CancelarOrcamento(*orcamento);
            break;
        case TEnumSituacaoOrc::TEnumSituacaoOrc_Vendido:
        case TEnumSituacaoOrc::TEnumSituacaoOrc_Concluido:
            throw TKorvelException("Cancelamento não permitido para DAV/Pré-Venda já \"" +
                                   TEnum::SituacaoOrc(orcamento->SituacaoOrc) + "\"!");
        // Already cancelled counts as success, so a repeated cancel changes nothing here and
        // returns tfOk.
        case TEnumSituacaoOrc::TEnumSituacaoOrc_Cancelado:
            break;
        }
    } catch (const std::exception& e) {
        r.Tipo = tfErro;
        r.Mensagem = "Erro ao cancelar Orçamento/Pré-Venda [" + chave + "]: " + e.what();
        GravaLog(r.Mensagem, true);
    }
    return r;
}

// The result is true when the query returns at least one row and each row is at P. A DAV without
// separation rows therefore gives false.
bool TOrcamentoDAO::IsOrcamentoTotalmenteSeparado(const std::string& pFilial, TEnumTipoPedido pTipped,
                                                  const std::string& pNumeroPedido) {
    auto q = AbreConsulta(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT ORC.FLGECO, IVO.FLGEST, IVO.NUMITE, IVO.QTDITE, IVO.QTDSEP, IVO.CONTEM, IVO.QTDFAL");
        sql.Add("  FROM KV_ORC ORC");
        sql.Add(" INNER JOIN TV_IVO IVO ON IVO.FILPED = ORC.CODFIL AND IVO.NUMPED = ORC.NUMPED AND IVO.TIPPED = "
                "ORC.TIPPED");
        sql.Add(" WHERE ORC.CODFIL = :CODFIL AND ORC.TIPPED = :TIPPED AND ORC.NUMPED = :NUMPED");
        // Rows at C or O are left out before the check, so P, P, C counts as done while P, A does
        // not. A DAV whose FLGECO is NULL yields no rows and is not done.
        sql.Add("   AND IVO.FLGEST NOT IN ('C', 'O') AND ORC.FLGECO IS NOT NULL");
        sql.MoveToQuery();
        sql.SetParam("NUMPED", pNumeroPedido);
        // An unbound branch or type stays NULL and finds nothing.
        if (!Trim(pFilial).empty())
            sql.SetParam("CODFIL", pFilial);
        if (pTipped == TEnumTipoPedido::tpDAV || pTipped == TEnumTipoPedido::tpDAVOS)
            sql.SetParam("TIPPED", TEnum::TipoPedidoToStr(pTipped));
    });
    if (q->IsEmpty())
        return false;
    for (; !q->Eof(); q->Next())
        if (q->FieldByName("FLGEST").AsString() != "P")
            return false;
    return true;
}
