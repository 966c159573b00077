/*
 * Stores and reads the rows of guarda and guardaretorno, and selects the rows that wait for later
 * work. Reads bind a key or an identifier and turn rows into TGuarda through CarregaGuarda.
 * GravaGuarda looks up the key, then updates or inserts; dependent writes first map a replicated
 * vault row to the local one. These writes share one connection and end in Confirma, which
 * commits, so work the caller did earlier in the same transaction is committed with them.
 */
#include "fiscal/middleware/KVUGuardaDAO.h"

#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "fiscal/middleware/KVUGuardaDAO_retorno.h"
#include "platform/db/CommitAndChain.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/json/KVUMensagemJson.h"

namespace {

using guardadao::Erro;
using guardadao::Ok;

// Savepoint of the vault writes, so that a failed one leaves the caller's earlier work to the commit.
constexpr const char* kPontoGuarda = "gua_grava";

// Every column value of a vault row; each statement takes the names it holds.
void SetParamsGuarda(TSqlAdd& sql, TGuarda& g) {
    // The record is not const because SAT(), NFSe() and MensagemJson() create a missing part when
    // read, which is why the pointers below need no null test. InsereGuarda binds gua_id again
    // after this call.
    sql.SetParam("gua_id", g.Id);
    sql.SetParam("gua_cnpj", g.CNPJ);
    sql.SetParam("gua_codfil", g.Codfil());
    sql.SetParam("gua_numecf", g.Numecf());
    sql.SetParam("gua_codser", g.Codser());
    sql.SetParam("gua_numnot", g.Numnot);
    sql.SetParam("gua_xml", g.XMLSefaz);
    // The trailing true sends an unset value as NULL. GetGuardasPendentes depends on it: it picks
    // NFC-e by gua_datenv or gua_datcont being not NULL.
    sql.SetParam("gua_datinc", g.DataInclusao, true);
    sql.SetParam("gua_datcont", g.DataContingencia, true);
    sql.SetParam("gua_datenv", g.DataEnvio, true);
    sql.SetParam("gua_situacao", TEnum::SituacaoGuardaToStr(g.Situacao));
    sql.SetParam("gua_msg", g.Mensagem);
    sql.SetParam("gua_modfis", TEnum::ModeloDocumentoToCodigo(g.ModeloFiscal));
    sql.SetParam("gua_operacao", TEnum::OperacaoGuardaToStr(g.Operacao));
    sql.SetParam("gua_xmltrn", g.XMLTransacao);
    sql.SetParam("gua_xml_canc", g.XMLCancelamento);
    sql.SetParam("gua_chavea", g.ChaveAcesso);
    sql.SetParam("gua_protocolo", g.Protocolo);
    TGuardaSAT* sat = g.SAT();
    sql.SetParam("gua_satserie", sat->NumeroSerie, true);
    sql.SetParam("gua_satcfe", sat->NumeroCFe, true);
    sql.SetParam("gua_satsessao", sat->NumeroSessao(), true);
    sql.SetParam("gua_satrecibovenda", sat->ReciboVenda);
    sql.SetParam("gua_satrecibocanc", sat->ReciboCanc);
    sql.SetParam("gua_msgjson", TMensagemJsonHelper::toJSONString(*g.MensagemJson()));
    sql.SetParam("gua_export", BoolParaTF(g.Exportado));
    sql.SetParam("gua_propria", BoolParaTF(g.Propria));
    sql.SetParam("gua_imprimiu", BoolParaTF(g.Imprimiu));
    sql.SetParam("gua_mensageria", TEnum::MensageriaDfeToInt(g.Mensageria));
    sql.SetParam("gua_xml_aux", g.XMLSefazAuxiliar);
    sql.SetParam("gua_canhoto", g.Canhoto);
    sql.SetParam("gua_dataautorizacao", g.DataAutorizacao, true);
    sql.SetParam("gua_protocolocanc", g.ProtocoloCancelamento);
    sql.SetParam("gua_datacanc", g.DataCancelamento, true);
    sql.SetParam("gua_impressaoautomatica", BoolParaTF(g.ImpressaoAutomatica));
    sql.SetParam("gua_lote", g.Lote);
    sql.SetParam("gua_chaveduv", g.ChaveDuvida);
    // Nenhuma has the value 0, and casting it would put a NUL character in the text, which
    // PostgreSQL refuses. It is stored as an empty string, which CarregaGuarda reads back as
    // Nenhuma.
    sql.SetParam("gua_sitduv", g.SituacaoDuvida == TSituacaoChaveDuvida::Nenhuma
                                   ? std::string()
                                   : std::string(1, static_cast<char>(g.SituacaoDuvida)));
    sql.SetParam("gua_xmlduv", g.XMLDuvida);
    sql.SetParam("gua_xmlcancduv", g.XMLCancelamentoDuvida);
    TGuardaNFSe* nfse = g.NFSe();
    sql.SetParam("gua_nfsenumero", nfse->Numero);
    sql.SetParam("gua_nfsecodigoverificacao", nfse->CodigoVerificacao);
    sql.SetParam("gua_nfsexmlconsulta", nfse->XMLConsulta);
    sql.SetParam("gua_nfsecodigocancelamento", nfse->CodigoCancelamento);
    sql.SetParam("gua_nfsexmlcancelamento", nfse->XMLCancelamento);
    // The getter answers empty unless the model is NF-e or NFS-e, so saving a record of another
    // model clears the printer column.
    sql.SetParam("gua_impressora", g.Impressora());
    sql.SetParam("gua_exptabfis", BoolParaTF(g.ExportadoTabFis));
    sql.SetParam("gua_emailpara", g.EmailPara);
    sql.SetParam("gua_recibo", g.Recibo);
}

// The key conditions of the look-ups: CNPJ when given, else branch; then checkout, series, number.
void AddChave(TSqlAdd& sql, const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser,
              int pNumnot, const std::string& pCNPJ) {
    // A CNPJ made only of blanks counts as not given, and the branch decides. The SELECT and FROM
    // must already be in sql; a caller can only append further conditions with AND.
    const bool porCNPJ = !Trim(pCNPJ).empty();
    sql.Add(porCNPJ ? " WHERE gua_cnpj = :gua_cnpj" : " WHERE gua_codfil = :gua_codfil");
    sql.Add("   AND gua_numecf = :gua_numecf AND gua_codser = :gua_codser AND gua_numnot = :gua_numnot");
    sql.SetParam("gua_cnpj", pCNPJ);
    sql.SetParam("gua_codfil", pCodfil);
    sql.SetParam("gua_numecf", pNumecf);
    sql.SetParam("gua_codser", pCodser);
    sql.SetParam("gua_numnot", pNumnot);
}

} // namespace

