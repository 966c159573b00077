/*
 * Runs the vault's data access object against a PostgreSQL database and checks both its answers
 * and the rows it leaves. Records built by Nota go through GravaGuarda, while Linha inserts rows
 * directly, in the states the queue queries have to tell apart. A second connection shows what has
 * really been committed, because the write methods commit even when the caller has a transaction
 * open. The last two tests reach the same object through a service, once on a lent connection and
 * once on a connection of the service's own.
 */
#include "fiscal/middleware/tests/LojaTeste.h"

#include "fiscal/middleware/KVUServicoMiddleware.h"
#include "platform/rtl/Exception.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The identifier stays unset, so the first GravaGuarda inserts the note and fills it in. Checkout,
// series and default CNPJ are the same in each note, which leaves the number to tell documents
// apart.
std::unique_ptr<TGuarda> Nota(int numnot, const std::string& cnpj = "11222333000181") {
    auto g = std::make_unique<TGuarda>();
    g->CNPJ = cnpj;
    g->SetCodfil("001");
    g->SetNumecf("5");
    g->SetCodser("1");
    g->Numnot = numnot;
    g->ModeloFiscal = TEnumModeloDocumento::mdNFCe;
    g->Operacao = TEnumOperacaoGuarda::ogVenda;
    g->XMLSefaz = "<NFe>" + std::to_string(numnot) + "</NFe>";
    return g;
}

class GuardaDAO : public LojaMigrada {
protected:
    // The base goes first because the DAO is built on what Transacao() returns.
    void SetUp() override {
        LojaMigrada::SetUp();
        dao = TFabricaMiddlewareDAO::GetGuardaDAO(Transacao());
    }
    // The identifiers of a list, in its sequence.
    static std::vector<int> Ids(const TListaGuarda& l) {
        std::vector<int> ids;
        for (const auto& g : l)
            ids.push_back(g->Id);
        return ids;
    }
    // A row written directly: a plain NFC-e of branch 001 in situation "N", with the columns given (lists
    // separated by ", ") in place of the defaults.
    void Linha(int id, const std::string& colunas, const std::string& valores) {
        // The identifier also serves as note number, so rows with different identifiers are
        // different documents unless gua_numnot is given.
        const std::string n = std::to_string(id);
        std::vector<std::pair<std::string, std::string>> linha = {
            {"gua_id", n},     {"gua_codfil", "'001'"}, {"gua_numecf", "'1'"}, {"gua_codser", "'1'"},
            {"gua_numnot", n}, {"gua_situacao", "'N'"}, {"gua_modfis", "'65'"}};
        // Both lists are cut at a comma followed by a blank, so a single value must not contain
        // that pair itself.
        auto c = SeparaTexto(colunas, ", ");
        auto v = SeparaTexto(valores, ", ");
        // A failed ASSERT only leaves this helper; the calling test goes on without the row.
        ASSERT_EQ(c->Count(), v->Count()) << colunas;
        for (int i = 0; i < c->Count(); ++i) {
            // A column that has a default gets its value replaced, since naming it twice would
            // make the INSERT invalid; others are appended. Given gua_situacao, gua_modfis and
            // gua_datinc, two of the seven defaults change and one column is added, eight in all.
            auto it = std::find_if(linha.begin(), linha.end(), [&](const auto& p) { return p.first == (*c)[i]; });
            if (it != linha.end())
                it->second = (*v)[i];
            else
                linha.emplace_back((*c)[i], (*v)[i]);
        }
        std::string nomes, dados;
        for (const auto& [k, x] : linha) {
            nomes += (nomes.empty() ? "" : ", ") + k;
            dados += (dados.empty() ? "" : ", ") + x;
        }
        // Values enter the statement as they are written, so text needs its own quotes, and an
        // expression such as localtimestamp - interval '3 days' works as a value.
        Exec("INSERT INTO guarda (" + nomes + ") VALUES (" + dados + ")");
    }

    std::unique_ptr<TGuardaDAO> dao;
};

