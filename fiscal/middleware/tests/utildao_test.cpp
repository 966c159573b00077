/*
 * Runs the middleware's DAOs against a real database and checks both what they return and what
 * they leave in the tables. Each test sets up rows or sequences with plain SQL, calls DAOs
 * obtained from TFabricaMiddlewareDAO on the fixture's transaction object, and reads the result
 * back. Where a lock or the transaction's clock matters, the test opens and commits the
 * transaction itself, and the order of those steps is part of what is tested.
 */
#include "fiscal/middleware/tests/LojaTeste.h"

#include "platform/rtl/Exception.h"

#include <chrono>
#include <future>
#include <thread>

namespace {

std::unique_ptr<TCfgSAT> Sat(int serie) {
    auto s = std::make_unique<TCfgSAT>();
    s->NumeroSerie = serie;
    return s;
}

// The lists own their elements through unique_ptr, which cannot be moved out of an
// initializer_list, so the elements are built here from plain serial numbers.
TListaCfgSAT Configurados(std::initializer_list<int> series) {
    TListaCfgSAT l;
    for (int s : series)
        l.push_back(Sat(s));
    return l;
}

TListaSAT Permitidos(std::initializer_list<int> series) {
    TListaSAT l;
    for (int s : series)
        l.push_back(std::make_unique<TSAT>(s));
    return l;
}

class UtilDAO : public LojaMigrada {
protected:
    std::unique_ptr<TUtilDAO> Util() { return TFabricaMiddlewareDAO::GetUtilDAO(Transacao()); }
};

// The choice is the next usable serial after the stored one, going back to the first when none
// follows. An empty list of allowed ones means no restriction.
TEST_F(UtilDAO, SatsTakeTurnsAmongTheAllowedOnesAndWrapRound) {
    struct Caso {
        const char* ultimo; // stored gir_numerosat
        std::initializer_list<int> permitidos;
        // Serials expected from two calls in a row, the second starting from what the first
        // stored.
        int primeira, segunda;
    };
    // After 22 comes 33, then the turn wraps to 11. NULL starts at the beginning, and 99 has
    // nothing after it, so it wraps as well. With 33 alone allowed it is chosen twice, and {22,
    // 11} after 33 gives 11, so the order of the allowed list does not matter.
    const Caso casos[] = {
        {"22", {}, 33, 11}, {"NULL", {}, 11, 22}, {"99", {}, 11, 22}, {"11", {33}, 33, 33}, {"33", {22, 11}, 11, 22},
    };
    const TListaCfgSAT configurados = Configurados({11, 22, 33});
    auto util = Util();
    for (const Caso& c : casos) {
        // The value is joined in as SQL text, which lets "NULL" be the keyword and not a string.
        Exec(std::string("UPDATE girosat SET gir_numerosat = ") + c.ultimo);
        const TListaSAT permitidos = Permitidos(c.permitidos);
        TCfgSAT* primeira = util->ProximoSAT(configurados, permitidos);
        EXPECT_EQ(primeira->NumeroSerie, c.primeira) << c.ultimo;
        EXPECT_EQ(Inteiro("SELECT gir_numerosat FROM girosat"), c.primeira);
        EXPECT_EQ(util->ProximoSAT(configurados, permitidos)->NumeroSerie, c.segunda) << c.ultimo;
        // The answer is an element of the caller's list, not a copy.
        EXPECT_TRUE(primeira == configurados[0].get() || primeira == configurados[1].get() ||
                    primeira == configurados[2].get());
    }

    Exec("UPDATE girosat SET gir_numerosat = 22");
    try {
        // 44 is allowed but not configured, so no candidate is left.
        util->ProximoSAT(configurados, Permitidos({44}));
        // FAIL records the failure and returns from the test; it does not throw, so the catch
        // below cannot hide it.
        FAIL() << "chose a SAT that is not allowed";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Não foi encontrado nenhum SAT que possa ser utilizado para essa operação.");
    }
    // A failed choice leaves the stored turn as it was.
    EXPECT_EQ(Inteiro("SELECT gir_numerosat FROM girosat"), 22);
    EXPECT_THROW(util->ProximoSAT(TListaCfgSAT(), TListaSAT()), Exception);

    // Without a row the last one counts as 0.
    Exec("DELETE FROM girosat");
    EXPECT_EQ(util->ProximoSAT(configurados, TListaSAT())->NumeroSerie, 11);
}

// The row of girosat serialises the choice: the second transaction must see the first one's result
// and move on from it, 11 to 22 and then 22 to 33.
TEST_F(UtilDAO, TwoCheckoutsChoosingAtOnceGetDifferentSats) {
    Exec("UPDATE girosat SET gir_numerosat = 11");
    const TListaCfgSAT configurados = Configurados({11, 22, 33});
    // A second connection is needed because two transactions have to be open at the same time.
    auto outra = Conecta();

    con->StartTransaction();
    auto util = Util();
    const int primeira = util->ProximoSAT(configurados, TListaSAT())->NumeroSerie;

    // The async policy forces a thread of its own. A deferred task would not start until get(),
    // and wait_for would report deferred instead of timeout.
    auto segunda = std::async(std::launch::async, [&] {
        outra->StartTransaction();
        auto u = TFabricaMiddlewareDAO::GetUtilDAO(outra->TransacaoBancoDAO());
        const int serie = u->ProximoSAT(configurados, TListaSAT())->NumeroSerie;
        outra->Commit();
        return serie;
    });
    // The second chooser waits on the locked row while the first transaction is open.
    EXPECT_EQ(segunda.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    // Has to come before get(), which would otherwise wait for a thread that is itself waiting for
    // this commit.
    con->Commit();
    EXPECT_EQ(primeira, 22);
    EXPECT_EQ(segunda.get(), 33);
    EXPECT_EQ(Inteiro("SELECT gir_numerosat FROM girosat"), 33);
}

TEST_F(UtilDAO, SequencesMaximaAndTheTransactionsClock) {
    auto util = Util();
    EXPECT_EQ(util->GetMaxIDGuarda(), 0);
    EXPECT_EQ(util->GetMaxIDInutilizacao(), 0);
    EXPECT_EQ(util->GetMaxIDEventoNfe(), 0);
    EXPECT_EQ(util->GetMaiorVersaoConsultaRetaguarda(), 0);
    // The starting number is not assumed; what counts is that the next call gives one more and
    // that reading the current value does not advance it.
    const int g = util->GetProximaGuarda();
    EXPECT_EQ(util->GetProximaGuarda(), g + 1);
    EXPECT_EQ(util->GetAtualSequenceGuarda(), g + 1);
    EXPECT_EQ(util->GetProximoLote(), 1);
    // Pointers to members let one loop cover these sequences, which share the signature int().
    for (int (TUtilDAO::*proximo)() :
         {&TUtilDAO::GetProximaSessao, &TUtilDAO::GetProximoEmail, &TUtilDAO::GetProximoEmailAnexo,
          &TUtilDAO::GetProximoEventoNfe, &TUtilDAO::GetProximoFiscoEstoque, &TUtilDAO::GetProximoFiscoReducaoZ,
          &TUtilDAO::GetProximoInutilizacao})
        EXPECT_GT((util.get()->*proximo)(), 0);

    // Inside a transaction GetAgora stays at one instant, which the 20 ms pause would expose if it
    // moved. After the commit it must be later.
    con->StartTransaction();
    const TDateTime inicio = util->GetAgora();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(util->GetAgora().Val, inicio.Val);
    con->Commit();
    EXPECT_GT(util->GetAgora().Val, inicio.Val);

    // The UTC clock does not follow the session's zone.
    con->StartTransaction();
    // SET LOCAL lasts until the transaction ends, so the zone is gone after the commit. Manaus is
    // four hours behind UTC, hence 240 minutes.
    Exec("SET LOCAL TIME ZONE 'America/Manaus'");
    EXPECT_EQ(MinutesBetween(util->GetAgoraUTC(), util->GetAgora()), 4 * 60);
    // Settles which of the two clocks is ahead.
    EXPECT_GT(util->GetAgoraUTC().Val, util->GetAgora().Val);
    con->Commit();
}

TEST_F(UtilDAO, SequenceCheckNamesTheFirstTableThatIsBehind) {
    auto mw = TFabricaMiddlewareDAO::GetMiddlewareDAO(Transacao());
    EXPECT_NO_THROW(mw->ValidarSequenciadorBase());

    Exec("INSERT INTO guarda (gua_id, gua_codfil, gua_numecf, gua_codser, gua_numnot, gua_situacao, gua_modfis)"
         " VALUES (120, '001', '1', '1', 1, 'N', '65')");
    Exec("INSERT INTO inutilizacao (inu_id, inu_cnpj, inu_serie, inu_numini, inu_numfim, inu_justif)"
         " VALUES (50, '1', 1, 1, 2, 'x')");
    Exec("INSERT INTO evento (eve_id, eve_id_replicacao, eve_gua_id, eve_texto) VALUES (60, 1, 120, 'x')");
    // Puts each sequence below the largest ID of its table: 100 against 120, 10 against 50 and 10
    // against 60.
    Exec("SELECT setval('sq_gua_id', 100), setval('sq_inu_id', 10), setval('sq_eve_id', 10)");
    EXPECT_EQ(mw->GetMaxIDGuarda(), 120);
    EXPECT_EQ(mw->GetAtualSequenceGuarda(), 100);

    const char* mensagens[] = {
        "Sequenciador da tabela \"guarda\" não corresponde ao maior \"ID\" registrado.",
        "Sequenciador da tabela \"inutilizacao\" não corresponde ao maior \"ID\" registrado.",
        "Sequenciador da tabela \"evento\" não corresponde ao maior \"ID\" registrado.",
    };
    // The first and third repairs set the sequence equal to the largest ID, the second one above
    // it (51 against 50), so both equal and ahead must pass.
    const char* acertos[] = {"SELECT setval('sq_gua_id', 120)", "SELECT setval('sq_inu_id', 51)",
                             "SELECT setval('sq_eve_id', 60)"};
    // Each pass expects the complaint about the first table still behind, then repairs that one so
    // the next pass reaches the following table.
    for (int i = 0; i < 3; ++i) {
        try {
            mw->ValidarSequenciadorBase();
            // ADD_FAILURE does not leave the test, so the repair below still runs and the later
            // steps are checked too.
            ADD_FAILURE() << "no mismatch found at step " << i;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), mensagens[i]);
        }
        Exec(acertos[i]);
    }
    EXPECT_NO_THROW(mw->ValidarSequenciadorBase());
}