TGuardaDAO::TGuardaDAO(TTransacaoBancoDAO* pTransacao)
    : Transacao(pTransacao), FUtilDAO(TFabricaMiddlewareDAO::GetUtilDAO(pTransacao)) {
    Conn = pTransacao ? pTransacao->Conn() : nullptr;
}

TGuardaDAO::~TGuardaDAO() = default;

// ---- Reads ----

TEnumSituacaoGuarda TGuardaDAO::SituacaoGuardaPorChave(const std::string& pCodfil, const std::string& pNumecf,
                                                       const std::string& pCodser, int pNumnot,
                                                       const std::string& pCNPJ) {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    // MIN without GROUP BY yields exactly one row even when nothing matches, so the field is read
    // without an IsEmpty test. If the branch key matches two rows, in situations C and N, the
    // answer is C, the lower letter.
    sql.Add("SELECT MIN(gua_situacao) AS gua_situacao FROM guarda");
    AddChave(sql, pCodfil, pNumecf, pCodser, pNumnot, pCNPJ);
    q->Open();
    return TEnum::SituacaoGuardaFromStr(q->FieldByName("gua_situacao").AsString());
}

TEnumSituacaoGuarda TGuardaDAO::SituacaoGuarda(const std::string& pCodfil, const std::string& pNumecf,
                                               const std::string& pCodser, int pNumnot) {
    return SituacaoGuardaPorChave(pCodfil, pNumecf, pCodser, pNumnot, std::string());
}

std::string TGuardaDAO::XMLSefazGuarda(const std::string& pCodfil, const std::string& pNumecf,
                                       const std::string& pCodser, int pNumnot) {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT MIN(gua_xml) AS gua_xml FROM guarda");
    AddChave(sql, pCodfil, pNumecf, pCodser, pNumnot, std::string());
    q->Open();
    return q->FieldByName("gua_xml").AsString();
}

std::unique_ptr<TGuarda> TGuardaDAO::LoadGuardaPorChave(const std::string& pCodfil, const std::string& pNumecf,
                                                        const std::string& pCodser, int pNumnot,
                                                        const std::string& pCNPJ) {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT guarda.* FROM guarda");
    AddChave(sql, pCodfil, pNumecf, pCodser, pNumnot, pCNPJ);
    q->Open();
    return q->IsEmpty() ? nullptr : CarregaGuarda(*q);
}

std::unique_ptr<TGuarda> TGuardaDAO::LoadGuarda(const std::string& pCodfil, const std::string& pNumecf,
                                                const std::string& pCodser, int pNumnot) {
    return LoadGuardaPorChave(pCodfil, pNumecf, pCodser, pNumnot, std::string());
}

std::unique_ptr<TGuarda> TGuardaDAO::LoadGuarda(int pId) {
    // Read by the identifier itself: the branch form of the key need not be unique.
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT guarda.* FROM guarda WHERE gua_id = :gua_id");
    sql.SetParam("gua_id", pId);
    q->Open();
    return q->IsEmpty() ? nullptr : CarregaGuarda(*q);
}

