/*
 * Checks the event record twice over: first as JSON, written and read back without a database,
 * then through the DAO against a test store. The fixture builds two kinds of event, one that
 * belongs to this store and one that arrives as a replica with its own vault row. The tests store
 * them with GravaEventoNfe and compare both the record in memory and the row read by plain SQL.
 * Locks, identifiers and vault rows carry over from one step to the next within a test, so the
 * order of the calls matters.
 */
#include "fiscal/middleware/KVUEventoNfeHelper.h"
#include "fiscal/middleware/tests/GuardaTeste.h"
#include "shared/json/KVUJSON.h"

#include <string>
#include <vector>

TEST(EventoNfeJSON, KeysInTheirSequenceAndTheVaultRowTravelsWithTheEvent) {
    auto g = std::make_unique<TGuarda>();
    g->Id = 31;
    g->Numnot = 8;
    // The raw pointer is kept because g is empty after the move; it lets the test see that the
    // event holds this very object.
    TGuarda* dada = g.get();
    auto e = TEventoNfeHelper::CriaEventoNfe(5, 4, 135, "Evento registrado", "Troca do CFOP", 2, "<evento/>",
                                             std::move(g), false, true);
    EXPECT_EQ(e->Guarda(), dada); // taken, not copied
    EXPECT_FALSE(e->Replicacao);
    e->OK = true;
    e->MensagemErro = "Sem resposta";
    e->Lock = 3;
    e->DataInclusao = EncodeDateTime(2026, 12, 1, 10, 0, 0, 0);

    const TJSONValue j = TEventoNfeHelper::toJSON(*e);
    std::vector<std::string> chaves;
    for (const auto& [k, v] : j.items())
        chaves.push_back(k);
    // Vectors compare element by element, so a key that moves to another place fails here just as
    // a missing one does.
    EXPECT_EQ(chaves, (std::vector<std::string>{"eve_id", "eve_id_replicacao", "eve_datinc", "eve_atu_em", "eve_cstat",
                                                "eve_motivo", "eve_msgerr", "eve_ok", "eve_correcao", "eve_xmlevento",
                                                "eve_guarda", "eve_export", "eve_isowner", "eve_lock"}));

    const TJSONValue lista = {{"ListaEventoNfe", {j}}};
    auto lidos = TEventoNfeHelper::fromJSON2List(&lista);
    ASSERT_EQ(lidos->Count(), 1);
    TEventoNfe& l = *(*lidos)[0];
    EXPECT_EQ(l.Id, 5);
    EXPECT_EQ(l.IdReplicacao, 4);
    EXPECT_EQ(l.CStat, 135);
    EXPECT_EQ(l.Correcao, "Troca do CFOP");
    EXPECT_EQ(l.XMLEvento, "<evento/>");
    EXPECT_EQ(l.MensagemErro, "Sem resposta");
    EXPECT_EQ(l.Contagem, 0); // not carried
    EXPECT_TRUE(l.OK);
    EXPECT_TRUE(l.IsOwner);
    EXPECT_EQ(l.Lock, 3);
    EXPECT_EQ(l.DataInclusao.Val, e->DataInclusao.Val);
    EXPECT_EQ(l.Guarda()->Numnot, 8);
    // An object without the ListaEventoNfe key still gives a list, an empty one, which is why the
    // result can be dereferenced at once.
    const TJSONValue vazio = TJSONValue::object();
    EXPECT_EQ(TEventoNfeHelper::fromJSON2List(&vazio)->Count(), 0);
}

namespace {

class EventosNfe : public GuardaTeste {
protected:
    // Builds an unsaved event of this store. Just the Id of g goes into the event's own vault
    // object, so the caller keeps g, and a temporary will do as argument.
    std::unique_ptr<TEventoNfe> Evento(const TGuarda& g, const std::string& xml = "<retEnvEvento/>", bool ok = false) {
        auto copia = std::make_unique<TGuarda>();
        copia->Id = g.Id;
        auto e =
            TEventoNfeHelper::CriaEventoNfe(0, 0, 0, "", "Correção do endereço", 1, xml, std::move(copia), false, true);
        e->OK = ok;
        return e;
    }
    // An event as another store sends it, with its copy of the vault row.
    std::unique_ptr<TEventoNfe> Replica(int idOrigem, std::unique_ptr<TGuarda> g) {
        // Id 0 marks it as not yet stored here, while idOrigem is the identifier given by the
        // sender. The last argument, false, ends up as eve_isowner 'F'; Replicacao has to be set
        // by hand because the helper leaves it false.
        auto e = TEventoNfeHelper::CriaEventoNfe(0, idOrigem, 135, "Evento registrado", "Correção de fora", 1,
                                                 "<retEnvEvento/>", std::move(g), false, false);
        e->Replicacao = true;
        return e;
    }
};

} // namespace

