#include "fiscal/edocs/sat/KVUControladorSAT.h"
#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/devices/SATError.h"
#include "platform/devices/tests/support/SATStandInTest.h"
#include "platform/dfe/CFeComponent.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/RegularExpressions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/TestCertificates.h"
#include "platform/xml/TXMLSigner.h"
#include "shared/base/KVUFuncoes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <thread>

using korvel::test::MappedByProcess;
using korvel::test::TestCertificates;
using korvel::test::TSATStandIn;

namespace {

const std::string Dados = std::string(KORVEL_SOURCE_DIR) + "/fiscal/edocs/sat/tests/data/";
const char* const Emitente = "11222333000181";
// The company that beta mode falls back to; SetUp names it in fiscora.ini as CNPJEmpresaTeste.
const char* const EmpresaTeste = "99888777000166";

// A signed copy of a checked-in CF-e, signed as a device would (infCFe by its Id).
std::string Assina(const std::string& pArquivo) {
    TXMLDocument doc = TXMLDocument::Parse(ReadFileBytes(Dados + pArquivo));
    const TestCertificates& c = TestCertificates::Get();
    const TXMLSigner signer = TXMLSigner::FromPkcs12File(c.CompanyPkcs12, c.CompanyPkcs12Password);
    signer.SignElement(doc, doc.DocumentElement().FirstElementNS("infCFe", ""));
    return doc.SaveToText();
}

// Lets a separate program verify the signature, so a mistake shared by our own signing and
// checking code would still show. pSaida receives the program's output whether or not it succeeds,
// for use in the failure message.
bool Xmlsec1Verifica(const std::string& pXML, const std::string& pPasta, std::string& pSaida) {
    const std::string arquivo = pPasta + "verifica.xml";
    WriteFileBytes(arquivo, pXML);
    // Without a DTD xmlsec1 cannot tell which attribute is an ID, so Id has to be declared for
    // infCFe or the signature's reference would not resolve. The signer's certificate must chain
    // to the test CA given here.
    const auto r = korvel::test::RunProgram(
        {"xmlsec1", "--verify", "--trusted-pem", TestCertificates::Get().CaCert, "--id-attr:Id", "infCFe", arquivo});
    pSaida = r.Output;
    return r.ExitCode == 0;
}

// The middleware configuration with the issuer and the test company, a fiscora.ini whose drive root is the
// stand-in's folder, and the stand-in installed where "C:\SAT\SAT.dll" stands; the test runs in that folder.
class ControladorSAT : public ::testing::Test {
protected:
    void SetUp() override {
        FAnterior = GetCurrentDir();
        ASSERT_EQ(::chdir(StandIn.Folder().c_str()), 0);
        Biblioteca = StandIn.Install("SAT/SAT.dll");
        WriteFileBytes(StandIn.Folder() + "fiscora.ini", "[Caminhos]\nRaizUnidade=" + StandIn.Folder() +
                                                             "\n[DFe]\nCNPJEmpresaTeste=" + EmpresaTeste + "\n");
        ::setenv(VariavelConfiguracaoFiscora, (StandIn.Folder() + "fiscora.ini").c_str(), 1);

        auto cfg = std::make_unique<TCfgMiddleware>();
        // Both companies have to be in the list, because the beta mode test looks up the second
        // one.
        for (const char* cnpj : {Emitente, EmpresaTeste}) {
            auto e = std::make_unique<TCfgEmpresa>();
            e->CNPJ = cnpj;
            e->PathSalvar = StandIn.Folder() + "Arquivos";
            cfg->ListaCfgEmpresa.push_back(std::move(e));
        }
        GetMiddleware().SetConfig(std::move(cfg));
        // Without an ini, beta mode is off; the test that needs it installs its own.
        GetMiddleware().SetIni(nullptr);

        // LocalDLL keeps its default, and the recorded calls confirm that it leads to Biblioteca.
        // Controllers are given the address of Sat, so tests that need other values set them
        // before they make one.
        Sat.NumeroSerie = 900004019;
        Sat.CodigoAtivacao = "12345678";
        Sat.AssinaturaAC = "ASSINATURA AC";
        Sat.AcessoDLL = TEnumAcessoDLL::adStdcall;
    }
    void TearDown() override {
        // The middleware is global to the process, so its configuration is cleared here and not
        // left to the next test.
        GetMiddleware().SetIni(nullptr);
        GetMiddleware().SetConfig(nullptr);
        ::unsetenv(VariavelConfiguracaoFiscora);
        EXPECT_EQ(::chdir(FAnterior.c_str()), 0);
    }