TEST_F(UtilDAO, ControlsRowAndItsZeroDates) {
    auto dao = TFabricaMiddlewareDAO::GetControlesDAO(Transacao());
    TControles c;
    c.UltimaAtualizacaoStatus = EncodeDateTime(2026, 5, 6, 7, 8, 9, 0);
    c.UltimaAtualizacaoNFSe = TDateTime();
    dao->AtualizaDataStatus(c);
    dao->UpdUltimaAtualizacaoNFSe(c);
    // count of a column skips NULL, so 0 shows that the zero date was stored as NULL; it must come
    // back as 0 below.
    EXPECT_EQ(Texto("SELECT count(ctl_ultdatnfse) FROM controles"), "0");
    auto lido = dao->GetControles(false);
    EXPECT_EQ(lido->UltimaAtualizacaoStatus.Val, c.UltimaAtualizacaoStatus.Val);
    EXPECT_EQ(lido->UltimaAtualizacaoNFSe.Val, 0);

    con->StartTransaction();
    EXPECT_EQ(dao->GetControles(true)->UltimaAtualizacaoStatus.Val, c.UltimaAtualizacaoStatus.Val);
    con->Commit();

    Exec("DELETE FROM controles");
    try {
        dao->GetControles(false);
        FAIL() << "read controls of an empty table";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Nenhum registro encontrado na tabela controles do Middleware.");
    }

    // Renaming the table makes the write fail in the database. The message is compared by its
    // beginning alone, as the rest depends on the error raised.
    Exec("ALTER TABLE controles RENAME TO controles_x");
    try {
        dao->AtualizaDataStatus(c);
        FAIL() << "wrote without a table";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().rfind("Erro ao gravar data da última atualização de status: ", 0), 0u) << e.Message();
    }
}