TEST_F(GuardaDAO, ChecksOfTheRecordRaiseAndWriteNothing) {
    struct {
        std::function<void(TGuarda&)> estraga;
        const char* mensagem;
    } casos[] = {
        {[](TGuarda& g) { g.SetCodfil(" "); }, "Atributo gua.Codfil não definido em GravaGuarda."},
        {[](TGuarda& g) { g.SetNumecf(""); }, "Atributo gua.Numecf não definido em GravaGuarda."},
        {[](TGuarda& g) { g.Numnot = 0; }, "Atributo gua.Numnot não definido em GravaGuarda."},
    };
    // Each case spoils one field of an otherwise complete note, so the message can only come from
    // that field. A branch code of one blank counts as missing because the setter trims it.
    for (const auto& c : casos) {
        auto g = Nota(10);
        c.estraga(*g);
        try {
            dao->GravaGuarda(g.get());
            // This records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.mensagem;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.mensagem);
        }
    }
    try {
        dao->GravaGuarda(nullptr);
        ADD_FAILURE() << "stored no record";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Objeto gua não definido em GravaGuarda.");
    }
    EXPECT_EQ(Inteiro("SELECT count(*) FROM guarda"), 0);
    // PostgreSQL does not give a sequence number back on rollback, so this looks at the draws
    // themselves and not only at the rows that survived.
    EXPECT_EQ(Inteiro("SELECT last_value FROM sq_gua_id"), 1); // no identifier drawn either
}

TEST_F(GuardaDAO, NewRecordIsInsertedWithItsNewIdAndStoredAgainByIt) {
    auto g = Nota(10);
    g->SAT()->NumeroSerie = 900001;
    g->SAT()->SetNumeroSessao(123);
    g->SAT()->ReciboVenda = "recibo";
    g->MensagemJson()->MensagemDeRetornoSAT = "Emitido com sucesso";
    g->XMLCancelamento = "<canc/>";
    g->NFSe()->CodigoCancelamento = "C1";
    g->SetImpressora("PDF");
    g->DataEnvio = EncodeDateTime(2026, 2, 3, 4, 5, 6, 0);
    TRetorno r = dao->GravaGuarda(g.get());
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    // GravaGuarda puts the new row's identifier into the record; the later store of the same
    // object finds its row by it.
    EXPECT_GT(g->Id, 0);
    // The five letters are the flags exported, own, printed, automatic print and exported to the
    // fiscal table. An unset date and a CF-e number of 0 are stored as null, and so is the printer
    // "PDF", since an NFC-e hides it. The coalesce calls are needed because || with a null would
    // make the whole text null, and string_agg would show a second row if there were one.
    EXPECT_EQ(Texto("SELECT string_agg(gua_id || ',' || gua_situacao || ',' || gua_operacao || ',' || gua_lock || ','"
                    " || gua_export || gua_propria || gua_imprimiu || gua_impressaoautomatica || gua_exptabfis || ','"
                    " || coalesce(gua_datcont::text, 'null') || ',' || (gua_satcfe IS NULL) || ',' ||"
                    " coalesce(gua_impressora, 'null') || ',' || gua_xml_canc, ';') FROM guarda"),
              std::to_string(g->Id) + ",N,V,0,FTFTF,null,true,null,<canc/>");
    // The write committed and, the caller having no transaction, left none open.
    EXPECT_FALSE(con->InTransaction());
    // A separate connection sees committed rows only, so a count of 1 here proves the commit.
    auto outra = Conecta();
    TDbQuery fora(outra->Conn());
    fora.SQL().Add("SELECT count(*) FROM guarda");
    fora.Open();
    EXPECT_EQ(fora.Fields(0).AsInteger(), 1);

    // Inside the caller's transaction the write commits at once and the caller's transaction goes on.
    con->StartTransaction();
    g->Mensagem = "Autorizado";
    g->Situacao = TEnumSituacaoGuarda::sgEnviado;
    // The record now has an identifier, so this is an update: the count below stays at 1 and the
    // row's lock goes from 0 to 1.
    ASSERT_EQ(dao->GravaGuarda(g.get()).Tipo, tfOk);
    EXPECT_TRUE(con->InTransaction());
    EXPECT_EQ(korvel::test::Scalar(*outra->Conn(), "SELECT min(gua_msg) FROM guarda", ""), "Autorizado");
    con->Commit();
    EXPECT_EQ(Texto("SELECT count(*) || ',' || min(gua_msg) || ',' || min(gua_situacao) || ',' || min(gua_lock) ||"
                    " ',' || bool_and(gua_atu_em >= gua_datinc) FROM guarda"),
              "1,Autorizado,1,1,true");

    auto lido = dao->LoadGuarda(g->Id);
    ASSERT_TRUE(lido);
    // Loading also fills Chave, with the identifier as text.
    EXPECT_EQ(lido->Chave, std::to_string(g->Id));
    EXPECT_EQ(lido->Codfil(), "001");
    EXPECT_EQ(lido->Numnot, 10);
    EXPECT_EQ(lido->Situacao, TEnumSituacaoGuarda::sgEnviado);
    EXPECT_EQ(lido->ModeloFiscal, TEnumModeloDocumento::mdNFCe);
    EXPECT_EQ(lido->Operacao, TEnumOperacaoGuarda::ogVenda);
    EXPECT_EQ(lido->SAT()->NumeroSerie, 900001);
    EXPECT_EQ(lido->SAT()->NumeroSessao(), 123);
    // The null stored for a number of 0 reads back as 0, and the null contingency date below
    // likewise, so the round trip loses nothing.
    EXPECT_EQ(lido->SAT()->NumeroCFe, 0);
    EXPECT_EQ(lido->SAT()->ReciboVenda, "recibo");
    EXPECT_EQ(lido->MensagemJson()->MensagemDeRetornoSAT, "Emitido com sucesso");
    EXPECT_EQ(lido->NFSe()->CodigoCancelamento, "C1");
    EXPECT_EQ(lido->DataEnvio.Val, g->DataEnvio.Val);
    EXPECT_EQ(lido->DataContingencia.Val, 0);
    EXPECT_GT(lido->DataInclusao.Val, 0);
    EXPECT_EQ(lido->Lock, 1);
    EXPECT_TRUE(lido->Propria);
    EXPECT_FALSE(lido->Exportado);
    EXPECT_EQ(lido->Mensageria, TEnumMensageriaDfe::TEnumMensageriaDfe_KorvelMiddleware);

    // The same row is found by branch, checkout, series and number. When there is none, LoadGuarda
    // gives null, SituacaoGuarda sgNulo and XMLSefazGuarda an empty text; none of them raises.
    EXPECT_EQ(dao->LoadGuarda("001", "5", "1", 10)->Id, g->Id);
    EXPECT_EQ(dao->LoadGuarda("001", "5", "1", 11), nullptr);
    EXPECT_EQ(dao->LoadGuarda(g->Id + 1), nullptr);
    EXPECT_EQ(dao->SituacaoGuarda("001", "5", "1", 10), TEnumSituacaoGuarda::sgEnviado);
    EXPECT_EQ(dao->SituacaoGuarda("001", "5", "1", 11), TEnumSituacaoGuarda::sgNulo);
    EXPECT_EQ(dao->XMLSefazGuarda("001", "5", "1", 10), "<NFe>10</NFe>");
    EXPECT_EQ(dao->XMLSefazGuarda("001", "5", "1", 11), "");

    // The store refuses to turn an authorised row into anything but cancelled.
    g->Situacao = TEnumSituacaoGuarda::sgEnviadoContingencia;
    // An error of the database does not leave GravaGuarda as an exception: it comes back as tfErro
    // with a fixed prefix and the same text goes to the application log. Missing fields, by
    // contrast, do raise.
    r = dao->GravaGuarda(g.get());
    EXPECT_EQ(r.Tipo, tfErro);
    // rfind with position 0 matches only at the start of the text, so this checks the prefix; the
    // rest is the database's own wording.
    EXPECT_EQ(r.Mensagem.rfind("Erro ao atualizar na tabela de guarda: ", 0), 0u) << r.Mensagem;
    EXPECT_NE(r.Mensagem.find("RV-00001"), std::string::npos) << r.Mensagem;
    EXPECT_NE(LogAplicacao().find(r.Mensagem), std::string::npos);
    EXPECT_EQ(Texto("SELECT gua_situacao FROM guarda"), "1");
}

