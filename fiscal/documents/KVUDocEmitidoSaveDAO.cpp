/*
 * Stores an issued document through a sequence of inserts and updates that share a single query.
 * PersisteDocumentoEmitido is the entry: it publishes the document in FDocumento, runs Grava and
 * turns a raised exception into an error result. Grava stops at a document already stored, and
 * otherwise numbers it before the first insert, because the seller rows bind its Sequen. Failures
 * travel in two ways, as a tfErro returned by the item step and as exceptions from the others, and
 * both are logged at the entry.
 */
#include "fiscal/documents/KVUDocEmitidoSaveDAO.h"

#include "fiscal/dataaccess/KVUBonusDAO.h"
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/dataaccess/KVUOrcamentoDAO.h"
#include "fiscal/documents/KVUDocEmitidoSaveDAO_colunas.h"
#include "fiscal/documents/KVUPontoDeSalvamento.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUCupomFiscal.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/domain/KVUTransacao.h"

using namespace docemitidosave;

// pDB is dereferenced already in the initializer list, so it must not be null. DB and
// TransacaoBanco are borrowed pointers, so the connection has to outlive this object; only
// BonusDAO is owned.
TDocEmitidoSaveDAO::TDocEmitidoSaveDAO(TConexaoLojaneBancoDAO* pDB)
    : DB(pDB), TransacaoBanco(pDB->TransacaoBancoDAO()), BonusDAO(TFabricaLojaneDAO::GetBonusDAO(pDB)) {
    Conn = pDB->Conn();
}

// Defined here because the header only forward-declares TBonusDAO, and the unique_ptr needs the
// complete type to delete it.
TDocEmitidoSaveDAO::~TDocEmitidoSaveDAO() = default;

TLojaneUtilDAO* TDocEmitidoSaveDAO::Util() const {
    return GetLojaneUtilDAO(DB->Controlador());
}

bool TDocEmitidoSaveDAO::ExisteDocumentoEmitido(const TDocEmitido& documento) {
    std::string serie, numero;
    int cro = 0;
    // The key is built in padded form: Coo 123 is searched as three spaces and 123, and an
    // electronic series 1 as 1 and a space. Only the coupon supplies a restart counter; an
    // electronic document is searched with 0.
    if (const auto* cupom = dynamic_cast<const TCupomFiscal*>(&documento)) {
        serie = "CF";
        numero = PreencheEsquerda(IntToStr(cupom->Coo), U' ', 6);
        cro = cupom->Cro;
    } else if (dynamic_cast<const TDocEmitidoEletronico*>(&documento)) {
        serie = PreencheDireita(documento.SerieInterna, U' ', 2);
        numero = PreencheEsquerda(IntToStr(documento.Documento), U' ', 6);
    }
    return ExisteVenda(documento.Filial, serie, documento.NumeroECF, numero, cro);
}

bool TDocEmitidoSaveDAO::ExisteVenda(const std::string& pFilial, const std::string& pSerie,
                                     const std::string& pNumeroECF, const std::string& pNumero, int pCro) {
    auto q = CriaQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT COUNT(*) AS QTD FROM KV_VEN");
    sql.Add(" WHERE CODFIL = :CODFIL AND CODSER = :CODSER AND NUMECF = :NUMECF AND NUMNOT = :NUMNOT");
    sql.Add("   AND CNT_RO = :CNT_RO");
    sql.SetParam("CODFIL", pFilial);
    sql.SetParam("CODSER", pSerie);
    sql.SetParam("NUMECF", pNumeroECF);
    sql.SetParam("NUMNOT", pNumero);
    sql.SetParam("CNT_RO", pCro);
    q->SetAutoPrepare(true);
    q->Open();
    // A COUNT without GROUP BY yields one row even when nothing matches, so the field is read
    // without testing for an empty result.
    return q->FieldByName("QTD").AsInteger() > 0;
}

