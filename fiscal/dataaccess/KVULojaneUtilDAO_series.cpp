/*
 * Looks up document series in TD_SER and reads the defaults that say which series or operation
 * nature to use. Branch defaults come through TextoFilial and the store-wide ones from KV_CFG
 * through ColunaConfiguracao; a code found there can then be loaded as a record by GetSerie,
 * DadosNatureza or DadosNaturezaEntrada. Records belong to the caller and may be null, so test
 * them before use.
 */
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/domain/KVUNatureza.h"
#include "shared/domain/KVUSerie.h"

namespace {

// Series codes are queried trimmed and blank-padded to two characters.
std::string CodigoSerie(const std::string& pCodSer) {
    // With the padding, "1" is searched as "1 ", the form in which the code is compared with
    // CODSER.
    return PreencheDireita(Trim(pCodSer), U' ', 2);
}

// The one configuration row's column; none when there is no row. The column is one of this unit's names.
std::unique_ptr<TDbQuery> ColunaConfiguracao(TConexaoLojaneBancoDAO* pDB, const std::string& pColuna) {
    // A column name cannot be a bound parameter, so it is joined into the text. The VALOR alias
    // lets callers read the result under one name.
    return AbreConsultaLojane(pDB, [&](TSqlAdd& sql) { sql.Add("SELECT " + pColuna + " AS VALOR FROM KV_CFG"); });
}

} // namespace

std::unique_ptr<TSerie> TLojaneUtilDAO::GetSerie(const std::string& pCodSer) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT CODTAB, CODSER, SEREXT, MODNOT, QTDITP, QTDITS FROM TD_SER WHERE CODSER = :CODSER");
        sql.SetParam("CODSER", CodigoSerie(pCodSer));
    });
    if (q->IsEmpty()) {
        // A missing series is logged and returned as null. To merely probe for a code use
        // ExisteSerie, which does not log.
        GravaLog("TLojaneUtilDAO.GetSerie - Série não encontrada " + pCodSer, true);
        return nullptr;
    }
    auto serie = std::make_unique<TSerie>(q->FieldByName("CODTAB").AsString());
    serie->Serie = q->FieldByName("CODSER").AsString();
    serie->SerieFiscal = q->FieldByName("SEREXT").AsString();
    serie->Modelo = TEnum::ModeloDocumentoFromCodigo(q->FieldByName("MODNOT").AsString());
    serie->QuantidadeItensDeProdutosPorNota = q->FieldByName("QTDITP").AsInteger();
    serie->QuantidadeItensDeServicoPorNota = q->FieldByName("QTDITS").AsInteger();
    return serie;
}

bool TLojaneUtilDAO::ExisteSerie(const std::string& pCodser) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT 1 AS OK FROM TD_SER WHERE CODSER = :CODSER");
        sql.SetParam("CODSER", CodigoSerie(pCodser));
    });
    return !q->IsEmpty();
}

std::string TLojaneUtilDAO::GetModeloNota(const std::string& pCodSer) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT MODNOT FROM TD_SER WHERE CODSER = :CODSER");
        sql.SetParam("CODSER", CodigoSerie(pCodSer));
    });
    // An empty result means either no such series or one stored without a model; nothing is logged
    // to tell them apart.
    return q->IsEmpty() ? std::string() : q->FieldByName("MODNOT").AsString();
}

std::string TLojaneUtilDAO::GetSerExt(const std::string& pCodSer) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT SEREXT FROM TD_SER WHERE CODSER = :CODSER");
        sql.SetParam("CODSER", CodigoSerie(pCodSer));
    });
    // A missing row and a blank SEREXT end alike, logged and returned empty. The value is trimmed
    // here, whereas GetSerie keeps it as stored.
    const std::string serext = q->IsEmpty() ? std::string() : Trim(q->FieldByName("SEREXT").AsString());
    if (serext.empty())
        GravaLog("TLojaneUtilDAO.GetSerExt - Série Externa não encontrada para a Série " + pCodSer, true);
    return serext;
}

std::string TLojaneUtilDAO::GetSeriePadrao(const std::string& pCodfil) {
    return TextoFilial("SERPAD", pCodfil);
}

std::unique_ptr<TSerie> TLojaneUtilDAO::GetSerieFilial(const std::string& pCodfil) {
    const std::string padrao = GetSeriePadrao(pCodfil);
    // The blank test comes first because a branch without a default would otherwise be searched as
    // two spaces and logged as not found.
    return Trim(padrao).empty() ? nullptr : GetSerie(padrao);
}

std::string TLojaneUtilDAO::GetSerieDevolucao(const std::string& pCodfil) {
    return TextoFilial("SERDEV", pCodfil);
}

std::string TLojaneUtilDAO::GetSerieImportacao(const std::string& pCodfil) {
    return TextoFilial("SERIMP", pCodfil);
}

