#include "fiscal/edocs/sat/tests/SATLojaTeste.h"

#include <atomic>
#include <thread>

using namespace satteste;

namespace {

class AutenticadorSAT : public SATLoja {};

int ChamadasDe(const std::vector<korvel::test::TSATCall>& pChamadas, const std::string& pFuncao) {
    int n = 0;
    for (const auto& c : pChamadas)
        if (c.Start && c.Function == pFuncao)
            ++n;
    return n;
}

} // namespace

TEST_F(AutenticadorSAT, AuthorisesOnceAndAnswersTheStoredReceiptAfterwards) {
    // Leaves Sats[0] as the only candidate, which fixes the serial number expected below.
    Sats[1]->Ativo = false;
    const TRetornoAutenticaSAT r = Autentica(10);
    EXPECT_TRUE(r.Sucesso) << r.Mensagem;
    EXPECT_EQ(r.NumeroCFe, 123);
    EXPECT_EQ(r.NumeroSAT, Serie1);
    // The 44 digits hold the values checked elsewhere: 35, 2403, the issuer's CNPJ 11222333000181,
    // model 59, the device's serial number 900004019, the CF-e number 000123, then 456789 and the
    // check digit 1.
    EXPECT_EQ(r.ChaveAcesso, "35240311222333000181599000040190001234567891");
    EXPECT_EQ(Coluna("gua_chavea", 10), r.ChaveAcesso);
    EXPECT_EQ(r.MensagemSAT.CodigoDeRetorno, 6000);
    EXPECT_EQ(r.XMLImpressao, ReadFileBytes(StandIn.Folder() + "venda.xml"));
    EXPECT_EQ(Coluna("gua_situacao", 10), "1");
    EXPECT_EQ(Coluna("gua_satrecibovenda", 10), r.XMLImpressao);
    EXPECT_EQ(Coluna("gua_cnpj", 10), Emitente);
    EXPECT_EQ(Coluna("gua_modfis", 10), "59");
    EXPECT_EQ(Coluna("gua_operacao", 10), "V");
    EXPECT_EQ(Coluna("gua_xmltrn", 10), Transacao);
    // The CF-e sent is the row's XML: the generator's text for this sale.
    const std::string enviado = StandIn.LastData();
    EXPECT_EQ(Coluna("gua_xml", 10), enviado);
    // This is the CNPJ that SetUp wrote under [Desenvolvedor] in fiscora.ini; the issuer's own
    // CNPJ is a different one.
    EXPECT_NE(enviado.find("<CNPJ>22333444000155</CNPJ>"), std::string::npos) << enviado;
    EXPECT_NE(enviado.find("<qCom>2.9990</qCom>"), std::string::npos) << enviado;
    EXPECT_NE(enviado.find("<infCpl>Trib aprox R$ 3,60;Volte sempre;</infCpl>"), std::string::npos) << enviado;
    // One active device: the turn table is not touched.
    EXPECT_EQ(Texto("SELECT gir_numerosat FROM girosat"), "");
    // Taken before the repeat, so the comparison below proves that the second answer came from the
    // row with no device call of any kind.
    const std::size_t chamadas = StandIn.Calls().size();
    EXPECT_EQ(ChamadasDe(StandIn.Calls(), "EnviarDadosVenda"), 1);

    const TRetornoAutenticaSAT s = Autentica(10);
    EXPECT_TRUE(s.Sucesso);
    EXPECT_EQ(s.XMLImpressao, r.XMLImpressao);
    EXPECT_EQ(s.NumeroCFe, 123);
    EXPECT_EQ(s.NumeroSAT, Serie1);
    EXPECT_EQ(s.ChaveAcesso, r.ChaveAcesso);
    EXPECT_EQ(s.MensagemSAT.CodigoDeRetorno, 6000);
    EXPECT_EQ(s.MensagemSAT.MensagemDeRetorno, r.MensagemSAT.MensagemDeRetorno);
    EXPECT_EQ(StandIn.Calls().size(), chamadas);
    EXPECT_EQ(Linhas(), 1);
}