TEST_F(GuardaDAO, ReplicasNeverOverwriteRowsOfThisStoreAndKeepTheirInclusionMoment) {
    auto propria = Nota(10);
    propria->Mensagem = "local";
    ASSERT_EQ(dao->GravaGuarda(propria.get()).Tipo, tfOk);

    // Received from another store: same document, other branch code, same CNPJ.
    auto replica = Nota(10);
    replica->SetCodfil("009");
    replica->Mensagem = "de fora";
    replica->Propria = false;
    replica->Replicacao = true;
    replica->DataInclusao = EncodeDateTime(2025, 12, 1, 8, 0, 0, 0);
    TRetorno r =
        dao->GravaGuarda(replica->Codfil(), replica->Numecf(), replica->Codser(), replica->Numnot, replica.get());
    // Skipping the replica counts as success, so the result does not tell the caller that nothing
    // was stored. The row was recognised despite the other branch code, and its lock of 0 shows
    // that no update touched it.
    EXPECT_EQ(r.Tipo, tfOk) << r.Mensagem;
    EXPECT_EQ(Texto("SELECT string_agg(gua_codfil || ',' || gua_msg || ',' || gua_propria || ',' || gua_lock, ';')"
                    " FROM guarda"),
              "001,local,T,0");

    auto nova = Nota(11);
    nova->SetCodfil("009");
    nova->Propria = false;
    nova->Replicacao = true;
    nova->DataInclusao = EncodeDateTime(2025, 12, 1, 8, 0, 0, 0);
    ASSERT_EQ(dao->GravaGuarda("009", "5", "1", 11, nova.get()).Tipo, tfOk);
    // For a replica the inclusion moment is the one sent along, not the time of arrival.
    EXPECT_EQ(Texto("SELECT gua_datinc::text || ',' || gua_propria FROM guarda WHERE gua_numnot = 11"),
              "2025-12-01 08:00:00,F");
    // A second arrival of the same replica updates its row.
    nova->Id = 0;
    nova->Mensagem = "de novo";
    ASSERT_EQ(dao->GravaGuarda("009", "5", "1", 11, nova.get()).Tipo, tfOk);
    EXPECT_EQ(Texto("SELECT count(*) || ',' || min(gua_msg) FROM guarda WHERE gua_numnot = 11"), "1,de novo");
}

