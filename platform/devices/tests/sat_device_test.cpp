#include "platform/devices/SATDevice.h"
#include "platform/devices/SATError.h"
#include "platform/devices/SATReturnCodes.h"
#include "platform/devices/tests/support/SATStandInTest.h"
#include "platform/rtl/Encoding.h"

#include <gtest/gtest.h>

using korvel::test::MappedByProcess;
using korvel::test::TSATStandIn;

namespace {

// Only ESATError is caught, so an exception of another type escapes and fails the test. The fixed
// text for success cannot be mistaken for an error with an empty message.
std::string ErrorOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const ESATError& e) {
        return e.Message();
    }
    return "(no error)";
}

// 23 status fields of a device, in the answer's order.
const char* const StatusFields = "900004019|DHCP|192.168.0.10|00:11:22:33:44:55|255.255.255.0|192.168.0.1|"
                                 "8.8.8.8|8.8.4.4|CONECTADO|ALTO|4 GB|12 MB|20240315103005|01.03.00|0.07|"
                                 "000123|35240311222333000181599000040190000011234567|"
                                 "35240311222333000181599000040190001234567891|20240315100000|20240315101500|"
                                 "20230101|20280101|0";

} // namespace

TEST(SATDevice, LoadsOnlyAnAbsolutePathToAFileAndUnloadsIt) {
    TSATStandIn standIn;
    const std::string library = standIn.Install("SAT/SAT.dll");
    TSATDevice sat;
    sat.Modelo = TACBrSATModelo::satDinamico_stdcall;
    sat.RaizUnidade = standIn.Folder();
    sat.NomeDLL = "C:\\SAT\\SAT.dll";
    EXPECT_EQ(sat.CaminhoBiblioteca(), library);
    sat.Inicializar();
    EXPECT_TRUE(MappedByProcess(library));
    EXPECT_EQ(sat.ConsultarSAT().codigoDeRetorno, 8000);
    sat.DesInicializar();
    // Checking the process's mappings proves that the library was really unloaded, which a cleared
    // flag in the device would not.
    EXPECT_FALSE(MappedByProcess(library));

    sat.Modelo = TACBrSATModelo::satDinamico_cdecl; // the same on this platform
    sat.Inicializar();
    EXPECT_TRUE(MappedByProcess(library));
    sat.DesInicializar();

    // Each row fails for a different reason. Slashes are converted before the absolute-path check,
    // so the second message shows SAT/SAT.dll. The folder C:\SAT exists because the library was
    // installed in it, hence "not a file" instead of "not found". The last row names a good
    // library, leaving the model as the only cause.
    const struct {
        TACBrSATModelo Modelo;
        std::string NomeDLL, Error;
    } refused[] = {
        {TACBrSATModelo::satDinamico_cdecl, "SAT.dll", "Biblioteca do SAT \"SAT.dll\" não é um caminho absoluto."},
        {TACBrSATModelo::satDinamico_cdecl, "SAT\\SAT.dll",
         "Biblioteca do SAT \"SAT/SAT.dll\" não é um caminho absoluto."},
        {TACBrSATModelo::satDinamico_cdecl, "C:\\SAT\\Outro.dll",
         "Biblioteca do SAT \"" + standIn.Folder() + "SAT/Outro.dll\" não encontrada."},
        {TACBrSATModelo::satDinamico_cdecl, "C:\\SAT",
         "Biblioteca do SAT \"" + standIn.Folder() + "SAT\" não é um arquivo."},
        {TACBrSATModelo::satNenhum, "C:\\SAT\\SAT.dll", "Modelo de acesso à biblioteca do SAT não definido."},
    };
    for (const auto& r : refused) {
        sat.Modelo = r.Modelo;
        sat.NomeDLL = r.NomeDLL;
        EXPECT_EQ(ErrorOf([&] { sat.Inicializar(); }), r.Error);
        EXPECT_FALSE(sat.Inicializado());
        // A refused load leaves the device uninitialised, and a call then raises its own error
        // instead of reaching a library.
        EXPECT_EQ(ErrorOf([&] { sat.ConsultarSAT(); }), "SAT não inicializado.");
    }
    EXPECT_FALSE(MappedByProcess(library));
}