// Builds a full record from the current row and does not move the cursor, so CarregaLista can call
// it row by row. The query must deliver all the gua_ columns read here, which the selects feeding
// it do with guarda.*.
std::unique_ptr<TGuarda> TGuardaDAO::CarregaGuarda(TDbQuery& q) {
    auto g = std::make_unique<TGuarda>(q.FieldByName("gua_id").AsString());
    auto tf = [&q](const char* c) { return q.FieldByName(c).AsString() == "T"; };
    auto txt = [&q](const char* c) { return q.FieldByName(c).AsString(); };
    auto dat = [&q](const char* c) { return q.FieldByName(c).AsDateTime(); };
    auto num = [&q](const char* c) { return q.FieldByName(c).AsInteger(); };
    g->Id = num("gua_id");
    g->CNPJ = txt("gua_cnpj");
    g->SetCodfil(txt("gua_codfil"));
    g->SetNumecf(txt("gua_numecf"));
    g->SetCodser(txt("gua_codser"));
    g->Numnot = num("gua_numnot");
    g->XMLSefaz = txt("gua_xml");
    g->DataInclusao = dat("gua_datinc");
    g->DataAtualizacao = dat("gua_atu_em");
    g->DataContingencia = dat("gua_datcont");
    g->DataEnvio = dat("gua_datenv");
    g->Situacao = TEnum::SituacaoGuardaFromStr(txt("gua_situacao"));
    g->Mensagem = txt("gua_msg");
    g->ModeloFiscal = TEnum::ModeloDocumentoFromCodigo(Trim(txt("gua_modfis")));
    g->Operacao = TEnum::OperacaoGuardaFromStr(Trim(txt("gua_operacao")));
    g->XMLTransacao = txt("gua_xmltrn");
    g->XMLCancelamento = txt("gua_xml_canc");
    g->ChaveAcesso = txt("gua_chavea");
    g->Protocolo = txt("gua_protocolo");
    TGuardaSAT* sat = g->SAT();
    sat->SetNumeroSessao(num("gua_satsessao"));
    sat->NumeroSerie = num("gua_satserie");
    sat->NumeroCFe = num("gua_satcfe");
    sat->ReciboVenda = txt("gua_satrecibovenda");
    sat->ReciboCanc = txt("gua_satrecibocanc");
    TMensagemJsonHelper::LoadJSONString(*g->MensagemJson(), txt("gua_msgjson"));
    g->Exportado = tf("gua_export");
    g->Propria = tf("gua_propria");
    g->Imprimiu = tf("gua_imprimiu");
    g->Mensageria = TEnum::MensageriaDfeFromInt(num("gua_mensageria"));
    g->XMLSefazAuxiliar = txt("gua_xml_aux");
    // Read here but not written by the insert or the update: GravaExportacao compares it in its
    // WHERE, to leave alone a row that changed since it was read.
    g->Lock = num("gua_lock");
    g->Canhoto = txt("gua_canhoto");
    g->DataAutorizacao = dat("gua_dataautorizacao");
    g->ProtocoloCancelamento = txt("gua_protocolocanc");
    g->DataCancelamento = dat("gua_datacanc");
    g->ImpressaoAutomatica = tf("gua_impressaoautomatica");
    g->Lote = txt("gua_lote");
    TGuardaNFSe* nfse = g->NFSe();
    nfse->Numero = txt("gua_nfsenumero");
    nfse->CodigoVerificacao = txt("gua_nfsecodigoverificacao");
    nfse->XMLConsulta = txt("gua_nfsexmlconsulta");
    nfse->CodigoCancelamento = txt("gua_nfsecodigocancelamento");
    nfse->XMLCancelamento = txt("gua_nfsexmlcancelamento");
    g->SetImpressora(txt("gua_impressora"));
    g->ExportadoTabFis = tf("gua_exptabfis");
    g->EmailPara = txt("gua_emailpara");
    g->Recibo = txt("gua_recibo");
    g->ChaveDuvida = txt("gua_chaveduv");
    const std::string duvida = Trim(txt("gua_sitduv"));
    g->SituacaoDuvida = duvida.empty() ? TSituacaoChaveDuvida::Nenhuma : static_cast<TSituacaoChaveDuvida>(duvida[0]);
    g->XMLDuvida = txt("gua_xmlduv");
    g->XMLCancelamentoDuvida = txt("gua_xmlcancduv");
    return g;
}

// ---- Writes ----

TRetorno TGuardaDAO::GravaGuarda(TGuarda* pGuarda) {
    // These checks throw, while GravaGuardaInterno reports a null record in its result. The
    // setters trim, so a branch or checkout of blanks is caught as empty; the series is not
    // checked and may be empty.
    if (!pGuarda)
        throw Exception("Objeto gua não definido em GravaGuarda.");
    if (pGuarda->Codfil().empty())
        throw Exception("Atributo gua.Codfil não definido em GravaGuarda.");
    if (pGuarda->Numecf().empty())
        throw Exception("Atributo gua.Numecf não definido em GravaGuarda.");
    if (pGuarda->Numnot == 0)
        throw Exception("Atributo gua.Numnot não definido em GravaGuarda.");
    return GravaGuardaInterno(pGuarda->Codfil(), pGuarda->Numecf(), pGuarda->Codser(), pGuarda->Numnot, pGuarda);
}

TRetorno TGuardaDAO::GravaGuarda(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser,
                                 int pNumnot, TGuarda* pGuarda) {
    // The key given here only steers the look-up: InsereGuarda and AlteraGuarda bind the values
    // held by pGuarda. Both must name the same note, or the choice between update and insert is
    // made for another row.
    return GravaGuardaInterno(pCodfil, pNumecf, pCodser, pNumnot, pGuarda);
}

// Commits after a write, whether it succeeded or not. pDoChamador must be the InTransaction()
// answer taken before the write began. In a caller's transaction, a failed write has been undone
// to its savepoint by then, so the commit takes the earlier work. A commit error turns an Ok
// result into an error; a result that had already failed keeps its message and gains the new text.
void TGuardaDAO::Confirma(TRetorno& r, const char* pPrefixo, bool pDoChamador) {
    try {
        // the caller's transaction goes on after the commit; one the write opened for itself ends there, so
        // that no idle transaction is left holding what the connection does next
        if (pDoChamador)
            CommitAndChain(*Conn);
        else
            Conn->Commit();
    } catch (const std::exception& e) {
        if (r.Tipo == tfOk)
            r = Erro(pPrefixo, e);
        else
            r.Mensagem += std::string("\r\n") + e.what();
        // A lost connection has no transaction left to open.
        if (pDoChamador && Conn->Connected() && !Conn->InTransaction())
            Transacao->StartTransaction();
    }
}

