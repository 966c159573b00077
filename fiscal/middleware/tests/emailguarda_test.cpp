/*
 * Follows mails and their attachments from the helpers that build them, through JSON, into the
 * email and emailanexo tables and back. The plain tests cover the helpers alone; those on the
 * Emails fixture write through dao and check the result with SQL and with the pending and
 * replication lists. A mail of this store gets its Id on the first GravaEmail and is updated by
 * that Id later, while a replica is recognised by its origin's identifier together with the CNPJ.
 * Several tests turn on what a failed write leaves behind: neither a partial mail nor damage to
 * the caller's transaction.
 */
#include "fiscal/middleware/KVUEmailAnexoHelper.h"
#include "fiscal/middleware/KVUEmailGuardaHelper.h"
#include "fiscal/middleware/tests/GuardaTeste.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/TempFile.h"
#include "shared/enums/EEnumeradorInvalido.h"
#include "shared/json/KVUJSON.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Requires f to throw and compares the whole message, not just its beginning. It takes any
// std::exception, so the exception's type is not checked.
void EsperaErro(const std::function<void()>& f, const std::string& mensagem) {
    try {
        f();
        ADD_FAILURE() << "no error: " << mensagem;
    } catch (const std::exception& e) {
        EXPECT_EQ(e.what(), mensagem);
    }
}

} // namespace

TEST(EmailAnexo, FromFileAndTextWithTheirRefusalsAndContentDecodedOnRead) {
    TTempDirectory dir;
    const std::string arquivo = dir.Path() + "/danfe.pdf";
    // The length 7 has to be given because of the zero byte: read as a plain C string, the content
    // would end after "%PDF".
    WriteFileBytes(arquivo, std::string("%PDF\0\xff\x80", 7));
    auto a = TEmailAnexoHelper::FromArquivo(arquivo);
    // Only the file name is kept; the directory it came from is dropped.
    EXPECT_EQ(a->NomeArquivo, "danfe.pdf");
    EXPECT_EQ(a->Conteudo_Base64, EncodeBase64(std::string("%PDF\0\xff\x80", 7)));
    EXPECT_EQ(a->Conteudo().DataString(), std::string("%PDF\0\xff\x80", 7));
    EXPECT_EQ(a->Conteudo().DataString(), std::string("%PDF\0\xff\x80", 7)); // read twice, same content

    auto t = TEmailAnexoHelper::FromTexto("nota.txt", "ação");
    EXPECT_EQ(t->NomeArquivo, "nota.txt");
    // The UTF-8 source text takes six bytes and the content four, with ç as E7 and ã as E3.
    EXPECT_EQ(t->Conteudo().DataString(), "a\xe7\xe3o"); // the text's 8-bit form
    // Blank Base64 reads as empty content and is not an error, although FromTexto refuses a blank
    // text.
    t->Conteudo_Base64 = "  ";
    EXPECT_EQ(t->Conteudo().DataString(), "");

    EsperaErro([] { TEmailAnexoHelper::FromArquivo(" "); }, "Arquivo não informado.");
    EsperaErro([&] { TEmailAnexoHelper::FromArquivo(dir.Path() + "/nao_existe.xml"); }, "Arquivo não encontrado.");
    EsperaErro([] { TEmailAnexoHelper::FromTexto(" ", "texto"); }, "Nome do Arquivo não informado.");
    // Spaces and line breaks alone count as no text.
    EsperaErro([] { TEmailAnexoHelper::FromTexto("nota.txt", " \r\n"); }, "Texto do Arquivo não informado.");

    const TJSONValue j = TJSONValue::parse(R"({"Anexos": [{"Anexo": {"Conteudo": "YWJj", "NomeArquivo": "a.xml"}},
        {"Outro": {}}, {"Anexo": {"Conteudo": "ZGVm", "NomeArquivo": "b.pdf"}}]})");
    // The middle entry has no "Anexo" member and is skipped, so three entries give two attachments
    // and index 1 is b.pdf.
    auto lista = TEmailAnexoHelper::ListaFromJSON(&j);
    ASSERT_EQ(lista->Count(), 2);
    EXPECT_EQ((*lista)[0]->NomeArquivo, "a.xml");
    EXPECT_EQ((*lista)[1]->Conteudo().DataString(), "def");
    const TJSONValue vazio = TJSONValue::object();
    // A missing "Anexos" member gives an empty list, not a null one.
    EXPECT_EQ(TEmailAnexoHelper::ListaFromJSON(&vazio)->Count(), 0);
}