    // The log is stored in Windows-1252. It is converted so that accented messages can be found
    // with the UTF-8 literals of the tests, and a log that does not exist yet counts as empty.
    std::string LogSimples() const {
        const std::string arquivo = DiretorioLog("") + NomeArquivoLog();
        return FileExists(arquivo) ? Win1252ToUtf8(ReadFileBytes(arquivo)) : std::string();
    }
    void Cenario(const std::string& pLinhas) const {
        WriteFileBytes(StandIn.Folder() + "venda.xml", Assina("cfe_sat_venda.xml"));
        WriteFileBytes(StandIn.Folder() + "cancelamento.xml", Assina("cfe_sat_cancelamento.xml"));
        StandIn.Scenario(pLinhas + "\ncfe=" + StandIn.Folder() + "venda.xml\ncfecanc=" + StandIn.Folder() +
                         "cancelamento.xml");
    }

    TSATStandIn StandIn;
    std::string Biblioteca;
    TCfgSAT Sat;

private:
    std::string FAnterior;
};

// The call runs inside the lambda, so an exception from the controller's constructor is caught as
// well. The marker text makes a missing exception fail as a plain mismatch.
std::string Erro(const std::function<void()>& pChamada) {
    try {
        pChamada();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(sem erro)";
}

} // namespace

TEST_F(ControladorSAT, OnlyExactly6000MarksTheSaleSent) {
    Cenario("venda=06000");
    TControladorSAT c(&Sat, Emitente);
    const std::string entrada = ReadFileBytes(Dados + "cfe_sat_venda.xml");
    ASSERT_TRUE(c.AddCFe(entrada));
    const TRetornoEnviaVenda r = c.EnviaVenda();
    EXPECT_TRUE(r.EnviadoComSucesso);
    EXPECT_EQ(r.NumeroCFe, 123);
    EXPECT_EQ(r.NumeroSAT, 900004019);
    // The key keeps its CFe prefix before the 44 digits here, while TAutenticadorSAT returns the
    // digits alone.
    EXPECT_TRUE(TRegEx("^CFe[0-9]{44}$").IsMatch(r.ChaveAcesso)) << r.ChaveAcesso;
    EXPECT_EQ(r.XMLRetorno, ReadFileBytes(StandIn.Folder() + "venda.xml"));
    std::string saida;
    EXPECT_TRUE(Xmlsec1Verifica(r.XMLRetorno, StandIn.Folder(), saida)) << saida;
    EXPECT_EQ(r.MensagemSAT.CodigoDeRetorno, 6000);
    EXPECT_EQ(r.MensagemSAT.MensagemDeRetorno, "Emitido com sucesso + conteúdo notas.");
    // Success leaves MensagemSistema empty, and that in turn empties the log text.
    EXPECT_EQ(r.MensagemSAT.GetMensagemLog(), "");
    // What reached the device: the loaded sale, the activation code, the announced session.
    EXPECT_EQ(StandIn.LastData(), entrada);
    const auto chamadas = StandIn.Calls();
    // One device call makes two entries, its start and its end.
    ASSERT_EQ(chamadas.size(), 2u);
    EXPECT_EQ(chamadas[0].Library, Biblioteca);
    EXPECT_EQ(chamadas[0].Code, "12345678");
    // The result carries the session number that was handed to the library, so an answer can be
    // matched with its call.
    EXPECT_EQ(chamadas[0].Session, std::to_string(r.NumeroSessao));
    // The library is released after the call, although the controller still exists.
    EXPECT_FALSE(MappedByProcess(Biblioteca));

    // MensagemDeRetorno comes from the controller's own texts and not from the device: in the
    // first case the device's words are dropped because the error code is 0, while with error 1999
    // they go into MensagemDeErro. A code without a text, such as 05000, is quoted as the number
    // 5000.
    const struct {
        const char* Cenario;
        int Codigo, Erro;
        const char* MensagemDeRetorno;
        const char* MensagemDeErro;
    } falhas[] = {
        {"venda=06001\nvenda_mensagem=Texto que o SAT mandou", 6001, 0, "Código de ativação inválido.", ""},
        {"venda=06010\nvenda_erro=1999\nvenda_mensagem=Rejeição: CNPJ inválido", 6010, 1999,
         "Erro de validação do conteúdo.", "Rejeição: CNPJ inválido"},
        {"venda=06099", 6099, 0, "Erro desconhecido na emissão.", ""},
        {"venda=05000", 5000, 0, "Código de retorno desconhecido: 5000", ""},
    };
    for (const auto& f : falhas) {
        SCOPED_TRACE(f.Cenario);
        Cenario(f.Cenario);
        c.AddCFe(entrada);
        const TRetornoEnviaVenda e = c.EnviaVenda();
        EXPECT_FALSE(e.EnviadoComSucesso);
        // One controller serves these cases in turn, so the empty fields also show that nothing is
        // carried over from the earlier success.
        EXPECT_EQ(e.NumeroCFe, 0);
        EXPECT_EQ(e.XMLRetorno, "");
        EXPECT_EQ(e.ChaveAcesso, "");
        EXPECT_EQ(e.MensagemSAT.CodigoDeRetorno, f.Codigo);
        EXPECT_EQ(e.MensagemSAT.CodigoDeErro, f.Erro);
        EXPECT_EQ(e.MensagemSAT.MensagemDeRetorno, f.MensagemDeRetorno);
        EXPECT_EQ(e.MensagemSAT.MensagemDeErro, f.MensagemDeErro);
        EXPECT_EQ(e.MensagemSAT.MensagemSistema, "CF-e-SAT não foi autenticado.");
        // A refusal throws nothing, so the log line is the trace it leaves besides the result.
        EXPECT_NE(LogSimples().find(e.MensagemSAT.GetMensagemLog()), std::string::npos);
    }
}

TEST_F(ControladorSAT, MensagemLogIsFiveLinesWithoutAFinalLineBreak) {
    // The initialiser gives the system message last, but the log text puts it first. Five lines
    // need four line breaks, and the last line has none.
    TMensagemSAT m{6001, "Código de ativação inválido.", 0, "", "CF-e-SAT não foi autenticado."};
    EXPECT_EQ(m.GetMensagemLog(), "CF-e-SAT não foi autenticado.\r\n"
                                  "codigoDeRetorno=\"6001\"\r\n"
                                  "mensagemDeRetorno=\"Código de ativação inválido.\"\r\n"
                                  "codigoDeErro=\"0\"\r\n"
                                  "mensagemRetorno=\"\"");
    // An empty MensagemSistema suppresses the other four lines too, although the code and its text
    // are still set.
    m.MensagemSistema.clear();
    EXPECT_EQ(m.GetMensagemLog(), "");
}

TEST_F(ControladorSAT, OnlyExactly7000MarksTheCancellationDone) {
    Cenario("cancelamento=07000");
    TControladorSAT c(&Sat, Emitente);
    // The key to cancel is taken from the sale loaded here, so the sale has to be added before
    // CancelaVenda.
    c.AddCFe(Assina("cfe_sat_venda.xml"));
    const TRetornoCancelaVenda r = c.CancelaVenda();
    EXPECT_TRUE(r.CanceladoComSucesso);
    EXPECT_EQ(r.XMLRetorno, ReadFileBytes(StandIn.Folder() + "cancelamento.xml"));
    // On success both fields hold the same document, the signed cancellation the device returned.
    EXPECT_EQ(r.XMLCancelamento, r.XMLRetorno);
    const auto chamadas = StandIn.Calls();
    ASSERT_EQ(chamadas.size(), 2u);
    EXPECT_EQ(chamadas[0].Function, "CancelarUltimaVenda");
    EXPECT_EQ(chamadas[0].Key, "CFe35240311222333000181599000040190001234567891");
    EXPECT_EQ(chamadas[0].Session, std::to_string(r.NumeroSessao));
    // The controller builds the cancellation request itself: the key goes into chCanc with its
    // prefix, and signAC takes AssinaturaAC from the device configuration.
    const std::string enviado = StandIn.LastData();
    EXPECT_NE(enviado.find("<CFeCanc><infCFe chCanc=\"CFe35240311222333000181599000040190001234567891\">"),
              std::string::npos)
        << enviado;
    EXPECT_NE(enviado.find("<signAC>ASSINATURA AC</signAC>"), std::string::npos) << enviado;

    Cenario("cancelamento=07002");
    c.AddCFe(Assina("cfe_sat_venda.xml"));
    const TRetornoCancelaVenda f = c.CancelaVenda();
    EXPECT_FALSE(f.CanceladoComSucesso);
    EXPECT_EQ(f.XMLRetorno, "");
    EXPECT_EQ(f.MensagemSAT.MensagemDeRetorno, "Cupom inválido");
    EXPECT_EQ(f.MensagemSAT.MensagemSistema, "CF-e-SAT não foi cancelado.");
    EXPECT_NE(LogSimples().find(f.MensagemSAT.GetMensagemLog()), std::string::npos);

    // Nothing loaded: an empty key and XML, and whatever the device answers.
    TControladorSAT vazio(&Sat, "");
    // The controller does not stop when no sale is loaded: the empty request reaches the device,
    // and the 7002 comes from the scenario still in force.
    const TRetornoCancelaVenda s = vazio.CancelaVenda();
    EXPECT_FALSE(s.CanceladoComSucesso);
    EXPECT_EQ(s.MensagemSAT.CodigoDeRetorno, 7002);
    EXPECT_EQ(StandIn.Calls().back().Key, "");
    EXPECT_EQ(StandIn.LastData(), "");
}

TEST_F(ControladorSAT, StatusFieldsMapOntoTheStatusObject) {
    // A resposta_ entry gives the function's answer as raw text, so the data file alone decides
    // which field stands where.
    StandIn.Scenario("resposta_ConsultarStatusOperacional=" + ReadFileBytes(Dados + "status_operacional.txt"));
    TControladorSAT c(&Sat, "");
    const auto s = c.ConsultaStatusOperacional();
    EXPECT_FALSE(s->SATDesbloqueado);
    EXPECT_EQ(s->NumeroSerie, "900004019");
    EXPECT_EQ(s->EnderecoMAC, "00:11:22:33:44:55");
    EXPECT_EQ(s->StatusLAN, "NAO_CONECTADO");
    EXPECT_EQ(s->NivelBateria, "MEDIO");
    EXPECT_EQ(s->MemoriaDeTrabalhoTotal, "4 GB");
    EXPECT_EQ(s->MemoriaDeTrabalhoUsada, "12 MB");
    // Date fields are compared as date values and not as text; the two certificate dates further
    // down have no time of day.
    EXPECT_EQ(s->DataHoraAtual, EncodeDateTime(2024, 3, 15, 10, 30, 5, 0));
    EXPECT_EQ(s->VersaoSoftwareBasico, "01.03.00");
    EXPECT_EQ(s->VersaoLayout, "0.08");
    EXPECT_EQ(s->UltimoCFeEmitido, "000123");
    EXPECT_EQ(s->PrimeiroCFeArmazenado, "35240311222333000181599000040190000011234567");
    EXPECT_EQ(s->UltimoCFeArmazenado, "35240311222333000181599000040190001234567891");
    EXPECT_EQ(s->DataHoraUltimaTransmissaoCFeSEFAZ, EncodeDateTime(2024, 3, 15, 10, 0, 0, 0));
    EXPECT_EQ(s->DataHoraUltimaComunicacaoSEFAZ, EncodeDateTime(2024, 3, 15, 10, 15, 0, 0));
    EXPECT_EQ(s->DataEmissaoCertificadoInstalado, EncodeDate(2023, 1, 1));
    EXPECT_EQ(s->DataVencimentoCertificadoInstalado, EncodeDate(2028, 1, 2));
    EXPECT_EQ(s->EstadoDeOperacao, "BLOQUEIO CONTRIBUINTE");

    StandIn.Scenario("status=10001");
    // A refused status query gives an object with empty fields, not a null pointer or an
    // exception, so a caller has to expect an empty serial number.
    const auto recusado = c.ConsultaStatusOperacional();
    EXPECT_FALSE(recusado->SATDesbloqueado);
    EXPECT_EQ(recusado->NumeroSerie, "");
    // The answer starts with a six-digit session number that the test cannot know beforehand, so
    // substr(6) cuts it off and the comparison starts at the first bar.
    EXPECT_EQ(c.ConsultaSAT().ConsultaSAT.substr(6), "|08000|SAT em operação.||");
}

TEST_F(ControladorSAT, CompanyByCNPJAndTheTestCompanyOfBetaMode) {
    // A blank CNPJ, spaces included, is allowed and means no company, which is enough for calls
    // such as a status query.
    for (const char* vazio : {"", "   "})
        EXPECT_EQ(TControladorSAT(&Sat, vazio).GetCfgEmpresa(), nullptr) << "[" << vazio << "]";
    EXPECT_EQ(TControladorSAT(&Sat, Emitente).GetCfgEmpresa()->CNPJ, Emitente);
    EXPECT_EQ(Erro([&] { TControladorSAT(&Sat, "11111111111111"); }), "CNPJ não encontrado!");
    // A CNPJ of zeros is looked up like others and refused; it does not count as blank.
    EXPECT_EQ(Erro([&] { TControladorSAT(&Sat, "00000000000000"); }), "CNPJ não encontrado!");

    auto ini = std::make_unique<TIniMiddleware>();
    ini->VersaoBeta = true;
    GetMiddleware().SetIni(std::move(ini));
    // The CNPJ that was refused above now leads to the test company, and the spaces around it do
    // no harm.
    EXPECT_EQ(TControladorSAT(&Sat, " 11111111111111 ").GetCfgEmpresa()->CNPJ, EmpresaTeste);
    // The missing device configuration is reported even though a blank CNPJ on its own would be
    // accepted.
    EXPECT_EQ(Erro([&] { TControladorSAT(static_cast<const TCfgSAT*>(nullptr), ""); }),
              "Configurações do SAT não definidas!");

    // AddCFe looks its emitter up too.
    TControladorSAT c(&Sat, "");
    const std::string outro =
        StringReplace(ReadFileBytes(Dados + "cfe_sat_venda.xml"), Emitente, "22333444000155", rfReplaceAll);
    // Beta mode is still on here, yet the unknown emitter is refused: the fall back to the test
    // company seen in the constructor does not apply to this lookup.
    EXPECT_EQ(Erro([&] { c.AddCFe(outro); }), "CNPJ não encontrado!");
}

TEST_F(ControladorSAT, OnlyTheConfiguredLibraryFileLoadsAndTheLockIsFreeAfterAFailure) {
    // The second path does exist relative to the working folder and is still refused, so a library
    // is loaded by absolute path only. Its message shows that backslashes are converted before
    // that check. The third path is absolute, gets the drive root replaced and then fails because
    // the file is not there.
    const struct {
        const char* LocalDLL;
        std::string Erro;
    } recusadas[] = {
        {"SAT.dll", "Biblioteca do SAT \"SAT.dll\" não é um caminho absoluto."},
        {"SAT\\SAT.dll", "Biblioteca do SAT \"SAT/SAT.dll\" não é um caminho absoluto."},
        {"C:\\SAT\\Nenhum.dll", "Biblioteca do SAT \"" + StandIn.Folder() + "SAT/Nenhum.dll\" não encontrada."},
    };
    for (const auto& r : recusadas) {
        Sat.LocalDLL = r.LocalDLL;
        TControladorSAT c(&Sat, "");
        EXPECT_EQ(Erro([&] { c.ConsultaSAT(); }), r.Erro);
        EXPECT_TRUE(StandIn.Calls().empty());
    }
    // The path is good again below, so the missing access model alone causes this refusal.
    Sat.AcessoDLL = TEnumAcessoDLL::adNenhum;
    Sat.LocalDLL = "C:\\SAT\\SAT.dll";
    EXPECT_EQ(Erro([&] { TControladorSAT(&Sat, "").ConsultaSAT(); }),
              "Modelo de acesso à biblioteca do SAT não definido.");

    Sat.AcessoDLL = TEnumAcessoDLL::adCdecl;
    // The text 123456|06000 splits into two fields where a sale needs at least six. The failure
    // therefore comes after the library was loaded and called, which is when a mapped library or a
    // held lock could be left behind.
    StandIn.Scenario("resposta_EnviarDadosVenda=123456|06000");
    TControladorSAT c(&Sat, Emitente);
    c.AddCFe(ReadFileBytes(Dados + "cfe_sat_venda.xml"));
    EXPECT_EQ(Erro([&] { c.EnviaVenda(); }), "Resposta de EnviarDadosVenda com 2 campos; esperados ao menos 6.");
    EXPECT_EQ(StandIn.Calls().front().Library, Biblioteca);
    EXPECT_FALSE(MappedByProcess(Biblioteca));
    // The lock is shared by the controllers, so a failed call that kept it would block later ones.
    // ASSERT ends the test before unlock could run on a lock this thread does not hold.
    ASSERT_TRUE(TControladorSAT::TravaSAT().try_lock());
    TControladorSAT::TravaSAT().unlock();
}

TEST_F(ControladorSAT, TwoDevicesFromEightThreadsNeverOverlap) {
    std::string campos = ReadFileBytes(Dados + "status_operacional.txt");
    // Drops the five fields that come before the status fields, one per round, up to and including
    // its bar. If no bar is left, npos + 1 is 0 and nothing is erased.
    for (int i = 0; i < 5; ++i)
        campos.erase(0, campos.find('|') + 1);
    Cenario("demora_ms=2\nstatus_campos=" + campos);
    const std::string outra = StandIn.Install("D/SAT/SAT.dll");
    // The copy keeps the activation data and the access model, so only the serial number and the
    // library differ.
    TCfgSAT segundo = Sat;
    segundo.NumeroSerie = 900004020;
    segundo.LocalDLL = "C:\\D\\SAT\\SAT.dll";
    TControladorSAT a(&Sat, Emitente), b(&segundo, Emitente);
    // The sales are loaded before the threads start, so the threads only make device calls and do
    // not replace a loaded CF-e.
    a.AddCFe(ReadFileBytes(Dados + "cfe_sat_venda.xml"));
    b.AddCFe(ReadFileBytes(Dados + "cfe_sat_venda.xml"));

    std::atomic<int> erros{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Odd threads take a and even ones take b, so four threads share one controller as
            // well as one library.
            TControladorSAT& c = t % 2 ? a : b;
            for (int i = 0; i < 6; ++i) {
                try {
                    // The sum t + i moves through three operations, so a thread runs each of them
                    // twice in six rounds: thread 0 does send, status, query and then the same
                    // again. The serial number expected is the same for both devices, because the
                    // status fields come from the scenario they share.
                    const bool ok = (t + i) % 3 == 0   ? c.EnviaVenda().EnviadoComSucesso
                                    : (t + i) % 3 == 1 ? c.ConsultaStatusOperacional()->NumeroSerie == "900004019"
                                                       : !c.ConsultaSAT().ConsultaSAT.empty();
                    if (!ok)
                        ++erros;
                } catch (const std::exception&) {
                    ++erros;
                }
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(erros.load(), 0);

    const auto chamadas = StandIn.Calls();
    // Eight threads with six calls make 48, and two entries per call make 96.
    ASSERT_EQ(chamadas.size(), 2u * 8 * 6);
    int porBiblioteca[2] = {0, 0};
    // A start must be followed directly by its own end. The session number is compared as well,
    // because two calls on the same library could not be told apart by its name.
    for (std::size_t i = 0; i < chamadas.size(); i += 2) {
        ASSERT_TRUE(chamadas[i].Start) << i;
        ASSERT_FALSE(chamadas[i + 1].Start) << i;
        EXPECT_EQ(chamadas[i].Library, chamadas[i + 1].Library) << i;
        EXPECT_EQ(chamadas[i].Session, chamadas[i + 1].Session) << i;
        ++porBiblioteca[chamadas[i].Library == outra ? 1 : 0];
    }
    // Four threads with six rounds make 24 calls per device.
    EXPECT_EQ(porBiblioteca[0], 24);
    EXPECT_EQ(porBiblioteca[1], 24);

    // After each call neither library stays mapped.
    for (TControladorSAT* c : {&a, &b}) {
        // Both libraries are checked after a call on either device, so one left over from the
        // threads would be noticed too.
        c->ConsultaSAT();
        EXPECT_FALSE(MappedByProcess(Biblioteca));
        EXPECT_FALSE(MappedByProcess(outra));
    }
}