TRetorno TDocEmitidoSaveDAO::PersisteDocumentoEmitido(TDocEmitido& documento, const TConfiguracoes* configuracoes,
                                                      const TTransacao* pTransacao, bool pRedefineNumeracaoItens) {
    // Step 1: one guard over the whole write.
    struct TDocumentoAtual {
        // A reference to the member pointer itself, so the destructor clears FDocumento on every
        // way out and no pointer to the caller's document outlives the call.
        TDocEmitido*& Campo;
        ~TDocumentoAtual() { Campo = nullptr; }
    } atual{FDocumento};
    FDocumento = &documento;
    TRetorno r;
    try {
        r = GravaSobPontoDeSalvamento(
            Conn, [&] { return Grava(documento, configuracoes, pTransacao, pRedefineNumeracaoItens); });
    } catch (const std::exception& e) {
        r = {tfErro, "Erro ao gravar a venda " + documento.Chave + ": " + e.what()};
    }
    // Reached by errors returned from Grava and by those caught above; tfJaExiste passes through
    // without a log entry.
    if (r.Tipo == tfErro)
        GravaLog(r.Mensagem, true);
    return r;
}

TRetorno TDocEmitidoSaveDAO::Grava(TDocEmitido& documento, const TConfiguracoes* configuracoes,
                                   const TTransacao* pTransacao, bool pRedefineNumeracaoItens) {
    // Step 2.
    if (ExisteDocumentoEmitido(documento))
        return {tfJaExiste, {}};
    // Step 3: one query for every statement, each prepared once per session.
    auto q = CriaQuery();
    q->SetAutoPrepare(true);
    NumeraDocumento(documento, pTransacao);
    InsereCabecalho(*q, documento, configuracoes, pTransacao);
    // The item error already carries the sale prefix, so it is returned as it is; raising it would
    // make PersisteDocumentoEmitido add the prefix a second time.
    if (TRetorno itens = InsereItens(*q, documento, configuracoes, pRedefineNumeracaoItens); itens.Tipo == tfErro)
        return itens;
    InsereVendedores(*q, documento);
    AtualizaUltimaCompra(*q, documento);
    // Step 10.
    const TRetorno bonus = BonusDAO->PersisteBonus(&documento.ListaBonus);
    // The bonus message has no prefix yet, so it is raised and receives the sale key in the catch
    // of PersisteDocumentoEmitido.
    if (bonus.Tipo == tfErro)
        throw TKorvelException(bonus.Mensagem);
    return {tfOk, {}};
}

void TDocEmitidoSaveDAO::NumeraDocumento(TDocEmitido& documento, const TTransacao* pTransacao) {
    // Step 4.
    if (pTransacao) {
        // A number is drawn from the sequence only for a pending receipt that still has 0; a
        // number already set is kept.
        if (pTransacao->Tipo == TEnumTipoTransacao::ttRecebePendencia && documento.Documento == 0)
            documento.Documento = StrParaInt(Trim(Util()->NextVal("SQFAT")));
        for (int i = 0; i < pTransacao->LancamentosFinanceiros.Count(); ++i) {
            const std::string observacao = Trim(pTransacao->LancamentosFinanceiros[i]->Observacao);
            if (observacao.empty())
                continue;
            const std::string atual = documento.Observacao;
            // With the observation "A" and postings "B", blank and "C", the result is "A | B | C".
            // When the document's own text is blank the first posting follows it without a
            // separator.
            documento.Observacao = Trim(atual).empty() ? atual + observacao : atual + " | " + observacao;
        }
    }
    // Step 5.
    if (Trim(documento.Sequen.Texto()).empty())
        documento.Sequen = Util()->ProximoCodigo("KV_VEN", documento.Filial.Texto());
}

void TDocEmitidoSaveDAO::InsereCabecalho(TDbQuery& q, TDocEmitido& documento, const TConfiguracoes* configuracoes,
                                         const TTransacao* pTransacao) {
    // Step 6.
    TSqlAdd sql(&q, true);
    sql.Add(InsertVenda());
    sql.MoveToQuery();
    // A virtual call, so a subclass can bind its own values over the base ones; it runs after
    // MoveToQuery and before the insert is executed.
    PreencheParametrosVenda(TransacaoBanco, sql, documento, configuracoes, pTransacao);
    q.ExecSQL();
}