TEST(EmailGuardaJSON, MadeWithReferencedAttachmentsAndReadBackWithItsSituation) {
    TGuarda g;
    g.Id = 44;
    g.Numnot = 9;
    TEmailAnexo anexo;
    anexo.NomeArquivo = "a.xml";
    TListaEmailAnexo anexos;
    // Adds the attachment without taking ownership. It lives on this test's stack, so neither the
    // list nor the mail may delete it.
    anexos.AddReferencia(anexo);
    {
        // The mail is destroyed at the end of this block, which lets the check after it show that
        // the caller's attachment is still intact.
        auto m = TEmailGuardaHelper::CriaEmail("11222333000181", "loja@exemplo.com.br", "cliente@exemplo.com.br",
                                               "NF-e 9", "Segue a nota.", "", TEnumEmailSituacao::esErroNoEnvio, &g,
                                               false, true, &anexos);
        EXPECT_EQ(m->Guarda()->Id, 44);
        EXPECT_EQ(m->Guarda()->Numnot, 0); // only the identifier
        ASSERT_TRUE(m->Anexos);
        ASSERT_EQ(m->Anexos->Count(), 1);
        // The same object, not a copy: whoever passes attachments in this way must keep them alive
        // as long as the mail.
        EXPECT_EQ((*m->Anexos)[0], &anexo);
        m->Lock = 2;

        const TJSONValue j = TEmailGuardaHelper::toJSON(*m);
        std::vector<std::string> chaves;
        for (const auto& [k, v] : j.items())
            chaves.push_back(k);
        // Compared as a sequence, so the order of the keys counts as well as their names. No key
        // carries attachments, which is why the mail read back has none.
        EXPECT_EQ(chaves,
                  (std::vector<std::string>{"ema_id", "ema_id_replicacao", "ema_cnpj", "ema_datinc", "ema_atu_em",
                                            "ema_de", "ema_para", "ema_assunto", "ema_msg", "ema_msgerro",
                                            "ema_situacao", "ema_guarda", "ema_export", "ema_isowner", "ema_lock"}));
        // The situation travels as a one-letter code, here "X" for esErroNoEnvio, and is turned
        // back into the enumerator on reading.
        EXPECT_EQ(j["ema_situacao"], "X");
        const TJSONValue lista = {{"ListaEmail", {j}}};
        auto lidos = TEmailGuardaHelper::fromJSON2List(&lista);
        ASSERT_EQ(lidos->Count(), 1);
        TEmailGuarda& l = *(*lidos)[0];
        EXPECT_EQ(l.Para, "cliente@exemplo.com.br");
        EXPECT_EQ(l.Mensagem, "Segue a nota.");
        EXPECT_EQ(l.Situacao, TEnumEmailSituacao::esErroNoEnvio);
        EXPECT_EQ(l.Guarda()->Id, 44);
        EXPECT_EQ(l.Lock, 2);
        EXPECT_TRUE(l.IsOwner);
        EXPECT_FALSE(l.Anexos);
    }
    EXPECT_EQ(anexo.NomeArquivo, "a.xml"); // the caller's attachment outlives the mail

    // A missing situation is treated like an unknown one. It is read as an empty code, so the
    // first case expects "" in the message and the second "Z".
    for (const char* json : {R"({"ema_id": 1})", R"({"ema_situacao": "Z"})"}) {
        const TJSONValue j = TJSONValue::parse(json);
        const std::string codigo = TJSONValue::parse(json).value("ema_situacao", "");
        try {
            TEmailGuardaHelper::fromJSON(&j);
            ADD_FAILURE() << json;
        } catch (const EEnumeradorInvalido& e) {
            EXPECT_EQ(e.Message(), "Valor de enumerador \"" + codigo + "\" inválido para TEnumEmailSituacao.");
        }
    }
}