TEST(SATDevice, AnnouncesTheSessionAndHandsOverTheActivationCode) {
    TSATStandIn standIn;
    // Any code but 10000 spares the scenario the 23 status fields; with 10000 and no fields, the
    // answer would be refused as too short.
    standIn.Scenario("status=10001");
    TSATDevice sat;
    sat.Modelo = TACBrSATModelo::satDinamico_cdecl;
    sat.NomeDLL = standIn.Install("lib/sat.so");
    std::vector<int> anunciadas;
    // The handler gets the drawn session number by reference, so it can just note it, as here, or
    // replace it, as the second handler does with 424242.
    sat.OnGetNumeroSessao = [&](int& sessao) { anunciadas.push_back(sessao); };
    sat.OnGetcodigoDeAtivacao = [](std::string& codigo) { codigo = "12345678"; };
    sat.Inicializar();
    const TSATResposta r = sat.ConsultarStatusOperacional();
    sat.OnGetNumeroSessao = [](int& sessao) { sessao = 424242; };
    const TSATResposta mudada = sat.ConsultarSAT();
    sat.DesInicializar();

    ASSERT_EQ(anunciadas.size(), 1u);
    EXPECT_GE(anunciadas[0], 100000);
    EXPECT_LE(anunciadas[0], 999999);
    EXPECT_EQ(r.numeroSessao, anunciadas[0]);
    EXPECT_EQ(mudada.numeroSessao, 424242);
    const auto calls = standIn.Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].Function, "ConsultarStatusOperacional");
    EXPECT_EQ(calls[0].Session, std::to_string(anunciadas[0]));
    EXPECT_EQ(calls[0].Code, "12345678");
    EXPECT_EQ(calls[2].Session, "424242");
}

TEST(SATDevice, TextsTravelInTheConfiguredEncoding) {
    TSATStandIn standIn;
    standIn.Scenario(Utf8ToWin1252("venda=06010\nvenda_erro=1234\nvenda_mensagem=Código inválido"));
    TSATDevice sat;
    sat.Modelo = TACBrSATModelo::satDinamico_cdecl;
    sat.NomeDLL = standIn.Install("sat.so");
    sat.EhUTF8 = false;
    sat.Inicializar();
    const TSATResposta r = sat.EnviarDadosVenda("<CFe><xProd>Pão de açúcar</xProd></CFe>");
    // The data sent is compared as raw bytes: "ã" must reach the library as one byte, not as the
    // two of UTF-8.
    EXPECT_EQ(standIn.LastData(), Utf8ToWin1252("<CFe><xProd>Pão de açúcar</xProd></CFe>"));
    EXPECT_EQ(r.codigoDeRetorno, 6010);
    EXPECT_EQ(r.codigoDeErro, 1234);
    EXPECT_EQ(r.mensagemRetorno, "Código inválido");

    sat.EhUTF8 = true;
    standIn.Scenario("venda=06010\nvenda_erro=1234\nvenda_mensagem=Código inválido");
    EXPECT_EQ(sat.EnviarDadosVenda("Pão").mensagemRetorno, "Código inválido");
    EXPECT_EQ(standIn.LastData(), "Pão");
}