// Runs the write of a row that depends on a vault row: it settles the replicated vault row when
// one is given, then calls pEscrita, then commits. The resolution changes the Id of
// pGuardaReplicada, so pEscrita has to read that Id when it runs and not use a copy taken earlier.
TRetorno TGuardaDAO::GravaDependente(TGuarda* pGuardaReplicada, const char* pFalha,
                                     const std::function<TRetorno()>& pEscrita) {
    constexpr const char* kPonto = "dep_grava";
    TRetorno r = Ok();
    bool ponto = false;
    // Asked before StartTransaction, since afterwards the answer would be true in either case and
    // the method could not tell its own transaction from the caller's.
    const bool doChamador = Conn->InTransaction();
    try {
        Transacao->StartTransaction();
        // The resolution commits on its own when it stores the vault row, so the savepoint comes after it.
        if (pGuardaReplicada)
            r = ResolveGuardaReplicada(pGuardaReplicada);
        // A failed resolution skips the write and leaves its own result for the caller. When the
        // resolution stored a row, GravaGuardaInterno saw the transaction opened above and chained
        // a new one to its commit, so the write still runs inside a transaction.
        if (r.Tipo == tfOk) {
            // Whatever of the write fails, its first read included, aborts the whole PostgreSQL transaction:
            // in the caller's, the savepoint keeps the caller's work.
            if (doChamador) {
                Conn->Savepoint(kPonto);
                ponto = true;
            }
            // pEscrita must not commit: that would end the savepoint, and a later rollback to it
            // would fail. GravaGuarda and GravaGuardaRetorno commit through Confirma, so they
            // cannot be called from inside it.
            r = pEscrita();
            // A write that returns an error instead of throwing has to be undone as well, or
            // Confirma would commit the part of it that did run.
            if (r.Tipo != tfOk) {
                if (ponto)
                    Conn->RollbackToSavepoint(kPonto);
                else
                    Transacao->Rollback(); // nothing of the caller's was in it
            }
        }
    } catch (const std::exception& e) {
        TRetorno falha = Erro(pFalha, e);
        try {
            if (ponto && Conn->InTransaction())
                Conn->RollbackToSavepoint(kPonto);
            else if (!ponto)
                Transacao->Rollback(); // a failed read of the resolution: the transaction cannot go on
        } catch (const std::exception& e2) {
            falha.Mensagem += "\r\n" + std::string(e2.what());
        }
        if (r.Tipo == tfOk || r.Mensagem.empty())
            r = falha;
    }
    Confirma(r, pFalha, doChamador);
    return r;
}

std::unique_ptr<TGuarda> TGuardaDAO::CarregaGuardaJuntada(TDbQuery& q) {
    // Serves queries that join guarda optionally: a missing vault row shows as a NULL gua_id, and
    // the caller gets a blank record with Id 0, not a null pointer.
    if (q.FieldByName("gua_id").IsNull())
        return std::make_unique<TGuarda>();
    return CarregaGuarda(q);
}

// pFiltro adds the WHERE and binds its parameters after the FROM. pTabela enters the SQL as plain
// text, so it must be a fixed table name. pPreparaUmaVez suits a count repeated with the same
// text.
int TGuardaDAO::ContaDependentes(const char* pTabela, const std::function<void(TSqlAdd&)>& pFiltro,
                                 bool pPreparaUmaVez) {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add(std::string("SELECT COUNT(*) AS QTD FROM ") + pTabela);
    pFiltro(sql);
    q->SetAutoPrepare(pPreparaUmaVez);
    q->Open();
    return q->FieldByName("QTD").AsInteger();
}

TEnumSituacaoGuarda TGuardaDAO::SituacaoParaGravar(const std::string& pCodfil, const std::string& pNumecf,
                                                   const std::string& pCodser, int pNumnot, const std::string& pCNPJ) {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT MIN(gua_situacao) AS gua_situacao FROM guarda");
    AddChave(sql, pCodfil, pNumecf, pCodser, pNumnot, pCNPJ);
    // Run for every row stored: prepared once per session, like the insert.
    q->SetAutoPrepare(true);
    q->Open();
    return TEnum::SituacaoGuardaFromStr(q->FieldByName("gua_situacao").AsString());
}

TRetorno TGuardaDAO::GravaGuardaInterno(const std::string& pCodfil, const std::string& pNumecf,
                                        const std::string& pCodser, int pNumnot, TGuarda* pGuarda) {
    constexpr const char* kFalha = "Erro ao gravar na tabela de guarda: ";
    TRetorno r;
    if (!pGuarda) {
        r.Mensagem = "Objeto gua não definido em GravaGuarda.";
        return r;
    }
    bool ponto = false;
    // Also true when GravaDependente comes here through ResolveGuardaReplicada, even if that
    // method opened the transaction itself; the commit then chains and leaves it one to go on
    // with.
    const bool doChamador = Conn->InTransaction();
    try {
        Transacao->StartTransaction();
        // A failed statement, the situation look-up included, aborts the whole PostgreSQL transaction: the
        // caller's earlier work is kept by rolling back to this savepoint, so that the commit below still
        // takes it. A transaction the write opened for itself holds nothing else.
        if (doChamador) {
            Conn->Savepoint(kPontoGuarda);
            ponto = true;
        }
        // A replica is searched by CNPJ, another record by branch. AlteraGuarda makes the same
        // choice for a record without Id; if the two differed, the update would miss the row found
        // here.
        const TEnumSituacaoGuarda situacao =
            SituacaoParaGravar(pCodfil, pNumecf, pCodser, pNumnot, pGuarda->Replicacao ? pGuarda->CNPJ : "");
        r = situacao != TEnumSituacaoGuarda::sgNulo ? AlteraGuarda(*pGuarda) : InsereGuarda(*pGuarda);
        if (r.Tipo != tfOk) {
            if (ponto)
                Conn->RollbackToSavepoint(kPontoGuarda);
            else
                Transacao->Rollback(); // nothing else was in it
        }
    } catch (const std::exception& e) {
        TRetorno falha = Erro(kFalha, e);
        // PostgreSQL turns the commit of an aborted transaction into a rollback, so without the
        // return to the savepoint Confirma would lose the caller's earlier work.
        if (ponto && Conn->InTransaction()) {
            try {
                Conn->RollbackToSavepoint(kPontoGuarda);
            } catch (const std::exception& e2) {
                falha.Mensagem += "\r\n" + std::string(e2.what());
            }
        }
        // A failure after the write already reported keeps the write's own message.
        if (r.Tipo == tfOk || r.Mensagem.empty())
            r = falha;
    }
    Confirma(r, kFalha, doChamador);
    return r;
}