TEST_F(EventosNfe, EventsOfThisStoreAndReplicasGetTheirIdentifiersAndAreStoredAgainInPlace) {
    auto g = Guardada(10);
    auto propio = Evento(*g);
    ASSERT_EQ(dao->GravaEventoNfe(*propio).Tipo, tfOk);
    EXPECT_GT(propio->Id, 0);
    EXPECT_EQ(propio->IdReplicacao, propio->Id);
    EXPECT_EQ(ConfirmadasFora("evento"), 1);
    // The Id is now set, so the second store updates the row instead of adding one, and the row's
    // lock goes from 0 to 1.
    propio->OK = true;
    propio->CStat = 135;
    propio->Contagem = 2;
    ASSERT_EQ(dao->GravaEventoNfe(*propio).Tipo, tfOk);
    EXPECT_EQ(Texto("SELECT count(*) || ',' || min(eve_gua_id) || ',' || min(eve_ok) || min(eve_isowner) ||"
                    " min(eve_export) || ',' || min(eve_cstat) || ',' || min(eve_contagem) || ',' || min(eve_lock) ||"
                    " ',' || min(eve_texto) FROM evento"),
              "1," + std::to_string(g->Id) + ",TTF,135,2,1,Correção do endereço");

    // A replica whose replication identifier happens to equal the event above, for another document.
    auto replica = Replica(propio->Id, GuardaDeFora(20));
    TRetorno r = dao->GravaEventoNfe(*replica);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    // The replica's vault row was stored too and got a local identifier, which the DAO wrote back
    // into the replica's own vault object.
    const int guardaLocal = Inteiro("SELECT gua_id FROM guarda WHERE gua_numnot = 20");
    EXPECT_EQ(replica->Guarda()->Id, guardaLocal);
    EXPECT_EQ(replica->IdReplicacao, propio->Id);
    EXPECT_NE(replica->Id, propio->Id);

    // Same replication identifier and same document 20 as the replica before, so this one must
    // land on that row.
    auto segunda = Replica(propio->Id, GuardaDeFora(20));
    segunda->Motivo = "Recebido de novo";
    segunda->Contagem = 3;
    r = dao->GravaEventoNfe(*segunda);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    EXPECT_EQ(segunda->Id, 0); // found, not inserted
    // The coalesce keeps a NULL motive from turning the row's whole text into NULL, which
    // string_agg would drop. With identifiers 1 and 2 the text reads "1,T,,2;2,F,Recebido de
    // novo,3".
    EXPECT_EQ(Texto("SELECT string_agg(eve_id || ',' || eve_isowner || ',' || coalesce(eve_motivo, '') || ',' ||"
                    " eve_contagem, ';'"
                    " ORDER BY eve_id) FROM evento"),
              std::to_string(propio->Id) + ",T,,2;" + std::to_string(replica->Id) + ",F,Recebido de novo,3");
}

// The vault row goes in before the event that refers to it, so when the store refuses it neither
// table may keep anything.
TEST_F(EventosNfe, AReplicaWhoseVaultRowCannotBeStoredLeavesNoRow) {
    auto replica = Replica(900, GuardaRecusada(30));
    const TRetorno r = dao->GravaEventoNfe(*replica);
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_FALSE(r.Mensagem.empty());
    EXPECT_EQ(Inteiro("SELECT count(*) FROM evento"), 0);
    EXPECT_EQ(Inteiro("SELECT count(*) FROM guarda"), 0);
    // A failed insert of this store's event reports its own prefix.
    auto orfao = Evento(*NotaTeste(31)); // vault row never stored
    const TRetorno semGuarda = dao->GravaEventoNfe(*orfao);
    EXPECT_EQ(semGuarda.Tipo, tfErro);
    // rfind with position 0 tests for a prefix. What follows the prefix is the database's own
    // text, which names the violated foreign key.
    EXPECT_EQ(semGuarda.Mensagem.rfind("Erro ao incluir na tabela de eventos: ", 0), 0u) << semGuarda.Mensagem;
    EXPECT_NE(semGuarda.Mensagem.find("fk_eve_gua"), std::string::npos) << semGuarda.Mensagem;
    EXPECT_NE(LogAplicacao().find(semGuarda.Mensagem), std::string::npos);
}

TEST_F(EventosNfe, NumberOfTheNextEventCountsTheAcceptedOnesOfTheDocument) {
    auto g = Guardada(10);
    auto outra = Guardada(11);
    for (bool ok : {true, false, true})
        ASSERT_EQ(dao->GravaEventoNfe(*Evento(*g, "<e/>", ok)).Tipo, tfOk);
    ASSERT_EQ(dao->GravaEventoNfe(*Evento(*outra, "<e/>", true)).Tipo, tfOk);
    // Document 10 has two accepted events and a refused one, so the next number is 2 + 1 = 3;
    // document 11 gives 1 + 1 = 2, and one without events starts at 1. The event passed in is not
    // stored and so does not count.
    EXPECT_EQ(dao->GetNumeroEvento(*Evento(*g)), 3);
    EXPECT_EQ(dao->GetNumeroEvento(*Evento(*outra)), 2);
    EXPECT_EQ(dao->GetNumeroEvento(*Evento(*NotaTeste(12))), 1);
}