// The general minimum is checked before the one for a success: two fields with code 06000 are
// refused for lacking 6, while six fields with that code are refused for lacking 7. An empty text
// counts as one field, and a trailing separator adds an empty one.
TEST(SATAnswer, ShortOrBrokenAnswersAreErrorsNamingTheFunction) {
    const struct {
        TSATFuncao Funcao;
        std::string Texto, Erro;
    } cases[] = {
        {TSATFuncao::EnviarDadosVenda, "123456|06000",
         "Resposta de EnviarDadosVenda com 2 campos; esperados ao menos 6."},
        {TSATFuncao::EnviarDadosVenda, "123456|06000|0000|ok||",
         "Resposta de EnviarDadosVenda com 6 campos; esperados ao menos 7 para o código 6000."},
        {TSATFuncao::CancelarUltimaVenda, "", "Resposta de CancelarUltimaVenda com 1 campos; esperados ao menos 6."},
        {TSATFuncao::ConsultarSAT, "123456|x|m||", "Resposta de ConsultarSAT com código de retorno inválido: \"x\"."},
        {TSATFuncao::ConsultarStatusOperacional, "123456|10000|ok||",
         "Resposta de ConsultarStatusOperacional com 5 campos; esperados ao menos 28 para o código 10000."},
        {TSATFuncao::EnviarDadosVenda, "123456|06001|ab|m||",
         "Resposta de EnviarDadosVenda com código de erro inválido: \"ab\"."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { LerRespostaSAT(c.Funcao, c.Texto); }), c.Erro) << c.Texto;

    // Six fields are enough here because 6001 is not the success code. Numeric fields drop their
    // leading zeros: "0000" reads as 0 and "002" as 2.
    const TSATResposta r =
        LerRespostaSAT(TSATFuncao::EnviarDadosVenda, "123456|06001|0000|Código de ativação inválido.|002|Aviso");
    EXPECT_EQ(r.numeroSessao, 123456);
    EXPECT_EQ(r.codigoDeRetorno, 6001);
    EXPECT_EQ(r.codigoDeErro, 0);
    EXPECT_EQ(r.mensagemRetorno, "Código de ativação inválido.");
    EXPECT_EQ(r.codigoSEFAZ, 2);
    EXPECT_EQ(r.mensagemSEFAZ, "Aviso");
    // Asking for a field past the end gives an empty text, not an error.
    EXPECT_EQ(r.Campo(9), "");
}

TEST(SATAnswer, StatusFieldsReadInTheirOrder) {
    // The prefix supplies five fields, the last two empty, and StatusFields adds 23, which meets
    // the minimum of 28 exactly.
    const TSATResposta r = LerRespostaSAT(TSATFuncao::ConsultarStatusOperacional,
                                          std::string("654321|10000|Resposta com Sucesso.|||") + StatusFields);
    const TSATStatus s = LerStatusSAT(r);
    EXPECT_EQ(s.NSERIE, "900004019");
    EXPECT_EQ(s.LAN_MAC, "00:11:22:33:44:55");
    EXPECT_EQ(s.STATUS_LAN, TSATStatusLan::slConectado);
    EXPECT_EQ(s.NIVEL_BATERIA, TSATNivelBateria::nbAlto);
    EXPECT_EQ(s.MT_TOTAL, "4 GB");
    // The digits are year, month, day, hour, minute and second without separators: 20240315103005
    // is 15 March 2024, 10:30:05.
    EXPECT_EQ(s.DH_ATUAL, EncodeDateTime(2024, 3, 15, 10, 30, 5, 0));
    EXPECT_EQ(s.CERT_VENCIMENTO, EncodeDate(2028, 1, 1));
    EXPECT_EQ(s.ESTADO_OPERACAO, TSATEstadoOperacao::eoDesbloqueado);

    std::string broken = std::string("654321|10000|ok|||") + StatusFields;
    // The replacement holds no separator, so the field count stays at 28 and LerRespostaSAT still
    // accepts the answer; the bad date is refused only by LerStatusSAT.
    broken.replace(broken.find("20240315103005"), 14, "2024-03-15");
    EXPECT_EQ(ErrorOf([&] { LerStatusSAT(LerRespostaSAT(TSATFuncao::ConsultarStatusOperacional, broken)); }),
              "Status do SAT com DH_ATUAL inválido: \"2024-03-15\".");
}

// An unlisted code gets a text carrying its number, even when it lies among known ones, as 6050
// does.
TEST(SATReturnCodes, StandardTextsAndUnknownCodes) {
    const std::pair<int, const char*> cases[] = {
        {6000, "Emitido com sucesso + conteúdo notas."},
        {6001, "Código de ativação inválido."},
        {6010, "Erro de validação do conteúdo."},
        {7000, "Cupom cancelado com sucesso + conteúdo CF-eSAT cancelado."},
        {8000, "SAT em operação."},
        {10000, "Resposta com Sucesso."},
        {6050, "Código de retorno desconhecido: 6050"},
        {0, "Código de retorno desconhecido: 0"},
    };
    for (const auto& [codigo, texto] : cases)
        EXPECT_EQ(SATReturnCodeText(codigo), texto);
}