// With g.Id 0 the parameter arrives as NULL and COALESCE draws from the sequence; with g.Id 57 the
// row is stored as 57. The column list and the VALUES list run in the same order, with gua_datinc
// last in both under the same flag. A new column needs the same place in each, and a parameter in
// SetParamsGuarda.
TRetorno TGuardaDAO::InsereGuarda(TGuarda& g) {
    try {
        auto q = CriaQuery(Transacao);
        TSqlAdd sql(q.get(), false);
        sql.Add("INSERT INTO guarda (gua_id, gua_cnpj, gua_numecf, gua_codser, gua_numnot, gua_codfil, gua_datcont,");
        sql.Add("  gua_xml, gua_msg, gua_situacao, gua_modfis, gua_operacao, gua_xmltrn, gua_xml_canc, gua_chavea,");
        sql.Add("  gua_protocolo, gua_datenv, gua_satserie, gua_satcfe, gua_satsessao, gua_satrecibovenda,");
        sql.Add(
            "  gua_satrecibocanc, gua_msgjson, gua_export, gua_propria, gua_imprimiu, gua_mensageria, gua_xml_aux,");
        sql.Add("  gua_canhoto, gua_dataautorizacao, gua_protocolocanc, gua_datacanc, gua_impressaoautomatica,");
        sql.Add("  gua_lote, gua_nfsenumero, gua_nfsecodigoverificacao, gua_nfsexmlconsulta,");
        sql.Add("  gua_nfsecodigocancelamento, gua_nfsexmlcancelamento, gua_impressora, gua_exptabfis,");
        sql.Add("  gua_emailpara, gua_recibo, gua_chaveduv, gua_sitduv, gua_xmlduv, gua_xmlcancduv");
        // A replica keeps the inclusion moment of its origin; a row of this store takes the default.
        sql.Add("  , gua_datinc", g.Replicacao);
        sql.Add(") VALUES (COALESCE(:gua_id, nextval('sq_gua_id')), :gua_cnpj, :gua_numecf, :gua_codser, :gua_numnot, "
                ":gua_codfil, :gua_datcont,");
        sql.Add("  :gua_xml, :gua_msg, :gua_situacao, :gua_modfis, :gua_operacao, :gua_xmltrn, :gua_xml_canc,");
        sql.Add("  :gua_chavea, :gua_protocolo, :gua_datenv, :gua_satserie, :gua_satcfe, :gua_satsessao,");
        sql.Add("  :gua_satrecibovenda, :gua_satrecibocanc, :gua_msgjson, :gua_export, :gua_propria, :gua_imprimiu,");
        sql.Add("  :gua_mensageria, :gua_xml_aux, :gua_canhoto, :gua_dataautorizacao, :gua_protocolocanc,");
        sql.Add("  :gua_datacanc, :gua_impressaoautomatica, :gua_lote, :gua_nfsenumero, :gua_nfsecodigoverificacao,");
        sql.Add("  :gua_nfsexmlconsulta, :gua_nfsecodigocancelamento, :gua_nfsexmlcancelamento, :gua_impressora,");
        sql.Add("  :gua_exptabfis, :gua_emailpara, :gua_recibo, :gua_chaveduv, :gua_sitduv, :gua_xmlduv,");
        sql.Add("  :gua_xmlcancduv");
        sql.Add("  , :gua_datinc", g.Replicacao);
        sql.Add(") RETURNING gua_id");
        SetParamsGuarda(sql, g);
        // A new row draws its identifier from the table's sequence inside the insert itself, which saves a
        // round trip; the record takes it only once the row exists.
        sql.SetParam("gua_id", g.Id > 0 ? g.Id : 0, true);
        q->SetAutoPrepare(true);
        // Opened as a query because RETURNING makes the insert deliver a row. The plain gua_id
        // bound by SetParamsGuarda has been replaced by now, so that call must stay before the
        // second binding.
        q->Open();
        g.Id = q->Fields(0).AsInteger();
        return Ok();
    } catch (const std::exception& e) {
        return Erro("Erro ao incluir na tabela de guarda: ", e);
    }
}