namespace {

class Emails : public GuardaTeste {
protected:
    // A mail of this store, with fixed addresses and text; a test varies only the vault row, the
    // attachments and the situation.
    std::unique_ptr<TEmailGuarda> Email(const TGuarda* g = nullptr, const TListaEmailAnexo* anexos = nullptr,
                                        TEnumEmailSituacao s = TEnumEmailSituacao::esPendente) {
        return TEmailGuardaHelper::CriaEmail("11222333000181", "loja@exemplo.com.br", "cliente@exemplo.com.br",
                                             "Sua NFC-e", "Segue o documento.", "", s, g, false, true, anexos);
    }
    // Starts from a mail of this store and overrides what marks it as foreign: the origin's
    // identifier, another CNPJ, and the owner and replication flags. Id is left alone, so
    // GravaEmail has to find an existing row by other means. The fixed inclusion date lets a test
    // tell a date that was carried over from one taken from the clock.
    std::unique_ptr<TEmailGuarda> Replica(int idOrigem, std::unique_ptr<TGuarda> g) {
        auto m = Email();
        m->SetObjGuarda(std::move(g));
        m->IdReplicacao = idOrigem;
        m->CNPJ = "99888777000166";
        m->IsOwner = false;
        m->Replicacao = true;
        m->DataInclusao = EncodeDateTime(2026, 11, 30, 18, 0, 0, 0);
        return m;
    }
    std::vector<int> Pendentes() {
        std::vector<int> ids;
        // Kept in a variable because, before C++23, looping directly over the dereferenced result
        // would destroy the list before the first pass.
        auto lista = dao->GetEmailsPendentes();
        for (const auto& m : *lista)
            ids.push_back(m->Id);
        // Sorted so that callers compare which mails are pending and not their order, which has a
        // test of its own.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

} // namespace

// The queue is sent in the order the mails were registered, also after a mail was rewritten (its row then
// lies last in the table).
TEST_F(Emails, PendingMailsComeInTheOrderTheyWereRegistered) {
    std::vector<std::unique_ptr<TEmailGuarda>> mails;
    std::vector<int> registrados;
    for (int i = 0; i < 3; ++i) {
        mails.push_back(Email());
        ASSERT_EQ(dao->GravaEmail(*mails.back()).Tipo, tfOk);
        registrados.push_back(mails.back()->Id);
    }
    // A freshly failed mail is still pending, so this rewrite moves the row without taking the
    // mail out of the list.
    mails[0]->Situacao = TEnumEmailSituacao::esErroNoEnvio;
    ASSERT_EQ(dao->GravaEmail(*mails[0]).Tipo, tfOk);
    std::vector<int> lidos;
    const auto pendentes = dao->GetEmailsPendentes();
    for (const auto& m : *pendentes)
        lidos.push_back(m->Id);
    EXPECT_EQ(lidos, registrados);
}

// A vault write whose very first read fails (here: the table is locked by another session past the lock
// time-out) inside the caller's transaction leaves the caller's earlier work to its commit, for the vault row
// and for a mail alike.
TEST_F(Emails, AWriteWhoseFirstReadFailsKeepsTheCallersWork) {
    // Locks a table from a second session. ACCESS EXCLUSIVE blocks even a plain SELECT, and the
    // lock lasts until that session's transaction ends, so the caller must hold on to the returned
    // connection until its Rollback.
    const auto bloqueia = [&](const char* tabela) {
        auto outra = Conecta();
        outra->StartTransaction();
        korvel::test::Exec(*outra->Conn(), std::string("LOCK TABLE ") + tabela + " IN ACCESS EXCLUSIVE MODE");
        return outra;
    };
    con->StartTransaction();
    // Without a limit the blocked read would wait for a lock that this same test releases only
    // later. SET LOCAL applies to the current transaction alone.
    Exec("SET LOCAL lock_timeout = '200ms'");
    // Stands for the caller's earlier work, which both failed writes below have to leave alone.
    Exec("INSERT INTO numerolote (numlot_modfis, numlot_codfil, numlot_codser, numlot_ultcod) VALUES ('65', '001', "
         "'1', 7)");
    {
        auto outra = bloqueia("guarda");
        auto nota = NotaTeste(40);
        EXPECT_EQ(dao->GravaGuarda(nota.get()).Tipo, tfErro);
        outra->Rollback();
    }
    // An open transaction is not enough, it must also be usable: if the failed read had left it
    // aborted, the SET LOCAL below would be refused.
    ASSERT_TRUE(con->InTransaction());
    Exec("SET LOCAL lock_timeout = '200ms'");
    {
        auto outra = bloqueia("email");
        auto m = Email();
        const TRetorno r = dao->GravaEmail(*m);
        EXPECT_EQ(r.Tipo, tfErro);
        EXPECT_EQ(r.Mensagem.rfind("Erro ao incluir e-mail: ", 0), 0u) << r.Mensagem;
        outra->Rollback();
    }
    ASSERT_TRUE(con->InTransaction());
    con->Commit();
    EXPECT_EQ(ConfirmadasFora("numerolote"), 1);
    // Counts cannot be negative, so a sum of 0 means that neither refused write left a row.
    EXPECT_EQ(ConfirmadasFora("guarda") + ConfirmadasFora("email"), 0);
}

TEST_F(Emails, AttachmentsStoredWithTheMailComeBackByteIdenticalWithThePendingMail) {
    TTempDirectory dir;
    std::string binario;
    // Holds each byte value once, including zero, CR, LF and bytes that are not valid UTF-8, so a
    // text conversion on the way would alter it.
    for (int i = 0; i < 256; ++i)
        binario += static_cast<char>(i);
    const std::string originais[] = {dir.Path() + "/danfe.pdf", dir.Path() + "/nfce.xml"};
    WriteFileBytes(originais[0], binario + binario);
    // The CR LF line ends and accented letters would reveal a change of line ends or of encoding.
    WriteFileBytes(originais[1], "<?xml version=\"1.0\"?>\r\n<NFe>ação</NFe>\r\n");
    TListaEmailAnexo anexos;
    for (const std::string& o : originais)
        anexos.Add(TEmailAnexoHelper::FromArquivo(o));

    auto g = Guardada(10);
    auto m = Email(g.get(), &anexos);
    ASSERT_EQ(dao->GravaEmail(*m).Tipo, tfOk);
    EXPECT_GT(m->Id, 0);
    // A mail of this store is its own origin, so its replication identifier is the Id it has just
    // received.
    EXPECT_EQ(m->IdReplicacao, m->Id);
    EXPECT_EQ(ConfirmadasFora("emailanexo"), 2);

    auto pendentes = dao->GetEmailsPendentes();
    ASSERT_EQ(pendentes->Count(), 1);
    TEmailGuarda& lido = *(*pendentes)[0];
    EXPECT_EQ(lido.Id, m->Id);
    EXPECT_EQ(lido.Mensagem, "Segue o documento.");
    EXPECT_EQ(lido.Situacao, TEnumEmailSituacao::esPendente);
    EXPECT_EQ(lido.Guarda()->Id, g->Id);
    // The mail was built with nothing but the vault row's identifier, so this number was read from
    // the database.
    EXPECT_EQ(lido.Guarda()->Numnot, 10);
    ASSERT_TRUE(lido.Anexos);
    ASSERT_EQ(lido.Anexos->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        TEmailAnexo& a = *(*lido.Anexos)[i];
        EXPECT_EQ(a.NomeArquivo, ExtractFileName(originais[i]));
        const std::string copia = dir.Path() + "/copia_" + a.NomeArquivo;
        WriteFileBytes(copia, a.Conteudo().DataString());
        // cmp -s exits with 0 only for identical files, which compares the original on disk with
        // the decoded content byte by byte.
        EXPECT_EQ(std::system(("cmp -s '" + originais[i] + "' '" + copia + "'").c_str()), 0) << a.NomeArquivo;
    }

    // Stored again by its Id: the row changes, the attachments stay as they were.
    m->Situacao = TEnumEmailSituacao::esEnviado;
    // The mail still refers to both attachments here. Writing them again would give four rows, and
    // the check below expects two; the lock goes from 0 to 1.
    ASSERT_EQ(dao->GravaEmail(*m).Tipo, tfOk);
    EXPECT_EQ(Texto("SELECT count(*) || ',' || min(ema_situacao) || ',' || min(ema_lock) FROM email"), "1,E,1");
    EXPECT_EQ(Inteiro("SELECT count(*) FROM emailanexo"), 2);
}

TEST_F(Emails, PendingAreOwnMailsToSendAndFailedOnesForFortyEightHours) {
    // The age limit applies to failed mails only: 47 hours is still pending and 49 is not, while
    // an unsent mail stays pending after 100. A failed mailto, a sent mail and a mail of another
    // store are left out even after one hour.
    struct {
        TEnumEmailSituacao situacao;
        int horas; // since inclusion
        bool propria;
        bool pendente;
    } casos[] = {
        {TEnumEmailSituacao::esPendente, 100, true, true},       {TEnumEmailSituacao::esErroNoEnvio, 47, true, true},
        {TEnumEmailSituacao::esErroNoEnvio, 49, true, false},    {TEnumEmailSituacao::esEnviado, 1, true, false},
        {TEnumEmailSituacao::esErroEnvioMailTo, 1, true, false}, {TEnumEmailSituacao::esPendente, 1, false, false},
    };
    std::vector<int> esperados;
    for (const auto& c : casos) {
        auto m = Email(nullptr, nullptr, c.situacao);
        ASSERT_EQ(dao->GravaEmail(*m).Tipo, tfOk);
        // Age and ownership are set directly in the table, after GravaEmail has stored the mail.
        Exec("UPDATE email SET ema_datinc = now() - interval '" + std::to_string(c.horas) + " hours', ema_isowner = '" +
             (c.propria ? "T" : "F") + "' WHERE ema_id = " + std::to_string(m->Id));
        if (c.pendente)
            esperados.push_back(m->Id);
    }
    // Ids grow in the order of writing, so the expected list is already ascending, as Pendentes()
    // returns it.
    EXPECT_EQ(Pendentes(), esperados);
}

TEST_F(Emails, ReplicasCarryNoBodyNorAttachmentsAndAreFoundByTheirOriginsIdentifier) {
    TListaEmailAnexo anexos;
    anexos.Add(TEmailAnexoHelper::FromTexto("a.txt", "conteúdo"));
    auto replica = Replica(300, GuardaDeFora(20));
    replica->Anexos = std::make_unique<TListaEmailAnexo>();
    // The attachment stays with the list declared above, which outlives the replica. It is added
    // to show that GravaEmail leaves it out for a replica.
    replica->Anexos->AddReferencia(*anexos[0]);
    TRetorno r = dao->GravaEmail(*replica);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    // Kept as received, whereas a mail of this store would get its own Id here.
    EXPECT_EQ(replica->IdReplicacao, 300);
    const int guardaLocal = Inteiro("SELECT gua_id FROM guarda WHERE gua_numnot = 20");
    // The body is dropped, the inclusion date is the origin's, and the mail points to the vault
    // row by the id it has in this store.
    EXPECT_EQ(Texto("SELECT ema_id_replicacao || ',' || ema_isowner || ',' || (ema_msg IS NULL) || ',' || ema_datinc"
                    " || ',' || ema_gua_id FROM email"),
              "300,F,true,2026-11-30 18:00:00," + std::to_string(guardaLocal));
    EXPECT_EQ(Inteiro("SELECT count(*) FROM emailanexo"), 0);

    // A new object without an Id, yet it reaches the row of the first replica: the count stays at
    // 1, the id is the same and only the situation changes.
    auto segunda = Replica(300, GuardaDeFora(20));
    segunda->Situacao = TEnumEmailSituacao::esEnviado;
    r = dao->GravaEmail(*segunda);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    EXPECT_EQ(Texto("SELECT count(*) || ',' || min(ema_situacao) || ',' || min(ema_id) FROM email"),
              "1,E," + std::to_string(replica->Id));
    // Another store's mail of the same identifier is another mail.
    auto outraLoja = Replica(300, GuardaDeFora(21));
    // The origin's identifier is unique only within one store, so the same 300 under another CNPJ
    // makes a second row.
    outraLoja->CNPJ = "55444333000122";
    ASSERT_EQ(dao->GravaEmail(*outraLoja).Tipo, tfOk);
    EXPECT_EQ(Inteiro("SELECT count(*) FROM email"), 2);
    EXPECT_EQ(Pendentes(), std::vector<int>{}); // never this store's to send

    // The vault row is refused, and the mail must not be stored without it.
    auto recusada = Replica(301, GuardaRecusada(22));
    r = dao->GravaEmail(*recusada);
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_EQ(Inteiro("SELECT count(*) FROM email WHERE ema_id_replicacao = 301"), 0);
}

TEST_F(Emails, AFailedAttachmentTakesItsMailWithIt) {
    // The first attachment is valid, so by the time the second fails the mail and one attachment
    // have already been written and need undoing.
    TListaEmailAnexo anexos;
    anexos.Add(TEmailAnexoHelper::FromTexto("a.txt", "primeiro"));
    anexos.Add(std::make_unique<TEmailAnexo>()); // no name: the table refuses it
    auto m = Email(nullptr, &anexos);
    const TRetorno r = dao->GravaEmail(*m);
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_EQ(r.Mensagem.rfind("Erro ao incluir e-mail: ", 0), 0u) << r.Mensagem;
    // The column name shows that the error came from the missing file name and not from another
    // step.
    EXPECT_NE(r.Mensagem.find("emaanx_nomearquivo"), std::string::npos) << r.Mensagem;
    EXPECT_NE(LogAplicacao().find(r.Mensagem), std::string::npos);
    EXPECT_EQ(Texto("SELECT (SELECT count(*) FROM email) || ',' || (SELECT count(*) FROM emailanexo)"), "0,0");
    auto seguinte = Email();
    // The failure must leave the connection fit for the next write.
    EXPECT_EQ(dao->GravaEmail(*seguinte).Tipo, tfOk);
}

TEST_F(Emails, ReplicationListHoldsTheOldestFiveHundredWithoutBody) {
    // Mail n is dated n minutes before a fixed moment, so the highest number is the oldest mail.
    Exec("INSERT INTO email (ema_id, ema_id_replicacao, ema_cnpj, ema_datinc, ema_de, ema_para, ema_msg)"
         " SELECT n, n, '11222333000181', TIMESTAMP '2026-12-01' - n * INTERVAL '1 minute', 'loja@x.com', 'c@x.com',"
         " 'corpo' FROM generate_series(1, 502) n");
    // The oldest mail is already exported and drops out. Of the 501 left, the list takes 501 down
    // to 2, exactly 500, and the newest, number 1, has to wait.
    Exec("UPDATE email SET ema_export = 'T' WHERE ema_id = 502");
    auto lista = dao->GetEmailsReplicacao();
    ASSERT_EQ(lista->Count(), 500);
    EXPECT_EQ((*lista)[0]->Id, 501);
    EXPECT_EQ((*lista)[499]->Id, 2);
    EXPECT_EQ((*lista)[0]->Mensagem, "");
    EXPECT_FALSE((*lista)[0]->Anexos);
    // A mail without a vault row still gives an object, with Id 0, so Guarda() can be used without
    // a null check here.
    EXPECT_EQ((*lista)[0]->Guarda()->Id, 0);
    EXPECT_EQ((*lista)[0]->De, "loja@x.com");

    // A stored situation outside the table stops the read.
    Exec("ALTER TABLE email DROP CONSTRAINT ck_ema_situacao");
    // Possible only because the constraint was dropped first. One unreadable row makes the whole
    // call raise; no shortened list comes back.
    Exec("UPDATE email SET ema_situacao = 'Z' WHERE ema_id = 501");
    EXPECT_THROW(dao->GetEmailsReplicacao(), EEnumeradorInvalido);
}

TEST_F(Emails, ExportFlagOverAStaleLockChangesNothing) {
    auto m = Email();
    ASSERT_EQ(dao->GravaEmail(*m).Tipo, tfOk);
    m->Exportado = true;
    // The row still has lock 0, so an update expecting 5 finds nothing to change. The answer is
    // tfOk all the same, so a caller cannot tell from it that the flag was not set.
    m->Lock = 5;
    EXPECT_EQ(dao->GravaEmailExportacao(*m).Tipo, tfOk);
    EXPECT_EQ(Texto("SELECT ema_export || ema_lock FROM email"), "F0");
    m->Lock = 0;
    EXPECT_EQ(dao->GravaEmailExportacao(*m).Tipo, tfOk);
    // With the matching lock the flag is set and the lock moves on to 1, which makes copies of the
    // mail that still hold 0 stale.
    EXPECT_EQ(Texto("SELECT ema_export || ema_lock FROM email"), "T1");
}