TEST_F(EventosNfe, ReplicationListIsOldestFirstAndOnlyWithTheVaultRow) {
    auto g = Guardada(10);
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i) {
        auto e = Evento(*g);
        ASSERT_EQ(dao->GravaEventoNfe(*e).Tipo, tfOk);
        ids.push_back(e->Id);
    }
    // Inclusion moments in the reverse order of the identifiers; the middle one already sent.
    Exec("UPDATE evento SET eve_datinc = TIMESTAMP '2026-12-01 10:00' - eve_id * INTERVAL '1 minute'");
    Exec("UPDATE evento SET eve_export = 'T' WHERE eve_id = " + std::to_string(ids[1]));
    // An event whose vault row is gone (written past the store's foreign key).
    Exec("SET session_replication_role = replica");
    // Dated before the other events, this one would head the list if the vault row were not
    // required. The replica role keeps PostgreSQL's foreign key triggers from firing, and the
    // default is put back so that later statements are checked again.
    Exec("INSERT INTO evento (eve_id, eve_id_replicacao, eve_gua_id, eve_texto, eve_datinc) VALUES (900, 900, 99999,"
         " 'sem guarda', TIMESTAMP '2026-01-01')");
    Exec("SET session_replication_role = DEFAULT");

    auto lista = dao->GetEventosNfeReplicacao();
    std::vector<int> lidos;
    for (const auto& e : *lista)
        lidos.push_back(e->Id);
    // With identifiers 1, 2 and 3 the moments are 09:59, 09:58 and 09:57, so the third comes
    // first; the second is left out because it is marked as exported.
    EXPECT_EQ(lidos, (std::vector<int>{ids[2], ids[0]}));
    TEventoNfe& e = *(*lista)[0];
    EXPECT_EQ(e.Chave, "");
    EXPECT_EQ(e.Correcao, "Correção do endereço");
    EXPECT_EQ(e.XMLEvento, "<retEnvEvento/>");
    EXPECT_TRUE(e.IsOwner);
    EXPECT_FALSE(e.Exportado);
    EXPECT_EQ(e.Contagem, 1);
    EXPECT_EQ(e.Guarda()->Id, g->Id);
    // The event was built with nothing but the vault Id, so this text shows that the list reads
    // the vault row from its table.
    EXPECT_EQ(e.Guarda()->XMLSefaz, "<NFe>10</NFe>");
}

TEST_F(EventosNfe, LoadByProtocolTakesItsPatternCharactersLiterally) {
    auto g = Guardada(10);
    // Read as a LIKE pattern, the first protocol would match all four: in "1352690X1" the % takes
    // "90" and the _ takes "X". The one with "!" would suffer if that character were used for
    // escaping without being escaped itself.
    const std::string protocolos[] = {"13526%_1", "1352690X1", "135261_1", "13526!1"};
    for (const std::string& p : protocolos)
        ASSERT_EQ(dao->GravaEventoNfe(*Evento(*g, "<retEvento><infEvento><nProt>" + p +
                                                      "</nProt></infEvento>"
                                                      "</retEvento>"))
                      .Tipo,
                  tfOk);
    for (const std::string& p : protocolos) {
        auto e = dao->LoadEvento("001", "5", "1", 10, p);
        ASSERT_TRUE(e) << p;
        EXPECT_NE(e->XMLEvento.find("<nProt>" + p + "</nProt>"), std::string::npos) << p;
    }
    EXPECT_EQ(dao->LoadEvento("001", "5", "1", 10, "13526%"), nullptr);
    // This protocol exists, but under document 10, so the document number is part of the search.
    EXPECT_EQ(dao->LoadEvento("001", "5", "1", 11, "1352690X1"), nullptr);
}

TEST_F(EventosNfe, ExportFlagOverAStaleLockChangesNothing) {
    auto g = Guardada(10);
    auto e = Evento(*g);
    ASSERT_EQ(dao->GravaEventoNfe(*e).Tipo, tfOk);
    ASSERT_EQ(dao->GravaEventoNfe(*e).Tipo, tfOk); // the row's lock is now 1, the record's still 0
    e->Exportado = true;
    // A stale lock is not reported as an error: the result is tfOk although no row changed, so the
    // result alone does not tell whether the flag was written.
    EXPECT_EQ(dao->GravaEventoNfeExportacao(*e).Tipo, tfOk);
    EXPECT_EQ(Texto("SELECT eve_export || eve_lock FROM evento"), "F1");
    e->Lock = 1;
    EXPECT_EQ(dao->GravaEventoNfeExportacao(*e).Tipo, tfOk);
    EXPECT_EQ(Texto("SELECT eve_export || eve_lock FROM evento"), "T2");
}