// Leaves the key columns alone, and gua_exptabfis too: on a stored row that flag changes through
// GravaGuardaExportacaoTabelaFiscal, so setting ExportadoTabFis and saving the record does not
// store it. gua_datinc moves only for a replica.
TRetorno TGuardaDAO::AlteraGuarda(TGuarda& g) {
    try {
        auto q = CriaQuery(Transacao);
        TSqlAdd sql(q.get(), false);
        sql.Add("UPDATE guarda SET gua_xml = :gua_xml, gua_datcont = :gua_datcont, gua_datenv = :gua_datenv,");
        sql.Add("  gua_msg = :gua_msg, gua_situacao = :gua_situacao, gua_modfis = :gua_modfis,");
        sql.Add("  gua_operacao = :gua_operacao, gua_xmltrn = :gua_xmltrn, gua_xml_canc = :gua_xml_canc,");
        sql.Add("  gua_protocolo = :gua_protocolo, gua_chavea = :gua_chavea, gua_satserie = :gua_satserie,");
        sql.Add(
            "  gua_satcfe = :gua_satcfe, gua_satsessao = :gua_satsessao, gua_satrecibovenda = :gua_satrecibovenda,");
        sql.Add("  gua_satrecibocanc = :gua_satrecibocanc, gua_msgjson = :gua_msgjson, gua_export = :gua_export,");
        sql.Add("  gua_propria = :gua_propria, gua_imprimiu = :gua_imprimiu,");
        sql.Add("  gua_datinc = :gua_datinc,", g.Replicacao);
        sql.Add("  gua_mensageria = :gua_mensageria, gua_xml_aux = :gua_xml_aux, gua_atu_em = CURRENT_TIMESTAMP,");
        sql.Add("  gua_canhoto = :gua_canhoto, gua_dataautorizacao = :gua_dataautorizacao,");
        sql.Add("  gua_protocolocanc = :gua_protocolocanc, gua_datacanc = :gua_datacanc,");
        sql.Add("  gua_impressaoautomatica = :gua_impressaoautomatica, gua_lote = :gua_lote,");
        sql.Add("  gua_nfsenumero = :gua_nfsenumero, gua_nfsecodigoverificacao = :gua_nfsecodigoverificacao,");
        sql.Add(
            "  gua_nfsexmlconsulta = :gua_nfsexmlconsulta, gua_nfsecodigocancelamento = :gua_nfsecodigocancelamento,");
        sql.Add("  gua_nfsexmlcancelamento = :gua_nfsexmlcancelamento, gua_impressora = :gua_impressora,");
        sql.Add("  gua_emailpara = :gua_emailpara, gua_recibo = :gua_recibo, gua_chaveduv = :gua_chaveduv,");
        sql.Add("  gua_sitduv = :gua_sitduv, gua_xmlduv = :gua_xmlduv, gua_xmlcancduv = :gua_xmlcancduv");
        // A record read from the store carries its Id and is found by it. One built in memory has
        // Id 0 and is found by its key; unlike after an insert, its Id stays 0.
        if (g.Id != 0) {
            sql.Add(" WHERE gua_id = :gua_id");
        } else {
            sql.Add(g.Replicacao ? " WHERE gua_cnpj = :gua_cnpj" : " WHERE gua_codfil = :gua_codfil");
            sql.Add("   AND gua_numecf = :gua_numecf AND gua_codser = :gua_codser AND gua_numnot = :gua_numnot");
        }
        // A replica never overwrites a row issued by this store.
        sql.Add("   AND gua_propria = 'F'", g.Replicacao);
        // The WHERE sees the row as it was before the SET, so a replica that carries gua_propria F
        // still does not match a row issued here. In that case no row changes and the result is
        // Ok.
        SetParamsGuarda(sql, g);
        q->ExecSQL();
        return Ok();
    } catch (const std::exception& e) {
        return Erro("Erro ao atualizar na tabela de guarda: ", e);
    }
}

// Adds one answer for a document as a new row at each call; GetMaiorNumeroDeOcorrenciasDaGuarda
// later counts them by status code. The record needs its Id, so a new one must go through
// GravaGuarda first.
TRetorno TGuardaDAO::GravaGuardaRetorno(TGuarda* pGuarda, int pCStat, const std::string& pXMotivo,
                                        TDateTime pDataRetorno) {
    constexpr const char* kFalha = "Erro ao incluir na tabela de guardaretorno: ";
    TRetorno r;
    bool ponto = false;
    const bool doChamador = Conn->InTransaction();
    try {
        Transacao->StartTransaction();
        // Set even in a transaction this method opened: a failure returns to this point and leaves
        // the transaction usable for the commit in Confirma.
        Conn->Savepoint(kPontoGuarda);
        ponto = true;
        // Thrown inside the try, so a missing key comes back as an error result and not as an
        // exception, unlike the checks in GravaGuarda.
        if (!pGuarda || pGuarda->Id <= 0)
            throw Exception("Chave da guarda não informada [TGuardaDAO.GravaGuardaRetornoInterno]");
        if (pDataRetorno.Val == 0)
            pDataRetorno = FUtilDAO->GetAgora();
        auto q = CriaQuery(Transacao);
        TSqlAdd sql(q.get(), false);
        sql.Add("INSERT INTO guardaretorno (guaret_gua_id, guaret_cstat, guaret_xmotivo, guaret_datret)");
        sql.Add(" VALUES (:guaret_gua_id, :guaret_cstat, :guaret_xmotivo, :guaret_datret)");
        sql.SetParam("guaret_gua_id", pGuarda->Id);
        sql.SetParam("guaret_cstat", pCStat);
        sql.SetParam("guaret_xmotivo", pXMotivo);
        sql.SetParam("guaret_datret", pDataRetorno);
        q->ExecSQL();
        r = Ok();
    } catch (const std::exception& e) {
        r = Erro(kFalha, e);
        if (ponto && Conn->InTransaction()) {
            try {
                Conn->RollbackToSavepoint(kPontoGuarda);
            } catch (const std::exception& e2) {
                r.Mensagem += "\r\n" + std::string(e2.what());
            }
        }
    }
    Confirma(r, kFalha, doChamador);
    return r;
}

// Sets one export flag without rewriting the rest of the row, provided the row still has the lock
// number it was read with. With pLock 4 and a stored lock of 5 the UPDATE matches nothing, the
// flag keeps its value, and a queue that filters on it, such as GetGuardasReplicacao, can deliver
// the row again.
TRetorno TGuardaDAO::GravaExportacao(const char* pTabela, const char* pPrefixo, const char* pColuna, bool pValor,
                                     int pId, int pLock, const char* pFalha) {
    const bool doChamador = Conn->InTransaction();
    try {
        Transacao->StartTransaction();
        auto q = CriaQuery(Transacao);
        TSqlAdd sql(q.get(), false);
        // Table, prefix and column are fixed names of the store, never outside input.
        const std::string p = pPrefixo;
        // The prefix builds the other column names: "gua" gives gua_atu_em, gua_id and gua_lock,
        // so a table updated here must have all three.
        sql.Add(std::string("UPDATE ") + pTabela + " SET " + pColuna + " = :FLAG, " + p +
                "_atu_em = CURRENT_TIMESTAMP");
        sql.Add(" WHERE " + p + "_id = :ID AND " + p + "_lock = :LOCK");
        sql.SetParam("FLAG", BoolParaTF(pValor));
        sql.SetParam("ID", pId);
        sql.SetParam("LOCK", pLock);
        q->ExecSQL();
        TRetorno r = Ok();
        Confirma(r, pFalha, doChamador);
        return r;
    } catch (const std::exception& e) {
        TRetorno r = Erro(pFalha, e);
        try {
            Transacao->Rollback();
        } catch (const std::exception& e2) {
            r.Mensagem += "\r\n" + std::string(e2.what());
        }
        return r;
    }
}