TEST_F(GuardaDAO, ReplicatedDependentFindsOrStoresItsVaultRow) {
    auto local = Nota(20);
    ASSERT_EQ(dao->GravaGuarda(local.get()).Tipo, tfOk);

    // Both stores number their vault rows independently, so 9999 means nothing here. The row is
    // looked up by its document and the record receives the local identifier, which dependents can
    // then refer to.
    auto copia = Nota(20);
    copia->Id = 9999; // the identifier at the sending store
    EXPECT_EQ(dao->ResolveGuardaReplicada(copia.get()).Tipo, tfOk);
    EXPECT_EQ(copia->Id, local->Id);

    // An absent note is inserted under a newly drawn identifier in place of 8888. The record says
    // exported and, by default, own, yet the row gets "FF": the method sets both flags to false
    // whatever the record holds.
    auto ausente = Nota(21);
    ausente->Id = 8888;
    ausente->Exportado = true;
    ausente->DataInclusao = EncodeDateTime(2026, 1, 5, 9, 0, 0, 0);
    const TRetorno r = dao->ResolveGuardaReplicada(ausente.get());
    EXPECT_EQ(r.Tipo, tfOk) << r.Mensagem;
    EXPECT_GT(ausente->Id, local->Id);
    EXPECT_NE(ausente->Id, 8888);
    EXPECT_EQ(Texto("SELECT gua_propria || gua_export FROM guarda WHERE gua_id = " + std::to_string(ausente->Id)),
              "FF");

    // An identifier of 0 means that the dependent had no vault row at the sender, so nothing is
    // stored and the answer is still tfOk. A null record is treated alike, and the count stays at
    // 2.
    auto semLinha = Nota(22);
    EXPECT_EQ(dao->ResolveGuardaReplicada(semLinha.get()).Tipo, tfOk);
    EXPECT_EQ(dao->ResolveGuardaReplicada(nullptr).Tipo, tfOk);
    EXPECT_EQ(Inteiro("SELECT count(*) FROM guarda"), 2);
}

TEST_F(GuardaDAO, AFailedWriteKeepsTheCallersWorkAndReportsTheError) {
    auto primeira = Nota(30);
    ASSERT_EQ(dao->GravaGuarda(primeira.get()).Tipo, tfOk);

    // The caller's own work on the same connection, then a duplicate document (same CNPJ, checkout, series
    // and number under another branch code), which the unique index refuses.
    Exec("INSERT INTO numerolote (numlot_modfis, numlot_codfil, numlot_codser, numlot_ultcod) VALUES ('65', '001', "
         "'1', 7)");
    auto duplicada = Nota(30);
    duplicada->SetCodfil("002");
    TRetorno r = dao->GravaGuarda(duplicada.get());
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_EQ(r.Mensagem.rfind("Erro ao incluir na tabela de guarda: ", 0), 0u) << r.Mensagem;
    EXPECT_NE(r.Mensagem.find("iuq_gua_nota_nf"), std::string::npos) << r.Mensagem;
    // The identifier has to be cleared, or a later store of this object would be taken for an
    // update of a row that does not exist.
    EXPECT_EQ(duplicada->Id, 0); // no row holds the identifier it had drawn

    auto outra = Conecta();
    TDbQuery fora(outra->Conn());
    fora.SQL().Add("SELECT (SELECT count(*) FROM numerolote) || ',' || (SELECT count(*) FROM guarda)");
    fora.Open();
    // PostgreSQL drops the work of a transaction in which a statement fails unless a commit or
    // savepoint came before. The other connection sees the caller's numerolote row, so it is
    // already committed, beside the one note stored at the start.
    EXPECT_EQ(fora.Fields(0).AsString(), "1,1");

    // The same failure without a transaction of the caller's leaves none open; the connection goes on working.
    r = dao->GravaGuarda(duplicada.get());
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_EQ(r.Mensagem.rfind("Erro ao incluir na tabela de guarda: ", 0), 0u) << r.Mensagem;
    EXPECT_FALSE(con->InTransaction());
    auto seguinte = Nota(31);
    EXPECT_EQ(dao->GravaGuarda(seguinte.get()).Tipo, tfOk);
    EXPECT_EQ(Inteiro("SELECT count(*) FROM guarda"), 2);
}

