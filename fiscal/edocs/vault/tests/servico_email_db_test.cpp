/*
 * Follows an e-mail from registration to delivery. A recipient list becomes one pending row per
 * address, each with its attachments; EnviaEmailsPendentes later takes the pending rows, talks to
 * a local SMTP server and writes the resulting state back. The first fixture supplies a migrated
 * store, an ini file and one company's mail settings, and the derived one adds templates and
 * reports so that a stored fiscal document can be mailed. Tests steer the service by changing the
 * global settings between calls, so TearDown has to undo those settings, the environment variable
 * and the working folder.
 */
#include "fiscal/edocs/vault/KVUServicoEmail.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "fiscal/middleware/tests/GuardaTeste.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/TestCertificates.h"
#include "platform/testsupport/TestSmtpServer.h"

#include <cstdlib>
#include <filesystem>

namespace {

using korvel::test::TestSmtpServer;

constexpr const char* kCNPJ = "11222333000181";

// Holds one company's mail settings and a service built on the fixture's connection. Tests that
// deliver call Servidor first, since the port set in SetUp is only a stand-by value.
class ServicoEmail : public LojaMigrada {
protected:
    void SetUp() override {
        LojaMigrada::SetUp();
        WriteFileBytes(pasta.Path() + "fiscora.ini",
                       "[Email]\nDominioInterno=loja.com.br\nCaixaTeste=teste@loja.com.br\nCAFile=" +
                           korvel::test::TestCertificates::Get().CaCert + "\n");
        ::setenv(TConfiguracaoFiscora::EnvironmentVariable, (pasta.Path() + "fiscora.ini").c_str(), 1);
        // Must come after both the file and the environment variable, because the variable tells
        // it which file to read.
        TConfiguracaoFiscora::Recarrega();
        auto cfg = std::make_unique<TCfgMiddleware>();
        auto e = std::make_unique<TCfgEmpresa>();
        e->CNPJ = kCNPJ;
        // A borrowed pointer into the settings. It survives the moves below, which hand over the
        // owning pointers and not the objects, and it stays usable until SetConfig replaces the
        // configuration in TearDown.
        email = e->Email.Get();
        email->Host = "127.0.0.1";
        email->Porta = 1;
        email->Usuario = "loja";
        email->Senha = "Senha-Mail-48";
        email->Endereco = "nfe@loja.com.br";
        cfg->ListaCfgEmpresa.push_back(std::move(e));
        GetMiddleware().SetConfig(std::move(cfg));
        GetMiddleware().SetIni(std::make_unique<TIniMiddleware>());
        servico = std::make_unique<TServicoEmail>(con.get(), &ini);
    }
    void TearDown() override {
        // The service goes first because it was built on con and ini, and before the settings it
        // works with are taken away.
        servico.reset();
        GetMiddleware().SetIni(nullptr);
        GetMiddleware().SetConfig(nullptr);
        ::unsetenv(TConfiguracaoFiscora::EnvironmentVariable);
        // Reading again once the variable is gone keeps later tests from using this test's
        // temporary file.
        TConfiguracaoFiscora::Recarrega();
    }
    // Accepts the same login that SetUp gave the company, so a delivery test depends on port and
    // encryption alone. The server has to stay alive during the send.
    void Servidor(TestSmtpServer& s, TEnumEmailCriptografia c) {
        s.AcceptLogin("loja", "Senha-Mail-48");
        email->Porta = s.Port();
        email->Criptografia = c;
    }

    // Asks the service's own selection instead of counting by state, so the age of a record weighs
    // in as well.
    int Pendentes() { return servico->GuardaDAO()->GetEmailsPendentes()->Count(); }