TRetorno TGuardaDAO::GravaGuardaExportacao(const TGuarda& pGuarda) {
    return GravaExportacao("guarda", "gua", "gua_export", pGuarda.Exportado, pGuarda.Id, pGuarda.Lock,
                           "Erro ao atualizar na tabela de guarda:");
}

TRetorno TGuardaDAO::GravaGuardaExportacaoTabelaFiscal(const TGuarda& pGuarda) {
    return GravaExportacao("guarda", "gua", "gua_exptabfis", pGuarda.ExportadoTabFis, pGuarda.Id, pGuarda.Lock,
                           "Erro ao atualizar na tabela de guarda:");
}

// Replaces the identifier of the origin store with the local one. A record arriving with Id 812
// whose key is held here as row 57 leaves with Id 57, and the stored row is not rewritten. An
// unknown key is stored as a replica and takes the Id of the new row. A null record or one without
// Id has nothing to map and gives Ok.
TRetorno TGuardaDAO::ResolveGuardaReplicada(TGuarda* pGuarda) {
    if (!pGuarda || pGuarda->Id <= 0)
        return Ok();
    const TEnumSituacaoGuarda situacao =
        SituacaoGuardaPorChave(pGuarda->Codfil(), pGuarda->Numecf(), pGuarda->Codser(), pGuarda->Numnot, pGuarda->CNPJ);
    if (situacao != TEnumSituacaoGuarda::sgNulo) {
        auto local =
            LoadGuardaPorChave(pGuarda->Codfil(), pGuarda->Numecf(), pGuarda->Codser(), pGuarda->Numnot, pGuarda->CNPJ);
        if (local) {
            pGuarda->Id = local->Id;
            return Ok();
        }
    }
    // Cleared so that the insert draws from the local sequence, as the origin's number may already
    // belong to another row here.
    pGuarda->Id = 0;
    pGuarda->Exportado = false;
    // Keeps the row out of the queues that ask for gua_propria T, and lets later replicas update
    // it, since AlteraGuarda accepts them only on rows marked F.
    pGuarda->Propria = false;
    pGuarda->Replicacao = true;
    return GravaGuardaInterno(pGuarda->Codfil(), pGuarda->Numecf(), pGuarda->Codser(), pGuarda->Numnot, pGuarda);
}

// ---- Queues ----

std::unique_ptr<TListaGuarda> TGuardaDAO::CarregaLista(TDbQuery& q) {
    // The query arrives with its text and parameters set but not yet opened. No match gives an
    // empty list, not null.
    auto lista = std::make_unique<TListaGuarda>();
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        lista->Add(CarregaGuarda(q));
    return lista;
}

// NFC-e are taken only once they have a send or contingency date, NF-e without that condition. The
// outer select sorts both sets together, oldest first.
std::unique_ptr<TListaGuarda> TGuardaDAO::GetGuardasPendentes() {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    // The two sets differ in model, so UNION ALL gives the union without a duplicate pass.
    sql.Add("SELECT * FROM (");
    sql.Add("  SELECT guarda.* FROM guarda WHERE gua_situacao = 'I' AND gua_modfis = '65' AND gua_propria = 'T'");
    // an NFC-e sent in normal issue whose outcome is unknown waits here as well
    sql.Add("     AND (gua_datcont IS NOT NULL OR gua_datenv IS NOT NULL)");
    sql.Add("  UNION ALL");
    sql.Add("  SELECT guarda.* FROM guarda WHERE gua_situacao = 'I' AND gua_modfis = '55' AND gua_propria = 'T'");
    sql.Add(") pendentes ORDER BY gua_datinc");
    return CarregaLista(*q);
}

// An empty argument drops its condition: branch "1" with an empty series gives all series of that
// branch. The tests before SetParam repeat those of the Add calls, so a value is bound only when
// its name is in the text.
std::unique_ptr<TListaGuarda> TGuardaDAO::GetGuardasComChaveEmDuvida(const std::string& pCodfil,
                                                                     const std::string& pCodser) {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT guarda.* FROM guarda WHERE gua_sitduv = 'P' AND gua_propria = 'T'");
    sql.Add("   AND gua_codfil = :gua_codfil", !pCodfil.empty());
    sql.Add("   AND gua_codser = :gua_codser", !pCodser.empty());
    sql.Add(" ORDER BY gua_datinc");
    if (!pCodfil.empty())
        sql.SetParam("gua_codfil", pCodfil);
    if (!pCodser.empty())
        sql.SetParam("gua_codser", pCodser);
    return CarregaLista(*q);
}

// Lists own documents of a branch left in situation N or E from an earlier month, and nothing
// before the 5th. A row must also be at least 9 full days old. On 5 May a row of 25 April is 10
// days old and is listed; one of 29 April is 6 days old and waits until 8 May.
std::unique_ptr<TListaGuarda> TGuardaDAO::GetGuardasInutilizacao(const std::string& pCodfil,
                                                                 TEnumMensageriaDfe pMensageria) {
    const TDateTime agora = FRelogio ? FRelogio() : FUtilDAO->GetAgora();
    if (DayOf(agora) < 5)
        return std::make_unique<TListaGuarda>();
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT guarda.* FROM guarda WHERE gua_situacao IN ('N', 'E')");
    if (pMensageria == TEnumMensageriaDfe::TEnumMensageriaDfe_DidizAzu)
        sql.Add("   AND gua_modfis = '65'");
    else
        sql.Add("   AND gua_modfis IN ('55', '65')");
    sql.Add("   AND gua_propria = 'T' AND gua_datinc < :INICIOMES");
    // Age is measured by the database clock, so FRelogio moves the day and month limits but not
    // this one. Subtracting timestamps gives days without months, so the day part holds the whole
    // age.
    sql.Add("   AND EXTRACT(DAY FROM (CURRENT_TIMESTAMP - gua_datinc)) > 8");
    sql.Add("   AND gua_codfil = :gua_codfil");
    sql.SetParam("INICIOMES", StartOfTheMonth(DateOf(agora)));
    sql.SetParam("gua_codfil", pCodfil);
    return CarregaLista(*q);
}