// A counter is identified by model, branch and series together, so the copies below differ from
// serie1 in one part each.
TEST_F(UtilDAO, LotCountersCountApartPerModelBranchAndSeries) {
    auto dao = TFabricaMiddlewareDAO::GetNumeroLoteDAO(Transacao());
    TNumeroLote serie1;
    serie1.ModeloFiscal = TEnumModeloDocumento::mdNFCe;
    serie1.CodigoFilial = "001";
    serie1.CodigoSerie = "1";
    TNumeroLote serie2 = serie1;
    serie2.CodigoSerie = "2";
    TNumeroLote nfe = serie1;
    nfe.ModeloFiscal = TEnumModeloDocumento::mdNFe;

    // The lot service's sequence: increment, insert 1 when there was no row, read.
    auto proximo = [&](TNumeroLote& n) {
        // The count of updated rows decides: 0 means that there is no counter yet, and it starts
        // at 1.
        if (dao->UpdateIncUltimoCodigo(n) == 0) {
            n.UltimoCodigo = 1;
            dao->Insert(n);
        }
        return dao->SelectUltimoCodigo(n);
    };
    EXPECT_EQ(proximo(serie1), 1);
    EXPECT_EQ(proximo(serie1), 2);
    EXPECT_EQ(proximo(serie2), 1);
    EXPECT_EQ(proximo(serie1), 3);
    EXPECT_EQ(proximo(nfe), 1);
    // Raises the second series to 2 and reports one row changed.
    EXPECT_EQ(dao->UpdateIncUltimoCodigo(serie2), 1);
    // Each item is model, series and last number, so "651=3" is model 65, series 1, number 3.
    EXPECT_EQ(Texto("SELECT string_agg(numlot_modfis || numlot_codser || '=' || numlot_ultcod, ',' ORDER BY "
                    "numlot_modfis, numlot_codser) FROM numerolote"),
              "551=1,651=3,652=2");

    TNumeroLote outro = serie1;
    outro.CodigoFilial = "002";
    EXPECT_EQ(dao->UpdateIncUltimoCodigo(outro), 0);
    try {
        dao->SelectUltimoCodigo(outro);
        FAIL() << "read a counter without a row";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Registro da tabela NumeroLote não encontrado.");
    }
    // Neither the update nor the read for branch 002 created a row.
    EXPECT_EQ(Inteiro("SELECT count(*) FROM numerolote"), 3);
}

} // namespace