TEST_F(GuardaDAO, AnswersOfTheAuthorityAndTheirMostFrequentCode) {
    auto g = Nota(40);
    ASSERT_EQ(dao->GravaGuarda(g.get()).Tipo, tfOk);
    // The result is how often the most frequent code occurred, not the code itself: 0 before any
    // answer, and 2 after 100, 204, 100.
    EXPECT_EQ(dao->GetMaiorNumeroDeOcorrenciasDaGuarda(g->Id), 0);
    for (int cstat : {100, 204, 100})
        ASSERT_EQ(dao->GravaGuardaRetorno(g.get(), cstat, "Rejeicao", TDateTime()).Tipo, tfOk);
    EXPECT_EQ(dao->GetMaiorNumeroDeOcorrenciasDaGuarda(g->Id), 2);
    // A zero TDateTime is replaced by the current time. Stored as it stands it would be a day in
    // 1899 and fall outside the last hour.
    EXPECT_EQ(Inteiro("SELECT count(*) FROM guardaretorno WHERE guaret_datret > localtimestamp - interval '1 hour'"),
              3);
    const TDateTime quando = EncodeDateTime(2026, 1, 2, 3, 4, 5, 0);
    ASSERT_EQ(dao->GravaGuardaRetorno(g.get(), 539, "Duplicidade", quando).Tipo, tfOk);
    EXPECT_EQ(Texto("SELECT guaret_datret::text FROM guardaretorno WHERE guaret_cstat = 539"), "2026-01-02 03:04:05");

    Exec("INSERT INTO numerolote (numlot_modfis, numlot_codfil, numlot_codser) VALUES ('65', '001', '1')");
    // A record without identifier is refused with a message of the method's own, whereas an
    // identifier without a row gets as far as the foreign key. Both come back as tfErro, not as an
    // exception.
    TGuarda semId;
    TRetorno r = dao->GravaGuardaRetorno(&semId, 100, "x", TDateTime());
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_EQ(r.Mensagem, "Erro ao incluir na tabela de guardaretorno: Chave da guarda não informada "
                          "[TGuardaDAO.GravaGuardaRetornoInterno]");
    TGuarda inexistente;
    inexistente.Id = g->Id + 100;
    r = dao->GravaGuardaRetorno(&inexistente, 100, "x", TDateTime());
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_NE(r.Mensagem.find("fk_guaret_gua"), std::string::npos) << r.Mensagem;
    // The caller's row survived both failures.
    auto outra = Conecta();
    TDbQuery fora(outra->Conn());
    fora.SQL().Add("SELECT count(*) FROM numerolote");
    fora.Open();
    EXPECT_EQ(fora.Fields(0).AsInteger(), 1);
}

TEST_F(GuardaDAO, ExportFlagsAreWrittenOnlyWhileTheLockIsCurrent) {
    auto g = Nota(50);
    ASSERT_EQ(dao->GravaGuarda(g.get()).Tipo, tfOk);
    ASSERT_EQ(dao->GravaGuarda(g.get()).Tipo, tfOk); // lock 1 now, the record still holds 0

    g->Exportado = true;
    g->ExportadoTabFis = true;
    // The record's lock of 0 no longer matches the row's 1, so nothing is written, yet the answer
    // is tfOk. A caller that must know whether the flag was stored has to read the row again.
    EXPECT_EQ(dao->GravaGuardaExportacao(*g).Tipo, tfOk);
    EXPECT_EQ(dao->GravaGuardaExportacaoTabelaFiscal(*g).Tipo, tfOk);
    EXPECT_EQ(Texto("SELECT gua_export || gua_exptabfis || gua_lock FROM guarda"), "FF1");

    // Loading brings the current lock. A successful flag write raises the lock by one and changes
    // only its own flag, so "TF2" follows here and the record must be loaded once more before the
    // second flag can give "TT3".
    auto atual = dao->LoadGuarda(g->Id);
    atual->Exportado = true;
    EXPECT_EQ(dao->GravaGuardaExportacao(*atual).Tipo, tfOk);
    EXPECT_EQ(Texto("SELECT gua_export || gua_exptabfis || gua_lock FROM guarda"), "TF2");
    atual = dao->LoadGuarda(g->Id);
    atual->ExportadoTabFis = true;
    EXPECT_EQ(dao->GravaGuardaExportacaoTabelaFiscal(*atual).Tipo, tfOk);
    EXPECT_EQ(Texto("SELECT gua_export || gua_exptabfis || gua_lock FROM guarda"), "TT3");

    // With the table renamed the statement itself fails, which, unlike an outdated lock, is
    // reported as tfErro. This message has no blank between the prefix and PostgreSQL's text,
    // unlike the one of GravaGuarda.
    Exec("ALTER TABLE guarda RENAME TO guarda_x");
    TRetorno r = dao->GravaGuardaExportacao(*atual);
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_EQ(r.Mensagem.rfind("Erro ao atualizar na tabela de guarda:relation", 0), 0u) << r.Mensagem;
}