    TTempDirectory pasta{"email"};
    TIniGuardaLocal ini;
    TCfgEmail* email = nullptr;
    std::unique_ptr<TServicoEmail> servico;
};

TEST(SeparaDestinatarios, SplitsAtTheSeparatorOutsideQuotes) {
    const struct {
        const char* texto;
        std::vector<std::string> lista;
    } casos[] = {
        {"a@x.com;b@y.com", {"a@x.com", "b@y.com"}},
        {"a@x.com,b@y.com", {"a@x.com", "b@y.com"}},
        {"\"x;y\" <a@x.com>;b@y.com", {"\"x;y\" <a@x.com>", "b@y.com"}},
        {"\"Silva, Ana\" <a@x.com>", {"\"Silva, Ana\" <a@x.com>"}},
        {" a@x.com ; ;b@y.com,c@z.com ", {"a@x.com", "b@y.com,c@z.com"}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TServicoEmail::SeparaDestinatarios(c.texto), c.lista) << c.texto;
}

TEST_F(ServicoEmail, RegistersOneRecordPerRecipientAndNothingWithoutSettings) {
    TEmailAnexo a;
    a.NomeArquivo = "nota.xml";
    a.Conteudo_Base64 = EncodeBase64("<nota/>");
    TListaEmailAnexo anexos;
    anexos.AddReferencia(a);
    const TRetorno r = servico->RegistrarEmail(kCNPJ, "a@x.com,b@y.com", "Assunto", "<p>Oi</p>", &anexos);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    EXPECT_EQ(Texto("SELECT string_agg(ema_para || ema_situacao || ema_de, ' ' ORDER BY ema_id) FROM email"),
              "a@x.comPnfe@loja.com.br b@y.comPnfe@loja.com.br");
    // One attachment for two recipients gives two rows: each record has its own copy.
    EXPECT_EQ(Inteiro("SELECT count(*) FROM emailanexo"), 2);

    // beta mode: an address outside the internal domain goes to the test mailbox
    GetMiddleware().Ini()->VersaoBeta = true;
    ASSERT_EQ(servico->RegistrarEmail(kCNPJ, "ana@loja.com.br;c@fora.com", "A", "M", nullptr).Tipo, tfOk);
    // Ids 1 and 2 belong to the first registration, so the filter leaves the two records made in
    // beta mode.
    EXPECT_EQ(Texto("SELECT string_agg(ema_para, ' ' ORDER BY ema_id) FROM email WHERE ema_id > 2"),
              "ana@loja.com.br teste@loja.com.br");

    for (auto [cnpj, para, msg] :
         {std::tuple{"", "a@x.com", "Informe o CNPJ"}, std::tuple{kCNPJ, " ", "Informe o(s) destinatário(s)"},
          std::tuple{"99", "a@x.com",
                     "Configuração não encontrada para o CNPJ [Korvel "
                     "Middleware]. [TServicoEmail.RegistrarEmail]."}}) {
        // Bad input comes back as an error result with a common prefix, not as an exception, and
        // registers nothing.
        const TRetorno e = servico->RegistrarEmail(cnpj, para, "A", "M", nullptr);
        EXPECT_EQ(e.Tipo, tfErro);
        EXPECT_EQ(e.Mensagem, std::string("Erro ao registrar e-mail: ") + msg);
    }
    // An empty password makes the settings incomplete, which is no error: the answer is OK and the
    // count stays at the 2 + 2 records from above.
    email->Senha.clear();
    EXPECT_EQ(servico->RegistrarEmail(kCNPJ, "z@x.com", "A", "M", nullptr).Tipo, tfOk);
    EXPECT_EQ(Inteiro("SELECT count(*) FROM email"), 4);
}

TEST_F(ServicoEmail, PendingRecordsAreDeliveredThroughBothTlsModes) {
    // The explicit length keeps the bytes after the embedded NUL; a plain conversion from the
    // literal would stop after "%PDF-1.4".
    const std::string pdf = std::string("%PDF-1.4\0\xff\xfe binário", 21);
    for (auto [modo, cripto] : {std::pair{TestSmtpServer::Mode::StartTls, TEnumEmailCriptografia::ecTLS},
                                std::pair{TestSmtpServer::Mode::ImplicitTls, TEnumEmailCriptografia::ecSSL}}) {
        SCOPED_TRACE(static_cast<int>(modo));
        // Each round must start with empty tables, and attachments are removed before the e-mails
        // they point to.
        Exec("DELETE FROM emailanexo");
        Exec("DELETE FROM email");
        TestSmtpServer server(modo);
        Servidor(server, cripto);
        TEmailAnexo a;
        // The name climbs out of its folder on purpose. It must travel unchanged as text in the
        // message and never become a path on disk, which the checks below look for in both places.
        a.NomeArquivo = "../x.pdf";
        a.Conteudo_Base64 = EncodeBase64(pdf);
        TListaEmailAnexo anexos;
        anexos.AddReferencia(a);
        ASSERT_EQ(servico->RegistrarEmail(kCNPJ, "\"A & B\" <c@x.com>", "Nota", "<p>Olá</p>", &anexos).Tipo, tfOk);
        // Sets the export flag so that the send can be seen clearing it.
        Exec("UPDATE email SET ema_export = 'T'");
        servico->EnviaEmailsPendentes();
        const auto msgs = server.Messages();
        ASSERT_EQ(msgs.size(), 1u);
        EXPECT_TRUE(msgs[0].Tls);
        // The envelope carries the bare address; the quoted display name is left out.
        EXPECT_EQ(msgs[0].Recipients, std::vector<std::string>{"c@x.com"});
        EXPECT_NE(msgs[0].Data.find("multipart/alternative"), std::string::npos);
        // The 21 bytes encode to 28 characters, short enough to sit on one line, so the raw
        // message can be searched directly.
        EXPECT_NE(msgs[0].Data.find(EncodeBase64(pdf)), std::string::npos);
        EXPECT_NE(msgs[0].Data.find("filename=\"../x.pdf\""), std::string::npos);
        EXPECT_EQ(msgs[0].Data.find("Senha-Mail-48"), std::string::npos);
        // "EF-" reads as state E for sent, export flag back to F and no error text.
        EXPECT_EQ(Texto("SELECT ema_situacao || ema_export || coalesce(ema_msgerro, '-') FROM email"), "EF-");
        EXPECT_FALSE(FileExists(TempDirectory() + "../x.pdf"));
        EXPECT_FALSE(FileExists(TempDirectory() + "x.pdf"));
        servico->EnviaEmailsPendentes(); // sent: not taken again
        EXPECT_EQ(server.Messages().size(), 1u);
    }
}

TEST_F(ServicoEmail, FailuresGiveTheirStatesAndOnlyAConnectionErrorIsRetried) {
    TestSmtpServer server(TestSmtpServer::Mode::StartTls);
    Servidor(server, TEnumEmailCriptografia::ecTLS);
    server.RefuseRecipient("recusado@x.com", "550 5.1.1 Caixa postal inexistente");
    ASSERT_EQ(servico->RegistrarEmail(kCNPJ, "recusado@x.com", "A", "M", nullptr).Tipo, tfOk);
    servico->EnviaEmailsPendentes();
    // A refusal by the server gives state D and keeps the server's reply. The next check shows
    // that such a record leaves the pending list.
    EXPECT_EQ(Texto("SELECT ema_situacao || ' ' || ema_msgerro FROM email"),
              "D SMTP Error: Unable to send MailTo: 550 5.1.1 Caixa postal inexistente");
    EXPECT_EQ(Pendentes(), 0);

    Exec("DELETE FROM email");
    int livre = 0;
    {
        // Opening and closing a server yields a port that was just free, so connecting to it is
        // expected to fail.
        TestSmtpServer fechado;
        livre = fechado.Port();
    }
    email->Porta = livre;
    ASSERT_EQ(servico->RegistrarEmail(kCNPJ, "c@x.com", "A", "M", nullptr).Tipo, tfOk);
    servico->EnviaEmailsPendentes();
    EXPECT_EQ(Texto("SELECT ema_situacao FROM email"), "X");
    // State X after a failed connection stays in the pending list and will be tried again.
    EXPECT_EQ(Pendentes(), 1);
    // Retrying has an age limit counted from the inclusion time: the same record, now 49 hours
    // old, is no longer selected.
    Exec("UPDATE email SET ema_datinc = CURRENT_TIMESTAMP - INTERVAL '49 hours'");
    EXPECT_EQ(Pendentes(), 0);

    // a Base64 that does not decode fails that record only
    Exec("DELETE FROM email");
    // Back to the first server, which is still running, so that only the attachment can make a
    // send fail.
    email->Porta = server.Port();
    TEmailAnexo a;
    a.NomeArquivo = "a.bin";
    a.Conteudo_Base64 = "não é base64!";
    TListaEmailAnexo anexos;
    anexos.AddReferencia(a);
    ASSERT_EQ(servico->RegistrarEmail(kCNPJ, "c@x.com", "A", "M", &anexos).Tipo, tfOk);
    ASSERT_EQ(servico->RegistrarEmail(kCNPJ, "d@x.com", "A", "M", nullptr).Tipo, tfOk);
    servico->EnviaEmailsPendentes();
    // X is the record with the bad attachment and E the one after it: a failure does not stop the
    // loop.
    EXPECT_EQ(Texto("SELECT string_agg(ema_situacao, '' ORDER BY ema_id) FROM email"), "XE");

    // the switch off sends nothing; incomplete settings fail the send
    Exec("UPDATE email SET ema_situacao = 'P'");
    GetMiddleware().Ini()->EnvioEmailAtivo = false;
    servico->EnviaEmailsPendentes();
    EXPECT_EQ(server.Messages().size(), 1u);
    // A user name of blanks counts as missing.
    email->Usuario = " ";
    auto lista = servico->GuardaDAO()->GetEmailsPendentes();
    ASSERT_EQ(lista->Count(), 2);
    const TRetorno r = servico->EnviarEmailGuarda(*(*lista)[1]);
    EXPECT_EQ(r.Mensagem, "E-mail de envio não configurado");
    EXPECT_EQ(Texto("SELECT ema_situacao FROM email WHERE ema_para = 'd@x.com'"), "X");
}

TEST_F(ServicoEmail, BetaModeWithoutATestMailboxLeavesOutsideAddressesOut) {
    // The same file without CaixaTeste. Outside addresses then have nowhere to be redirected.
    WriteFileBytes(pasta.Path() + "fiscora.ini", "[Email]\nDominioInterno=loja.com.br\n");
    TConfiguracaoFiscora::Recarrega();
    GetMiddleware().Ini()->VersaoBeta = true;
    EXPECT_EQ(TServicoEmail::SeparaDestinatarios("c@fora.com;ana@loja.com.br;d@loja.com.br.fora.com"),
              std::vector<std::string>{"ana@loja.com.br"});
    // Dropping every recipient is not an error: the answer is OK and no record is made.
    ASSERT_EQ(servico->RegistrarEmail(kCNPJ, "c@fora.com", "A", "M", nullptr).Tipo, tfOk);
    EXPECT_EQ(Inteiro("SELECT count(*) FROM email"), 0);
}

// Vault documents of each model, mailed from the company's templates: the DANFE needs its report templates in
// the current folder and the company's PDF folder.
class ServicoEmailGuarda : public ServicoEmail {
protected:
    void SetUp() override {
        ServicoEmail::SetUp();
        // The working folder belongs to the whole process, so it is remembered here for TearDown
        // to put back.
        FAntes = std::filesystem::current_path();
        std::filesystem::current_path(pasta.Path());
        // Without options the copy takes the files of the folder but not its subfolders.
        std::filesystem::copy(std::string(KORVEL_SOURCE_DIR) + "/fiscal/edocs/vault/Report", pasta.Path() + "Report");
        WriteFileBytes(pasta.Path() + "fiscora.ini",
                       "[Email]\nCaixaTeste=teste@loja.com.br\nCAFile=" + korvel::test::TestCertificates::Get().CaCert +
                           "\n[Consulta]\nHostNFeProducao=www.nfe.fazenda.invalid\nHostCFeSAT=satsp.fazenda.invalid\n");
        // The file was replaced, so it must be read again. The new one names no internal domain
        // and gives a production host for the NF-e, but none for homologation.
        TConfiguracaoFiscora::Recarrega();
        TCfgEmpresa* e = GetMiddleware().Config()->getCfgEmpresa(kCNPJ);
        e->ImpressaoNFe->PathPDF = pasta.Path() + "PDF";
        // Tags are written in mixed case on purpose, as they are matched without regard to it.
        email->AssuntoDFe = "Nota <#NUMERO> de <#emit_nome> para <#Dest_Nome>";
        // Ends with a tag the service does not know, to show that it stays in the text as written.
        email->MensagemNFe = "<p><#dest_nome></p><p><#chavea> <#serie>/<#numero></p><a href=\"<#urlconsulta>\">"
                             "consulta</a> <#protocolo> <#dataautorizacao> <#emit_cnpj> <#emit_endereco>, "
                             "<#emit_endereconumero> <#emit_bairro> <#emit_cidade>-<#emit_uf> [<#emit_fone>] <#outra>";
        email->MensagemNFCe = "NFC-e <#numero> <#urlconsulta>";
        email->MensagemSAT = "CF-e <#serie>/<#numero> <#emit_uf> [<#emit_fone>] <#chavea> <#urlconsulta>";
        email->AssuntoCancelamentoDFe = "Cancelada <#numero>";
        email->MensagemCancelamentoNFe = "<#protocolocancelamento> <#datacancelamento>";
    }
    void TearDown() override {
        // Leaves the temporary folder before the fixture's destruction removes it.
        std::filesystem::current_path(FAntes);
        ServicoEmail::TearDown();
    }

    static std::string Dados(const std::string& arquivo) {
        return ReadFileBytes(std::string(KORVEL_SOURCE_DIR) + arquivo);
    }
    // Replaces the first occurrence only. If the text is absent the test fails but goes on with
    // the input unchanged, since a function returning a value cannot use the ASSERT macros.
    static std::string Troca(std::string s, const std::string& de, const std::string& para) {
        const size_t at = s.find(de);
        EXPECT_NE(at, std::string::npos) << de;
        return at == std::string::npos ? s : s.replace(at, de.size(), para);
    }
    // The authorised NF-e of the test data, in production, for a recipient whose name carries markup.
    static std::string NFeProducao() {
        std::string xml = Dados("/fiscal/edocs/vault/tests/data/nfeproc_autorizada.xml");
        xml = Troca(xml, "<tpAmb>2</tpAmb>", "<tpAmb>1</tpAmb>");
        // The markup is escaped inside the XML; once parsed, the recipient's name is "A & B <x>".
        return Troca(xml, "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL", "A &amp; B &lt;x&gt;");
    }
    // A row of the vault, stored.
    void Guarda(int numnot, TEnumModeloDocumento modelo, TEnumSituacaoGuarda situacao, const std::string& xml,
                const std::string& cancelamento = "") {
        auto g = NotaTeste(numnot);
        g->ModeloFiscal = modelo;
        g->Situacao = situacao;
        // A CF-e keeps its sale text in the SAT part of the row, while the other models use
        // XMLSefaz.
        if (modelo == TEnumModeloDocumento::mdCFeSAT)
            g->SAT()->ReciboVenda = xml;
        else
            g->XMLSefaz = xml;
        g->XMLCancelamento = cancelamento;
        g->Protocolo = "135240000012345";
        g->DataEnvio = EncodeDateTime(2024, 3, 15, 10, 31, 12, 0);
        g->DataAutorizacao = EncodeDateTime(2024, 3, 15, 10, 31, 14, 0);
        // The cancellation text also decides protocol and date: without it both stay empty.
        g->ProtocoloCancelamento = cancelamento.empty() ? "" : "135240000099999";
        g->DataCancelamento = cancelamento.empty() ? TDateTime() : EncodeDateTime(2024, 3, 16, 8, 0, 5, 0);
        // A failed ASSERT returns from this helper only, and the test itself carries on.
        ASSERT_EQ(servico->GuardaDAO()->GravaGuarda(g.get()).Tipo, tfOk);
    }
    TRetorno Registra(int numnot, const std::string& para = "a@x.com;b@y.com") {
        // Branch, ECF and series are fixed, so the note number alone picks the row.
        return servico->RegistrarEmailGuarda(kCNPJ, "001", "5", "1", numnot, para);
    }
    // The records of a note: recipient, subject and body, one per line.
    std::string Emails(int numnot) {
        // Joining a NULL to a text gives NULL, and string_agg skips NULLs; coalesce therefore
        // keeps a record without a body in the result.
        return Texto("SELECT string_agg(ema_para || ' | ' || ema_assunto || ' | ' || coalesce(ema_msg, ''), E'\\n' "
                     "ORDER BY ema_id) FROM email JOIN guarda ON gua_id = ema_gua_id WHERE gua_numnot = " +
                     std::to_string(numnot));
    }
    // Each record's attachments by name.
    std::string Anexos(int numnot) {
        return Texto("SELECT string_agg(emaanx_nomearquivo, ' ' ORDER BY emaanx_id) FROM emailanexo JOIN email ON "
                     "ema_id = emaanx_ema_id JOIN guarda ON gua_id = ema_gua_id WHERE gua_numnot = " +
                     std::to_string(numnot));
    }

    std::filesystem::path FAntes;
};

const std::string kChaveNFe = "35240311222333000181550010000012341202403150";
// The ampersand is written as an entity because the address is compared as it appears inside the
// HTML body.
const std::string kPaginaNFe = "https://www.nfe.fazenda.invalid/portal/consulta.aspx?tipoConsulta=resumo&amp;"
                               "tipoConteudo=d09fwabTnLk=";

TEST_F(ServicoEmailGuarda, AnAuthorisedNFeGoesToEachRecipientWithItsXMLAndDANFEAndTheTagsFilled) {
    Guarda(1234, TEnumModeloDocumento::mdNFe, TEnumSituacaoGuarda::sgEnviado, NFeProducao());
    const TRetorno r = Registra(1234);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    // The empty brackets are the telephone: a known tag without a value becomes empty, while the
    // unknown <#outra> is left alone. Values are escaped for HTML, so the name shows as "A &amp; B
    // &lt;x&gt;".
    const std::string corpo = "<p>A &amp; B &lt;x&gt;</p><p>" + kChaveNFe + " 1/1234</p><a href=\"" + kPaginaNFe +
                              "\">consulta</a> 135240000012345 15/03/2024 10:31:14 11222333000181 RUA DAS FLORES, "
                              "100 CENTRO SAO PAULO-SP [] <#outra>";
    // The subject is plain text, so the same name appears here without escaping.
    const std::string assunto = "Nota 1234 de EMPRESA DE TESTE LTDA para A & B <x>";
    EXPECT_EQ(Emails(1234), "a@x.com | " + assunto + " | " + corpo + "\nb@y.com | " + assunto + " | " + corpo);
    const std::string pdf = kChaveNFe + "-nfe.pdf";
    // Two recipients with an XML and a PDF each give four names, in the order they were stored.
    EXPECT_EQ(Anexos(1234), kChaveNFe + ".xml " + pdf + " " + kChaveNFe + ".xml " + pdf);
    // Per record: P for pending, not exported, owned by this store, then the sender.
    EXPECT_EQ(Texto("SELECT string_agg(ema_situacao || ema_export || ema_isowner || ema_de, ' ') FROM email"),
              "PFTnfe@loja.com.br PFTnfe@loja.com.br");

    // the stored attachments are the row's XML and the PDF the generator wrote, byte for byte, and reach the
    // server's copy with the body's plain alternative
    auto pendentes = servico->GuardaDAO()->GetEmailsPendentes();
    ASSERT_EQ(pendentes->Count(), 2);
    const TListaEmailAnexo& anexos = *(*pendentes)[0]->Anexos;
    ASSERT_EQ(anexos.Count(), 2);
    EXPECT_EQ(DecodeBase64(anexos[0]->Conteudo_Base64), NFeProducao());
    // The PDF is also left in the company's PDF folder, which makes the comparison with the stored
    // attachment possible.
    EXPECT_EQ(DecodeBase64(anexos[1]->Conteudo_Base64), ReadFileBytes(pasta.Path() + "PDF/" + pdf));
    EXPECT_EQ(DecodeBase64(anexos[1]->Conteudo_Base64).substr(0, 5), "%PDF-");
    TestSmtpServer server(TestSmtpServer::Mode::StartTls);
    Servidor(server, TEnumEmailCriptografia::ecTLS);
    servico->EnviaEmailsPendentes();
    const auto msgs = server.Messages();
    ASSERT_EQ(msgs.size(), 2u);
    std::string copia = msgs[0].Data; // the server's copy with its Base64 lines joined
    // Long Base64 is wrapped over several lines, so the stored text can be found only after the
    // line breaks are taken out.
    std::erase(copia, '\r');
    std::erase(copia, '\n');
    EXPECT_NE(copia.find("multipart/alternative"), std::string::npos);
    EXPECT_NE(copia.find("<p>A &amp; B &lt;x&gt;</p>"), std::string::npos);
    // Uses the raw message, because the line end is part of the check and proves that nothing
    // follows the subject.
    EXPECT_NE(msgs[0].Data.find("Subject: " + assunto + "\r\n"), std::string::npos);
    EXPECT_NE(copia.find(anexos[0]->Conteudo_Base64), std::string::npos);
    EXPECT_NE(copia.find(anexos[1]->Conteudo_Base64), std::string::npos);
    // The plain body drops the tags and turns entities back into characters. The two paragraphs
    // meet without a gap: the name takes 9 characters and the first 5 of the key make 14.
    EXPECT_EQ(servico->Mensagem().PlainBody.substr(0, 14), "A & B <x>" + kChaveNFe.substr(0, 5));
}

TEST_F(ServicoEmailGuarda, EachModelAndStateTakesItsTemplateAttachmentsAndNumbers) {
    // a cancelled NF-e: the cancellation's XML only
    Guarda(1, TEnumModeloDocumento::mdNFe, TEnumSituacaoGuarda::sgCancelada, NFeProducao(), "<procEventoNFe/>");
    // an NFC-e: no attachment, the state's consultation address
    Guarda(2, TEnumModeloDocumento::mdNFCe, TEnumSituacaoGuarda::sgEnviado,
           Troca(NFeProducao(), "<mod>55</mod>", "<mod>65</mod>"));
    // a CF-e: its number is nCFe, its state SP, no telephone
    Guarda(3, TEnumModeloDocumento::mdCFeSAT, TEnumSituacaoGuarda::sgEnviado,
           Troca(Dados("/platform/dfe/tests/data/cfe_venda.xml"), "<tpAmb>2</tpAmb>", "<tpAmb>1</tpAmb>"));
    // from homologation: the test mailbox only, and no NF-e portal host for it
    Guarda(4, TEnumModeloDocumento::mdNFe, TEnumSituacaoGuarda::sgEnviado,
           Dados("/fiscal/edocs/vault/tests/data/nfeproc_autorizada.xml"));
    for (int n : {1, 2, 3, 4})
        ASSERT_EQ(Registra(n, "a@x.com").Tipo, tfOk) << n;

    // The vault row is number 1, yet the subject says 1234: the number comes from the document's
    // XML, while protocol and date come from the row.
    EXPECT_EQ(Emails(1), "a@x.com | Cancelada 1234 | 135240000099999 16/03/2024 08:00:05");
    EXPECT_EQ(Anexos(1), kChaveNFe + "-canc.xml");
    EXPECT_EQ(DecodeBase64(Texto("SELECT emaanx_conteudo FROM emailanexo")), "<procEventoNFe/>");
    EXPECT_EQ(Emails(2), "a@x.com | Nota 1234 de EMPRESA DE TESTE LTDA para A & B <x> | NFC-e 1234 "
                         "https://nfce.producao.sefaz.invalid/consulta");
    EXPECT_EQ(Anexos(2), "");
    // This sale names no recipient, so the subject ends after "para ". The body shows the series
    // 900004019 and the number 123.
    EXPECT_EQ(Emails(3), "a@x.com | Nota 123 de EMPRESA DE TESTE LTDA para  | CF-e 900004019/123 SP [] "
                         "35240311222333000181599000040190001234567891 "
                         "https://satsp.fazenda.invalid/COMSAT/Public/ConsultaPublica/ConsultaPublicaCfe.aspx");
    EXPECT_EQ(Anexos(3), "");
    const std::string homologacao = Emails(4);
    EXPECT_EQ(homologacao.substr(0, homologacao.find(" | ")), "teste@loja.com.br");
    // With no homologation host in the ini file the link is left empty, and the mail is registered
    // all the same.
    EXPECT_NE(homologacao.find("<a href=\"\">"), std::string::npos) << homologacao;
    EXPECT_EQ(Anexos(4), kChaveNFe + ".xml " + kChaveNFe + "-nfe.pdf");
}

TEST_F(ServicoEmailGuarda, BadRequestsAnswerTheirTextsAndRegisterNothing) {
    // Four rows for the later cases: one not processed, one of a model that is not accepted, one
    // whose XML does not parse and one whose XML is well formed but holds no sale.
    Guarda(10, TEnumModeloDocumento::mdNFe, TEnumSituacaoGuarda::sgNaoProcessado, NFeProducao());
    Guarda(11, TEnumModeloDocumento::mdNFSe, TEnumSituacaoGuarda::sgEnviado, NFeProducao());
    Guarda(12, TEnumModeloDocumento::mdNFe, TEnumSituacaoGuarda::sgEnviado, "<não é xml");
    Guarda(13, TEnumModeloDocumento::mdCFeSAT, TEnumSituacaoGuarda::sgCancelada, "<CFe/>");
    const struct {
        const char *cnpj, *codfil, *numecf, *codser;
        int numnot;
        const char *para, *mensagem;
    } casos[] = {
        {"", "001", "5", "1", 10, "a@x.com", "Informe o CNPJ"},
        {kCNPJ, " ", "5", "1", 10, "a@x.com", "Informe a filial"},
        {kCNPJ, "001", "", "1", 10, "a@x.com", "Informe o ECF"},
        {kCNPJ, "001", "5", "", 10, "a@x.com", "Informe a série"},
        {kCNPJ, "001", "5", "1", 0, "a@x.com", "Informe o número"},
        {kCNPJ, "001", "5", "1", 10, " ", "Informe o(s) destinatário(s)"},
        {"99", "001", "5", "1", 10, "a@x.com",
         "Configuração não encontrada para o CNPJ [Korvel Middleware]. [TServicoEmail.RegistrarEmailGuarda]."},
        {kCNPJ, "001", "5", "1", 99, "a@x.com", "Guarda não localizada."},
        {kCNPJ, "001", "5", "1", 10, "a@x.com",
         "São permitidos envios de e-mail apenas de venda autorizada/cancelada no SEFAZ."},
        {kCNPJ, "001", "5", "1", 11, "a@x.com", "São permitidos envios de e-mail apenas de NFC-e, NF-e e CF-e-SAT."},
        {kCNPJ, "001", "5", "1", 12, "a@x.com", "XML da venda inválido."},
        {kCNPJ, "001", "5", "1", 13, "a@x.com", "XML da venda inválido."},
    };
    // Each case breaks one condition. The first seven use note 10 or number 0, and although note
    // 10 would be refused for its state, the answer is about the parameter or the company: those
    // checks come before the row is examined.
    for (const auto& c : casos) {
        const TRetorno r = servico->RegistrarEmailGuarda(c.cnpj, c.codfil, c.numecf, c.codser, c.numnot, c.para);
        EXPECT_EQ(r.Tipo, tfErro) << c.mensagem;
        EXPECT_EQ(r.Mensagem, std::string("Erro ao enviar e-mail da guarda: ") + c.mensagem);
    }
    EXPECT_NE(LogAplicacao().find("Erro ao enviar e-mail da guarda: Guarda não localizada."), std::string::npos);
    // incomplete SMTP settings: nothing, and no error, even for a row that is not there
    email->Host = " ";
    // Note 99 gave "Guarda não localizada." above. With a blank host the settings are checked
    // first, so the answer is OK.
    EXPECT_EQ(Registra(99).Tipo, tfOk);
    // Covers the whole test: neither the refused requests nor this last one left a record.
    EXPECT_EQ(Inteiro("SELECT count(*) FROM email"), 0);
}

} // namespace