// A refused sale comes back as a result with Sucesso false, so a caller has to test it and cannot
// rely on an exception. The row goes to E with the log text in gua_msg, and a repeat under the
// same number reuses that row.
TEST_F(AutenticadorSAT, ARefusalIsNoExceptionAndTheRowIsSentAgainLater) {
    Sats[1]->Ativo = false;
    Cenario("venda=06001");
    const TRetornoAutenticaSAT r = Autentica(11);
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(r.MensagemSAT.CodigoDeRetorno, 6001);
    EXPECT_EQ(r.NumeroCFe, 0);
    EXPECT_EQ(r.XMLImpressao, "");
    EXPECT_EQ(r.Mensagem, r.MensagemSAT.GetMensagemLog());
    EXPECT_FALSE(r.Mensagem.empty());
    EXPECT_EQ(Coluna("gua_situacao", 11), "E");
    EXPECT_EQ(Coluna("gua_msg", 11), r.Mensagem);

    // Unlike a row in state 1, a row in state E is not answered from the vault: the device is
    // asked again, and success clears the old message.
    Cenario("venda=06000");
    const TRetornoAutenticaSAT s = Autentica(11);
    EXPECT_TRUE(s.Sucesso);
    EXPECT_EQ(Coluna("gua_situacao", 11), "1");
    EXPECT_EQ(Coluna("gua_msg", 11), "");
    EXPECT_EQ(Linhas(), 1);
    // A new scenario keeps the record of calls, so both attempts count: one refused and one
    // accepted.
    EXPECT_EQ(ChamadasDe(StandIn.Calls(), "EnviarDadosVenda"), 2);
}

// Having no active device raises no exception and leaves Mensagem empty. The reason stands in the
// application log, and the row waits at N without a CF-e text.
TEST_F(AutenticadorSAT, WithoutActiveDeviceTheRowIsWrittenOnceUnprocessed) {
    for (auto& s : Sats)
        s->Ativo = false;
    const TRetornoAutenticaSAT r = Autentica(12);
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(r.Mensagem, "");
    EXPECT_EQ(r.NumeroCFe, 0);
    EXPECT_EQ(Coluna("gua_situacao", 12), "N");
    EXPECT_EQ(Coluna("gua_xml", 12), "");
    EXPECT_EQ(Linhas(), 1);
    EXPECT_NE(LogAplicacao().find("Nenhum SAT atende as especificações."), std::string::npos);
    EXPECT_TRUE(StandIn.Calls().empty());
    // One write: a row written three times (device chosen) has its lock moved on twice more.
    const int lock = std::stoi(Coluna("gua_lock", 12));
    // Only the difference counts, so the starting value of gua_lock does not matter: if sale 12
    // ends at n after one write, sale 13 ends at n + 2 after three.
    Sats[0]->Ativo = true;
    ASSERT_TRUE(Autentica(13).Sucesso);
    EXPECT_EQ(std::stoi(Coluna("gua_lock", 13)), lock + 2);
}

// Which device goes first is left open. Sales 20 and 22 must share one library and 21 and 23 the
// other, with the turn kept in girosat, since each sale has its own authenticator object.
TEST_F(AutenticadorSAT, TwoActiveDevicesAlternate) {
    std::vector<std::string> bibliotecas;
    for (int n = 20; n < 24; ++n) {
        ASSERT_TRUE(Autentica(n).Sucesso);
        // The last entry is the end of the call just made, so its library tells which device took
        // this sale.
        bibliotecas.push_back(StandIn.Calls().back().Library);
    }
    EXPECT_NE(bibliotecas[0], bibliotecas[1]);
    EXPECT_EQ(bibliotecas[0], bibliotecas[2]);
    EXPECT_EQ(bibliotecas[1], bibliotecas[3]);
    EXPECT_NE(Texto("SELECT gir_numerosat FROM girosat"), "");
}