TEST_F(GuardaDAO, VoidingCandidatesFromTheFifthDayOfTheMonth) {
    auto util = TFabricaMiddlewareDAO::GetUtilDAO(Transacao());
    const TDateTime agora = util->GetAgora();
    const TDateTime mesPassado = IncMonth(StartOfTheMonth(DateOf(agora)), -1);
    int y, m, d;
    // Whole days since the first of last month, plus two, reach back before that month. On 15
    // March at noon of a common year 42.5 days have passed since 1 February; 42 + 2 = 44 days back
    // is 30 January.
    DecodeDate(mesPassado, y, m, d);
    // With the store's clock on the 5th of last month, candidates were stored before that month began.
    const std::string antes =
        "localtimestamp - interval '" + std::to_string(static_cast<int>(agora.Val - mesPassado.Val) + 2) + " days'";
    Linha(1, "gua_datinc", antes);                         // yes
    Linha(2, "gua_datinc, gua_situacao", antes + ", 'E'"); // yes
    Linha(3, "gua_datinc, gua_modfis", antes + ", '55'");  // yes, for the middleware only
    Linha(4, "gua_datinc, gua_situacao", antes + ", '1'"); // authorised
    Linha(5, "gua_datinc, gua_propria", antes + ", 'F'");  // a replica
    Exec("UPDATE guarda SET gua_codfil = '002' WHERE gua_id = 5");
    Linha(6, "gua_datinc, gua_propria", antes + ", 'F'");          // a replica
    Linha(7, "gua_datinc", "localtimestamp - interval '10 days'"); // stored in a later month
    Linha(8, "gua_datinc", "localtimestamp - interval '3 days'");  // too recent
    Linha(9, "gua_datinc, gua_modfis", antes + ", '59'");          // CF-e SAT
    Exec("UPDATE guarda SET gua_codfil = '003' WHERE gua_id = 6");

    // SetRelogio replaces the clock the DAO takes its date from, so the test does not depend on
    // the day it runs. The lists are compared unsorted, so the sequence of the query counts too.
    auto ids = [&](int ano, int mes, int dia, TEnumMensageriaDfe msg) {
        dao->SetRelogio([=] { return EncodeDateTime(ano, mes, dia, 12, 0, 0, 0); });
        return Ids(*dao->GetGuardasInutilizacao("001", msg));
    };
    const auto middleware = TEnumMensageriaDfe::TEnumMensageriaDfe_KorvelMiddleware;
    EXPECT_EQ(ids(y, m, 5, middleware), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ids(y, m, 5, TEnumMensageriaDfe::TEnumMensageriaDfe_DidizAzu), (std::vector<int>{1, 2}));
    // From next month's 5th the later rows count too, as long as they are more than 8 days old.
    const TDateTime proximo = IncMonth(StartOfTheMonth(DateOf(agora)), 1);
    DecodeDate(proximo, y, m, d);
    // The clock set here decides which month has closed, but the age of a row is measured in the
    // database's own time: row 8, three days old there, stays out although the clock already shows
    // next month.
    EXPECT_EQ(ids(y, m, 5, middleware), (std::vector<int>{1, 2, 3, 7}));

    // Before the 5th nothing is asked of the store at all.
    Exec("ALTER TABLE guarda RENAME TO guarda_x");
    EXPECT_TRUE(ids(y, m, 4, middleware).empty());
    EXPECT_TRUE(ids(y, m, 1, middleware).empty());
    EXPECT_THROW(ids(y, m, 5, middleware), EDbError);
}