TRetorno TDocEmitidoSaveDAO::InsereItens(TDbQuery& q, TDocEmitido& documento, const TConfiguracoes* configuracoes,
                                         bool pRedefineNumeracaoItens) {
    // Step 7: the insert is built once; the feature is asked once for the statement and again for each item.
    TListaDocEmitidoItem* itens = documento.Itens();
    if (!itens || itens->Count() == 0)
        return {tfOk, {}};
    TSqlAdd sql(&q, true);
    sql.Add(InsertItem(Util()->GetExisteFuncionalidade("ICMSEFET")));
    sql.MoveToQuery();
    int contador = 0;
    // With renumbering, items 5, 7 and 9 become 1, 2 and 3, also in the caller's document. Without
    // it they keep their numbers, and contador only follows them so that the parameter method
    // receives the item's number in both cases.
    for (int i = 0; i < itens->Count(); ++i) {
        TDocEmitidoItem& item = *(*itens)[i];
        if (pRedefineNumeracaoItens)
            item.NumeroItem = ++contador;
        else
            contador = item.NumeroItem;
        // Values of the previous item never stand in for a column this one leaves unset.
        sql.ClearValueParam();
        PreencheParametrosItem(contador, TransacaoBanco, sql, item, configuracoes);
        q.ExecSQL();
        // The row is inserted before this test, so an item without a linked order is still stored
        // and only the link is skipped.
        if (!item.OrcamentoItemVinculado || item.OrcamentoItemVinculado->TipoPedido == TEnumTipoPedido::tpDAVNulo)
            continue;
        const TRetorno vinculo = TFabricaLojaneDAO::NewOrcamento(DB)->PersisteVinculoDAV(item);
        // Leaves the loop at the first failed link; the rows inserted so far are not undone by
        // this method.
        if (vinculo.Tipo == tfErro)
            return {tfErro, "Erro ao gravar a venda " + documento.Chave + ":" + vinculo.Mensagem};
    }
    return {tfOk, {}};
}

void TDocEmitidoSaveDAO::InsereVendedores(TDbQuery& q, TDocEmitido& documento) {
    // Step 8.
    if (documento.Comissoes.Count() == 0)
        return;
    TSqlAdd sql(&q, true);
    sql.Add(InsertVendedor());
    sql.MoveToQuery();
    // Values are not cleared between rows here, so PreencheParametrosVendedor and its overrides
    // must set the same parameters for each commission, as the base version does.
    for (int i = 0; i < documento.Comissoes.Count(); ++i) {
        PreencheParametrosVendedor(TransacaoBanco, sql, documento, *documento.Comissoes[i]);
        q.ExecSQL();
    }
}

void TDocEmitidoSaveDAO::AtualizaUltimaCompra(TDbQuery& q, const TDocEmitido& documento) {
    // Step 9.
    const TParceiro* participante = documento.Participante;
    // Declared outside the block because participante may point into it until the update has run.
    // A missing customer, or one with an empty code, is replaced by the configured final consumer.
    std::unique_ptr<TParceiro> consumidor;
    if (!participante || participante->CodCli.empty()) {
        consumidor = std::make_unique<TParceiro>(Util()->getChaveParceiroVendaConsumidor());
        participante = consumidor.get();
    }
    TSqlAdd sql(&q, true);
    sql.Add("UPDATE KV_CLI SET ULTCOM = Agora() WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
    sql.MoveToQuery();
    sql.SetParam("FILCLI", participante->FilCli);
    sql.SetParam("CODCLI", participante->CodCli);
    q.ExecSQL();
}

void TDocEmitidoSaveDAO::PreencheParametrosVendedor(TTransacaoBancoDAO*, TSqlAdd& SqlAdd, const TDocEmitido& Documento,
                                                    const TComissaoVenda& Comissao) {
    const TUsuario* vendedor = Comissao.Vendedor;
    SqlAdd.SetParam("CODFIL", Documento.Filial.Texto());
    SqlAdd.SetParam("FILVEN", Documento.Filial.Texto());
    SqlAdd.SetParam("SEQVEN", Documento.Sequen.Texto());
    // A commission without a seller is still written, with empty branch and code. The sale's own
    // branch fills both CODFIL and FILVEN, and SEQVEN relies on NumeraDocumento having run.
    SqlAdd.SetParam("FILVDD", vendedor ? vendedor->GetFilial() : std::string());
    SqlAdd.SetParam("CODVDD", vendedor ? vendedor->GetCodigo() : std::string());
    SqlAdd.SetParam("TIPVDD", "O");
    SqlAdd.SetParam("VLRBAS", Currency(Comissao.Valor));
}