// The input is checked before the first write, so a rejected transaction leaves neither a row nor
// a device call.
TEST_F(AutenticadorSAT, BadInputEndsTheCallBeforeAnyVaultWrite) {
    // Takes the text from the first transaction to the end. The two leading spaces are part of the
    // search, so the data file's indentation has to match; otherwise find gives npos and substr
    // throws.
    const std::string um = Transacao.substr(Transacao.find("  <Transacao Id=\"1\">"));
    // Puts a copy of that transaction, renumbered from 1 to 2, just before the closing tag, which
    // gives a list of two.
    const std::string dois = StringReplace(
        Transacao, "</Transacoes>",
        StringReplace(um.substr(0, um.find("</Transacoes>")), "Id=\"1\"", "Id=\"2\"", rfReplaceAll) + "</Transacoes>",
        rfReplaceAll);
    const struct {
        std::string XML;
        std::string Erro;
    } casos[] = {
        {"", "XML da transação está vazio."},
        {dois, "XML da transação possui mais que uma transação."},
        {"<Transacoes/>", "Dados da transação estão vazios."},
        {StringReplace(Transacao, "<Tipo>105</Tipo>", "<Tipo>102</Tipo>", rfReplaceAll),
         "Documento emitido da transação não é eletrônico."},
        {StringReplace(Transacao, Emitente, "99888777000166", rfReplaceAll), "CNPJ não encontrado!"},
        {StringReplace(Transacao, "<CNPJ>11222333000181</CNPJ>", "", rfReplaceAll), "CNPJ não informado"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Erro);
        // The log grows from case to case, so only the part added by this one is searched.
        const std::string antes = LogAplicacao();
        EXPECT_EQ(Erro([&] { Autenticador(30, c.XML)->Autentica(); }), c.Erro);
        EXPECT_EQ(Linhas(), 0);
        const std::string log = LogAplicacao().substr(antes.size());
        const std::string linha = "Erro ao autenticar: " + c.Erro;
        const std::size_t primeira = log.find(linha);
        EXPECT_NE(primeira, std::string::npos) << log;
        // A second hit would mean that the error was logged again on its way up through the
        // callers.
        EXPECT_EQ(log.find(linha, primeira + 1), std::string::npos) << log;
    }
    EXPECT_TRUE(StandIn.Calls().empty());
}

// With TipoPessoa 0 the document is trimmed and filled with zeros on the left to 14 digits: " 123
// " keeps three digits and gets eleven zeros. The devices are off because the row written without
// one is enough to read the column.
TEST_F(AutenticadorSAT, AnIssuerWithoutCNPJTakesItsDocumentPadded) {
    for (auto& s : Sats)
        s->Ativo = false;
    const std::string fisica = StringReplace(
        StringReplace(Transacao, "<TipoPessoa>1</TipoPessoa>", "<TipoPessoa>0</TipoPessoa>", rfReplaceAll),
        "<CNPJ>11222333000181</CNPJ>", "<CNPJ> 123 </CNPJ>", rfReplaceAll);
    Autenticador(31, fisica)->Autentica();
    EXPECT_EQ(Coluna("gua_cnpj", 31), "00000000000123");
}

TEST_F(AutenticadorSAT, TheMailIsQueuedOnceForTheGivenOrTheRecipientsAddress) {
    Sats[1]->Ativo = false;
    // No address is given for this sale, so it queues no mail although it succeeds.
    ASSERT_TRUE(Autentica(40).Sucesso);
    EXPECT_EQ(Emails(), 0);

    // The counts run on over the three sales: 0 so far, 1 after the address given here, 2 after
    // the one in the transaction's eMails element.
    auto a = Autenticador(41, Transacao);
    a->EmailPara = "cliente@exemplo.com.br";
    ASSERT_TRUE(a->Autentica().Sucesso);
    EXPECT_EQ(Emails(), 1);
    EXPECT_EQ(Coluna("gua_emailpara", 41), "cliente@exemplo.com.br");

    const std::string comEmail =
        StringReplace(Transacao, "<Observacao>Volte sempre</Observacao>",
                      "<Observacao>Volte sempre</Observacao><eMails>maria@exemplo.com.br</eMails>", rfReplaceAll);
    ASSERT_TRUE(Autenticador(42, comEmail)->Autentica().Sucesso);
    EXPECT_EQ(Emails(), 2);
    EXPECT_EQ(Coluna("gua_emailpara", 42), "maria@exemplo.com.br");
}