TEST_F(GuardaDAO, QueuesSelectSortAndWalkAsTheServicesExpect) {
    const std::string cnpj = "'11222333000181'";
    // Pending transmission: "I" of this store, NFC-e only when issued in contingency.
    Linha(1, "gua_situacao, gua_datinc, gua_datcont", "'I', '2026-01-03', '2026-01-03'");
    Linha(2, "gua_situacao, gua_modfis, gua_datinc", "'I', '55', '2026-01-01'");
    Linha(3, "gua_situacao, gua_datinc", "'I', '2026-01-02'"); // NFC-e, no contingency
    Linha(4, "gua_situacao, gua_modfis, gua_propria", "'I', '55', 'F'");
    // The sequence follows gua_datinc: row 2 of 1 January comes before row 1 of 3 January despite
    // its higher identifier. Row 4 is a replica and stays out.
    EXPECT_EQ(Ids(*dao->GetGuardasPendentes()), (std::vector<int>{2, 1}));

    // Replication: not exported and with a CNPJ, oldest first.
    Exec("UPDATE guarda SET gua_export = 'T'");
    Linha(10, "gua_cnpj, gua_datinc", cnpj + ", '2026-02-02'");
    Linha(11, "gua_cnpj, gua_datinc", "'99888777000166', '2026-02-01'");
    Linha(12, "gua_datinc", "'2026-01-01'");
    Linha(13, "gua_cnpj, gua_export", cnpj + ", 'T'");
    // Row 12 would be the oldest but has no CNPJ, and row 13 is already exported.
    EXPECT_EQ(Ids(*dao->GetGuardasReplicacao()), (std::vector<int>{11, 10}));

    // Fiscal integration: NF-e of the middleware, authorised, cancelled or denied.
    Linha(20, "gua_modfis, gua_situacao", "'55', '1'");
    Linha(21, "gua_modfis, gua_situacao", "'55', 'C'");
    Linha(22, "gua_modfis, gua_situacao", "'55', 'D'");
    Linha(23, "gua_modfis, gua_situacao, gua_exptabfis", "'55', '1', 'T'");
    Linha(24, "gua_modfis, gua_situacao, gua_mensageria", "'55', '1', 1");
    Linha(25, "gua_situacao", "'1'");
    auto integracao = Ids(*dao->GetGuardasIntegracaoFiscal());
    // Sorted first because the sequence of this queue is not part of what is checked.
    std::sort(integracao.begin(), integracao.end());
    EXPECT_EQ(integracao, (std::vector<int>{20, 21, 22}));

    // Automatic print of one CNPJ and model; the highest pending identifier ignores gua_propria.
    Exec("UPDATE guarda SET gua_imprimiu = 'T'");
    Linha(30, "gua_cnpj, gua_situacao", cnpj + ", '1'");
    Linha(31, "gua_cnpj, gua_situacao", cnpj + ", '2'");
    Linha(32, "gua_cnpj, gua_situacao, gua_propria", cnpj + ", '1', 'F'");
    Linha(33, "gua_cnpj, gua_situacao, gua_impressaoautomatica", cnpj + ", '1', 'F'");
    Linha(34, "gua_cnpj, gua_situacao, gua_modfis", cnpj + ", '1', '55'");
    Linha(35, "gua_cnpj, gua_situacao", cnpj + ", 'E'");
    Linha(36, "gua_situacao", "'1'");
    auto impressao = Ids(*dao->GetGuardasImpressaoPendente("11222333000181", TEnumModeloDocumento::mdNFCe));
    std::sort(impressao.begin(), impressao.end());
    // Situations "1" and "2" are printed. The others each differ in one point: 32 is a replica, 33
    // has automatic print off, 34 is an NF-e, 35 has situation "E" and 36 lacks the CNPJ.
    EXPECT_EQ(impressao, (std::vector<int>{30, 31}));
    // Row 32 is the replica missing from the list above, so this maximum can be higher than any
    // identifier the list returns. No match at all gives 0.
    EXPECT_EQ(dao->GetMaxIdImpressoesPendentes("11222333000181", TEnumModeloDocumento::mdNFCe), 32);
    EXPECT_EQ(dao->GetMaxIdImpressoesPendentes("11222333000181", TEnumModeloDocumento::mdNFe), 34);
    EXPECT_EQ(dao->GetMaxIdImpressoesPendentes("11222333000181", TEnumModeloDocumento::mdCFeSAT), 0);

    // NFS-e queues hand out one identifier at a time, upwards, then 0.
    Linha(40, "gua_cnpj, gua_modfis", cnpj + ", 'SE'");
    Linha(42, "gua_cnpj, gua_modfis", cnpj + ", 'SE'");
    Linha(43, "gua_cnpj, gua_modfis, gua_situacao", cnpj + ", 'SE', '9'");
    Linha(44, "gua_cnpj, gua_modfis, gua_mensageria", cnpj + ", 'SE', 1");
    Linha(45, "gua_modfis", "'SE'");
    std::vector<int> passeio;
    // Each call returns the lowest matching identifier above the one passed in, so the walk must
    // hand back the last result: 0 gives 40, 40 gives 42, and 42 gives 0, which ends it. Row 43,
    // in situation "9", belongs to the other queue.
    for (int id = dao->GetProximoIdGuardaParaTransmissaoDeNFSe("11222333000181", 0); id != 0;
         id = dao->GetProximoIdGuardaParaTransmissaoDeNFSe("11222333000181", id))
        passeio.push_back(id);
    EXPECT_EQ(passeio, (std::vector<int>{40, 42}));
    EXPECT_EQ(dao->GetProximoIdGuardaParaConsultarRetornoDeNFSe("11222333000181", 0), 43);
    EXPECT_EQ(dao->GetProximoIdGuardaParaConsultarRetornoDeNFSe("11222333000181", 43), 0);
}