std::string TLojaneUtilDAO::GetSerieNFSobreRecibo(const std::string& pCodfil) {
    return TextoFilial("SERNFRECI", pCodfil);
}

std::unique_ptr<TSerie> TLojaneUtilDAO::GetSerieTransferencia() {
    auto q = ColunaConfiguracao(FDB, "TRANSFER_SER");
    if (q->IsEmpty())
        return nullptr;
    const std::string serie = q->FieldByName("VALOR").AsString();
    // The value is already copied, so the configuration query can be released before GetSerie
    // opens its own.
    q.reset();
    return GetSerie(serie);
}

std::unique_ptr<TSerie> TLojaneUtilDAO::GetSeriePeloModeloSerieFiscal(TEnumModeloDocumento pModeloFiscal,
                                                                      const std::string& pSerFis) {
    const bool comSerieFiscal = !Trim(pSerFis).empty();
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT CODSER FROM TD_SER WHERE SERATI = 'T' AND MODNOT = :MODNOT");
        if (comSerieFiscal)
            sql.Add("   AND SEREXT = :SEREXT");
        // Several series can share a model and only the first row is used, so this order makes the
        // lowest CODSER win.
        sql.Add(" ORDER BY CODSER");
        // The model's fiscal code as a number (0 without one), compared with the stored code text.
        sql.SetParam("MODNOT", IntToStr(StrToIntDef(TEnum::ModeloDocumentoToCodigo(pModeloFiscal), 0)));
        // SEREXT is compared in its three-character form: "1" is searched as "001".
        if (comSerieFiscal)
            sql.SetParam("SEREXT", PreencheEsquerda(pSerFis, U'0', 3));
    });
    if (q->IsEmpty())
        return nullptr;
    const std::string codser = q->FieldByName("CODSER").AsString();
    q.reset();
    return GetSerie(codser);
}

std::unique_ptr<TSerie> TLojaneUtilDAO::GetSeriePeloModelo(TEnumModeloDocumento pModeloFiscal) {
    return GetSeriePeloModeloSerieFiscal(pModeloFiscal, std::string());
}

std::unique_ptr<TNatureza> TLojaneUtilDAO::NaturezaConfiguracao(const std::string& pColuna, bool pVazioNenhuma) {
    auto q = ColunaConfiguracao(FDB, pColuna);
    if (q->IsEmpty() || q->FieldByName("VALOR").IsNull())
        return nullptr;
    const std::string valor = q->FieldByName("VALOR").AsString();
    q.reset();
    // pVazioNenhuma decides what a blank but non-null value means: true returns null here, false
    // lets it go on as code 0. Text that is not a number also becomes 0, while " 12 " becomes 12.
    if (pVazioNenhuma && Trim(valor).empty())
        return nullptr;
    return DadosNatureza(StrToIntDef(Trim(valor), 0));
}

std::unique_ptr<TNatureza> TLojaneUtilDAO::GetNaturezaPadraoVenda() {
    return NaturezaConfiguracao("NATVEN", false);
}

std::unique_ptr<TNatureza> TLojaneUtilDAO::GetNaturezaPadraoSaidaTransferencia() {
    return NaturezaConfiguracao("TRANSFER_NAT", false);
}

std::unique_ptr<TNatureza> TLojaneUtilDAO::GetNaturezaPadraoCreditoICMS() {
    return NaturezaConfiguracao("TRANSFER_ICM_NAT", false);
}

std::unique_ptr<TNatureza> TLojaneUtilDAO::GetNaturezaPadraoReimpressaoCFemNota() {
    return NaturezaConfiguracao("CODNAT_REIMP_CF", false);
}

std::unique_ptr<TNatureza> TLojaneUtilDAO::GetNaturezaPadraoImportacao() {
    return NaturezaConfiguracao("NATIMP", true);
}

std::unique_ptr<TNatureza> TLojaneUtilDAO::GetNaturezaPadraoNFSobreRecibo() {
    return NaturezaConfiguracao("NATNFRECI", true);
}

std::unique_ptr<TNatureza> TLojaneUtilDAO::GetNaturezaPadraoEntradaTransferencia() {
    auto q = ColunaConfiguracao(FDB, "TRANSFER_CODCFO");
    if (q->IsEmpty() || q->FieldByName("VALOR").IsNull())
        return nullptr;
    const int codigo = q->FieldByName("VALOR").AsInteger();
    q.reset();
    auto natureza = DadosNaturezaEntrada(codigo);
    // The type set by the loader is replaced, so a nature obtained here counts as entry by
    // transfer. The loader may return null, hence the test.
    if (natureza)
        natureza->TipNat = TEnumTipoNatureza::TEnumTipoNatureza_EntradaViaTransferencia;
    return natureza;
}