TEST_F(AutenticadorSAT, EightThreadsOnTwoDevicesAuthoriseEverySaleOnce) {
    // The delay holds a device call open for 5 ms, long enough for an unguarded second call to
    // fall inside it.
    Cenario("venda=06000\ndemora_ms=5");
    std::atomic<int> falhas{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // An exception leaving the thread function would end the whole process, so it is
            // counted as a failure instead. The counter is atomic because the threads share it.
            try {
                if (!Autentica(100 + t).Sucesso)
                    ++falhas;
            } catch (const std::exception&) {
                ++falhas;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(falhas.load(), 0);
    EXPECT_EQ(Inteiro("SELECT count(*) FROM guarda WHERE gua_situacao = '1'"), 8);
    EXPECT_EQ(Linhas(), 8);

    const auto chamadas = StandIn.Calls();
    // Eight sales with a start and an end entry each make 16. The assertion also keeps the index i
    // + 1 below in range.
    ASSERT_EQ(chamadas.size(), 16u);
    int porBiblioteca[2] = {0, 0};
    // A start must be followed at once by the end on the same library. This rules out overlap
    // between the two devices as well as on one, since interleaved calls would show two starts in
    // a row.
    for (std::size_t i = 0; i < chamadas.size(); i += 2) {
        ASSERT_TRUE(chamadas[i].Start) << i;
        ASSERT_FALSE(chamadas[i + 1].Start) << i;
        EXPECT_EQ(chamadas[i].Library, chamadas[i + 1].Library) << i;
        ++porBiblioteca[chamadas[i].Library == Biblioteca2 ? 1 : 0];
    }
    // The turn also holds when sales run at the same time: eight sales make four per device.
    EXPECT_EQ(porBiblioteca[0], 4);
    EXPECT_EQ(porBiblioteca[1], 4);
}

class CanceladorSAT : public SATLoja {};

TEST_F(CanceladorSAT, CancelsOnTheSigningDeviceEvenWhenInactive) {
    Sats[1]->Ativo = false;
    ASSERT_TRUE(Autenticador(50, Transacao)->Autentica().Sucesso);
    auto a = Autenticador(51, Transacao);
    a->EmailPara = "cliente@exemplo.com.br";
    ASSERT_TRUE(a->Autentica().Sucesso);
    EXPECT_EQ(Emails(), 1);
    // No device is active from here on. The cancellation must still reach the one that signed the
    // sale, because Ativo decides about new sales only.
    Sats[0]->Ativo = false;

    const TRetornoCancelaSAT r = Cancela(51);
    EXPECT_TRUE(r.Sucesso);
    EXPECT_EQ(r.MensagemSAT.CodigoDeRetorno, 7000);
    EXPECT_EQ(r.XMLImpressao, ReadFileBytes(StandIn.Folder() + "cancelamento.xml"));
    EXPECT_EQ(r.XMLImpressaoVen, Coluna("gua_satrecibovenda", 51));
    EXPECT_EQ(Coluna("gua_situacao", 51), "C");
    EXPECT_EQ(Coluna("gua_operacao", 51), "C");
    EXPECT_EQ(Coluna("gua_satrecibocanc", 51), r.XMLImpressao);
    EXPECT_EQ(Coluna("gua_xml_canc", 51), r.XMLImpressao);
    EXPECT_EQ(StandIn.Calls().back().Library, Biblioteca1);
    EXPECT_EQ(StandIn.Calls().back().Function, "CancelarUltimaVenda");
    // Cancela sets no address, yet the cancellation queues a second mail for the sale that was
    // made with one.
    EXPECT_EQ(Emails(), 2);
    EXPECT_EQ(Coluna("gua_situacao", 50), "1");
}

TEST_F(CanceladorSAT, RefusalsKeepTheRow) {
    Sats[1]->Ativo = false;
    ASSERT_TRUE(Autentica(60).Sucesso);
    // Marks the row as exported, so the F expected at the end shows that a refused cancellation
    // resets the flag.
    Exec("UPDATE guarda SET gua_export = 'T' WHERE gua_numnot = 60");
    // Kept for comparison: an unchanged gua_lock proves that the failed cancellation wrote nothing
    // to the row.
    const std::string lock = Coluna("gua_lock", 60);

    // A device no longer configured, a missing row, a row without receipt.
    TListaCfgSAT outros;
    // The configuration is moved aside and not destroyed, because it goes back later. The emptied
    // pointer is then erased so that the list holds no null.
    outros.push_back(std::move(Sats[0]));
    Sats.erase(Sats.begin());
    EXPECT_EQ(Erro([&] { Cancela(60); }), "Middleware não possui configuração do SAT \"900004019\".");
    EXPECT_EQ(Coluna("gua_lock", 60), lock);
    EXPECT_EQ(Coluna("gua_situacao", 60), "1");
    EXPECT_NE(LogAplicacao().find("Erro em ConfiguraObjeto: Middleware não possui"), std::string::npos);
    // Returns to index 0, since the sale and the cancellation below need this device, the only
    // active one.
    Sats.insert(Sats.begin(), std::move(outros[0]));
    EXPECT_EQ(Erro([&] { Cancela(99); }), "Venda não foi encontrada na tabela Guarda.");
    Cenario("venda=06001");
    // The result is ignored: this sale is refused only to leave a row without a receipt.
    Autentica(61);
    EXPECT_EQ(Erro([&] { Cancela(61); }), "Venda não teve XML do recibo gravado.");
    EXPECT_EQ(Coluna("gua_situacao", 61), "E");

    // The device refuses: the row keeps its state, records the answer's text and is exported again.
    Cenario("cancelamento=07002");
    const TRetornoCancelaSAT r = Cancela(60);
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(r.MensagemSAT.CodigoDeRetorno, 7002);
    EXPECT_EQ(r.XMLImpressao, "");
    EXPECT_EQ(Coluna("gua_situacao", 60), "1");
    EXPECT_EQ(Coluna("gua_msg", 60), r.MensagemSAT.GetMensagemLog());
    EXPECT_EQ(Coluna("gua_export", 60), "F");
}

TEST_F(AutenticadorSAT, WithoutTheSoftwareHouseTheRowStaysUnprocessedAndNothingIsSent) {
    Sats[1]->Ativo = false;
    // Drops the [Desenvolvedor] section that SetUp wrote. The reload has to follow, or the old
    // CNPJ would still be in force.
    WriteFileBytes(StandIn.Folder() + "fiscora.ini", "[Caminhos]\nRaizUnidade=" + StandIn.Folder() + "\n");
    TConfiguracaoFiscora::Recarrega();
    const std::string texto = "CNPJ da software house não configurado (fiscora.ini, [Desenvolvedor] CNPJ).";
    EXPECT_EQ(Erro([&] { Autentica(70); }), texto);
    EXPECT_NE(LogAplicacao().find("Erro em CriaXML: " + texto), std::string::npos);
    // The first write comes before the CF-e is built, so the failure leaves a row at N with no
    // XML.
    EXPECT_EQ(Coluna("gua_situacao", 70), "N");
    EXPECT_EQ(Coluna("gua_xml", 70), "");
    EXPECT_TRUE(StandIn.Calls().empty());
}

TEST_F(AutenticadorSAT, AFailedVaultWriteRollsBackOnlyItsOwnStep) {
    Sats[1]->Ativo = false;
    // The trigger lets the earlier writes through and stops only the update to state 1, the step
    // that follows the device's acceptance.
    Exec("CREATE FUNCTION recusa_enviado() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
         "IF NEW.gua_situacao = '1' THEN RAISE EXCEPTION 'gravacao recusada'; END IF; RETURN NEW; END $$");
    Exec("CREATE TRIGGER recusa_enviado BEFORE UPDATE ON guarda FOR EACH ROW EXECUTE FUNCTION recusa_enviado()");
    const std::string erro = Erro([&] { Autentica(80); });
    EXPECT_NE(erro.find("gravacao recusada"), std::string::npos) << erro;
    EXPECT_NE(LogAplicacao().find("Erro em GravaNaGuarda: " + erro), std::string::npos);
    // The row as the step before left it: unprocessed, with the CF-e sent.
    EXPECT_EQ(Coluna("gua_situacao", 80), "N");
    // The device has already received this text, and the earlier write keeps it in the row
    // although the receipt could not be stored.
    EXPECT_EQ(Coluna("gua_xml", 80), StandIn.LastData());
    EXPECT_EQ(Coluna("gua_satrecibovenda", 80), "");
}