// Opens the transaction helpers of the base to the test.
class Servico : public TServicoMiddleware {
public:
    using TServicoMiddleware::Commit;
    using TServicoMiddleware::Rollback;
    using TServicoMiddleware::StartTransaction;
    using TServicoMiddleware::TServicoMiddleware;
};

TEST_F(GuardaDAO, ServiceOnALentConnectionLeavesItsTransactionAlone) {
    TIniGuardaLocal ini;
    try {
        // The connection data is required even when a connection is lent, although the service
        // would not need to open one.
        Servico s(con.get(), nullptr);
        FAIL() << "built a service without the vault's connection data";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Dados de conexão com Banco de Dados da Guarda não inicializado. [TServicoMiddleware]");
    }

    con->StartTransaction();
    Exec("INSERT INTO numerolote (numlot_modfis, numlot_codfil, numlot_codser) VALUES ('65', '001', '1')");
    {
        Servico s(con.get(), &ini);
        EXPECT_FALSE(s.ConexaoInterna());
        EXPECT_EQ(s.DB(), con.get());
        ASSERT_TRUE(s.GuardaDAO());
        // On a lent connection these three calls leave the transaction to its owner. Had Commit or
        // Rollback reached the connection, the transaction opened above would be closed by now.
        s.StartTransaction();
        s.Commit();
        s.Rollback();
        EXPECT_TRUE(con->InTransaction());
    }
    // The service has been destroyed at this point, and the connection it was lent is still open.
    EXPECT_TRUE(con->Conn()->Connected());
    // The insert disappears with the caller's rollback, which proves that the service's Commit did
    // not make it permanent.
    con->Rollback();
    EXPECT_EQ(Inteiro("SELECT count(*) FROM numerolote"), 0);
}

TEST_F(GuardaDAO, ServiceWithoutAConnectionOpensAndClosesItsOwn) {
    TIniGuardaLocal ini;
    // Host and port travel together in the one host field, joined by a colon.
    ini.host = db.Host() + ":" + db.Port();
    ini.database = db.Name();
    ini.usuario = db.User();
    // Counts the other client sessions on this database. The query runs on the test's own
    // connection and leaves that out by its process number, so the 1 expected below is the
    // service's session.
    const std::string sessoes =
        "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()"
        " AND backend_type = 'client backend'";
    {
        Servico s(nullptr, &ini);
        EXPECT_TRUE(s.ConexaoInterna());
        ASSERT_TRUE(s.DB());
        EXPECT_NE(s.DB(), con.get());
        EXPECT_EQ(Inteiro(sessoes), 1);

        s.StartTransaction();
        auto g = Nota(60);
        EXPECT_EQ(s.GuardaDAO()->GravaGuarda(g.get()).Tipo, tfOk);
        s.Rollback(); // the write committed on its own; only what followed it is undone
        EXPECT_EQ(Inteiro("SELECT count(*) FROM guarda"), 1);
    }
    // The server ends the closed session's process a moment after the client has gone.
    int abertas = Inteiro(sessoes);
    // Waits in steps of 50 ms, at most 100 times, so about five seconds; a session still open
    // after that makes the check below fail.
    for (int i = 0; i < 100 && abertas > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        abertas = Inteiro(sessoes);
    }
    EXPECT_EQ(abertas, 0);
}

} // namespace