// Each call takes the 10000 oldest rows at most. Delivered rows have to be marked through
// GravaGuardaExportacao, or the next call returns them again.
std::unique_ptr<TListaGuarda> TGuardaDAO::GetGuardasReplicacao() {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT guarda.* FROM guarda WHERE gua_export = 'F' AND gua_cnpj IS NOT NULL");
    sql.Add(" ORDER BY gua_datinc LIMIT 10000");
    return CarregaLista(*q);
}

// GravaGuardaExportacaoTabelaFiscal takes a row out of this queue. Without an ORDER BY, the
// database decides which 10000 rows come first.
std::unique_ptr<TListaGuarda> TGuardaDAO::GetGuardasIntegracaoFiscal() {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT guarda.* FROM guarda WHERE gua_exptabfis = 'F' AND gua_situacao IN ('1', 'C', 'D')");
    sql.Add("   AND gua_modfis = '55' AND gua_mensageria = 0");
    sql.Add(" LIMIT 10000");
    return CarregaLista(*q);
}

std::unique_ptr<TListaGuarda> TGuardaDAO::GetGuardasImpressaoPendente(const std::string& pCNPJ,
                                                                      TEnumModeloDocumento pModelo) {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT guarda.* FROM guarda WHERE gua_cnpj = :gua_cnpj AND gua_modfis = :gua_modfis");
    sql.Add("   AND gua_impressaoautomatica = 'T' AND gua_imprimiu = 'F' AND gua_situacao IN ('1', '2')");
    sql.Add("   AND gua_mensageria = 0 AND gua_propria = 'T'");
    sql.SetParam("gua_cnpj", pCNPJ);
    sql.SetParam("gua_modfis", TEnum::ModeloDocumentoToCodigo(pModelo));
    return CarregaLista(*q);
}

int TGuardaDAO::GetMaxIdImpressoesPendentes(const std::string& pCNPJ, TEnumModeloDocumento pModelo) {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT COUNT(gua_id) AS QTD, MAX(gua_id) AS MAXID FROM guarda");
    sql.Add(" WHERE gua_cnpj = :gua_cnpj AND gua_modfis = :gua_modfis");
    sql.Add("   AND gua_impressaoautomatica = 'T' AND gua_imprimiu = 'F' AND gua_situacao IN ('1', '2')");
    sql.Add("   AND gua_mensageria = 0");
    sql.SetParam("gua_cnpj", pCNPJ);
    sql.SetParam("gua_modfis", TEnum::ModeloDocumentoToCodigo(pModelo));
    q->Open();
    // MAX over no rows is NULL, so the count decides and 0 stands for nothing waiting.
    return q->FieldByName("QTD").AsInteger() > 0 ? q->FieldByName("MAXID").AsInteger() : 0;
}

namespace {

// Steps through the NFS-e of one CNPJ by identifier: the caller passes the last Id it handled and
// gets the next higher one. With rows 5, 9 and 12, passing 5 gives 9, and passing 12 finds no row.
// The limit moves on even if a row keeps its situation, so a document that could not be handled
// does not hold up those after it.
int ProximoIdNFSe(TGuardaDAO& dao, const std::string& pCNPJ, int pUltimoId, const char* pSituacao) {
    auto q = dao.CriaQuery(dao.Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT MIN(gua_id) AS gua_id FROM guarda");
    sql.Add(" WHERE gua_cnpj = :gua_cnpj AND gua_modfis = 'SE' AND gua_situacao = :gua_situacao");
    sql.Add("   AND gua_mensageria = 0 AND gua_id > :gua_id");
    sql.SetParam("gua_cnpj", pCNPJ);
    sql.SetParam("gua_situacao", pSituacao);
    sql.SetParam("gua_id", pUltimoId);
    q->Open();
    return q->FieldByName("gua_id").AsInteger();
}

} // namespace

int TGuardaDAO::GetProximoIdGuardaParaTransmissaoDeNFSe(const std::string& pCNPJ, int pUltimoId) {
    return ProximoIdNFSe(*this, pCNPJ, pUltimoId, "N");
}

int TGuardaDAO::GetProximoIdGuardaParaConsultarRetornoDeNFSe(const std::string& pCNPJ, int pUltimoId) {
    return ProximoIdNFSe(*this, pCNPJ, pUltimoId, "9");
}

// Tells how often the most repeated status code was recorded for a document. Rows with codes 100,
// 204 and 204 form groups of 1 and 2, so the answer is 2, not the total of 3.
int TGuardaDAO::GetMaiorNumeroDeOcorrenciasDaGuarda(int pId) {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT MAX(ocorrencias) AS OCORRENCIAS FROM (");
    sql.Add("  SELECT COUNT(*) AS ocorrencias FROM guardaretorno WHERE guaret_gua_id = :guaret_gua_id");
    sql.Add("   GROUP BY guaret_cstat) contagem");
    sql.SetParam("guaret_gua_id", pId);
    q->Open();
    return q->FieldByName("OCORRENCIAS").AsInteger();
}
