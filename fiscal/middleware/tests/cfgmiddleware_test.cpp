/*
 * Exercises the middleware configuration on its way from JSON text to objects and back. Most tests
 * build a TCfgMiddleware with fromJSON and look at defaults, dropped entries, refused codes and
 * renamed members; some write it again with toJSON and compare the result. The others check values
 * computed from fields, such as the contingency window and the check key of the database settings.
 * The suite first points the signing keys and the fiscora settings at the test data, because the
 * expected values rest on both.
 */
#include "fiscal/middleware/KVUCfgMiddlewareHelper.h"
#include "fiscal/middleware/KVUCfgModelosEmail.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Streams.h"
#include "shared/enums/EEnumeradorInvalido.h"
#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"
#include "signing/SigningSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

class CfgMiddleware : public ::testing::Test {
protected:
    // Each variable is set before the matching reload, so that what is read afterwards comes from
    // the test data.
    static void SetUpTestSuite() {
        ::setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
        TSigningSettings::Reload();
        ::setenv(TConfiguracaoFiscora::EnvironmentVariable,
                 KORVEL_SOURCE_DIR "/fiscal/middleware/tests/data/fiscora.ini", 1);
        TConfiguracaoFiscora::Recarrega();
    }
    static std::unique_ptr<TCfgMiddleware> Le(const std::string& texto) {
        // The parsed value dies when the function returns, so the configuration handed back must
        // not refer to it.
        const TJSONValue j = TJSONValue::parse(texto);
        return TCfgMiddlewareHelper::fromJSON(&j);
    }
};

TEST_F(CfgMiddleware, AnEmptyDocumentGivesTheDefaults) {
    // An empty object and a JSON null must behave like the null pointer tried after the loop.
    for (const char* texto : {"{}", "null"}) {
        const TJSONValue j = TJSONValue::parse(texto);
        auto cfg = TCfgMiddlewareHelper::fromJSON(&j);
        EXPECT_EQ(cfg->WebServicePorta, 8080);
        EXPECT_TRUE(cfg->ListaCfgEmpresa.empty());
        EXPECT_TRUE(cfg->ListaCfgSAT.empty());
        EXPECT_TRUE(cfg->Inutilizacao->Ativada);
        EXPECT_EQ(cfg->Inutilizacao->Tempo, 3600);
        EXPECT_EQ(cfg->BancodeDados->FTipo, TCfgBancodeDados::TipoNenhum);
        EXPECT_EQ(cfg->IntegracaoTabFis->Tempo, 60);
        EXPECT_FALSE(cfg->SomenteLocal);
    }
    EXPECT_EQ(TCfgMiddlewareHelper::fromJSON(nullptr)->WebServicePorta, 8080);
}

TEST_F(CfgMiddleware, DevicesAndCompaniesWithoutTheirKeyAreDropped) {
    // The names differ in case between entries (listacfgsat, NUMEROSERIE, NumeroSerie) and must
    // still be recognised. One device has no serial number and one company no CNPJ, which leaves
    // two devices and one company.
    auto cfg = Le(R"({"listacfgsat":[{"Ativo":false},{"NUMEROSERIE":12},{"NumeroSerie":13,"AcessoDLL":9}],
                      "ListaCfgEmpresa":[{"Nome":"sem CNPJ"},{"CNPJ":"1"}]})");
    ASSERT_EQ(cfg->ListaCfgSAT.size(), 2u);
    const TCfgSAT& sat = *cfg->ListaCfgSAT[0];
    EXPECT_EQ(sat.NumeroSerie, 12);
    EXPECT_EQ(sat.LocalDLL, "C:\\SAT\\SAT.dll");
    // Device 12 gives no AcessoDLL and gets adStdcall, while the unknown 9 of device 13 becomes
    // adNenhum instead of raising like the codes of the next test.
    EXPECT_EQ(sat.AcessoDLL, TEnumAcessoDLL::adStdcall);
    EXPECT_EQ(sat.VersaoLayout, Currency::FromRaw(600));
    EXPECT_EQ(cfg->ListaCfgSAT[1]->AcessoDLL, TEnumAcessoDLL::adNenhum);
    EXPECT_EQ(cfg->getCfgSAT(13), cfg->ListaCfgSAT[1].get());
    EXPECT_EQ(cfg->getCfgSAT(14), nullptr);
    ASSERT_EQ(cfg->ListaCfgEmpresa.size(), 1u);
    EXPECT_EQ(cfg->getCfgEmpresa("1"), cfg->ListaCfgEmpresa[0].get());
    // The CNPJ is compared as given, without trimming.
    EXPECT_EQ(cfg->getCfgEmpresa(" 1"), nullptr);
}

TEST_F(CfgMiddleware, CodesOutsideTheirListRaiseTheConversionsMessage) {
    struct Caso {
        const char* documento;
        const char* mensagem;
    };
    for (const Caso& c : {
             Caso{R"({"ListaCfgSAT":[{"NumeroSerie":1,"TipoSAT":3}]})",
                  "Valor de enumerador \"3\" inválido para TEnumTipoSAT."},
             Caso{R"({"ListaCfgEmpresa":[{"CNPJ":"1","Email":{"Criptografia":5}}]})",
                  "Valor de enumerador \"5\" inválido para TEnumEmailCriptografia."},
             Caso{R"({"ListaCfgEmpresa":[{"CNPJ":"1","WebServiceNFSe":{"Ambiente":2}}]})",
                  "Opção inválida para TEnumAmbienteSEFAZ."},
         }) {
        try {
            Le(c.documento);
            ADD_FAILURE() << c.documento;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), c.mensagem);
        }
    }
}

TEST_F(CfgMiddleware, OlderMembersAreReadAndWrittenUnderTheirNewNames) {
    // The blank AssuntoDFe gives way to the older Assunto. Proxy stands under two companies here,
    // and the first one, proxy.loja, becomes the proxy of the whole configuration.
    auto cfg = Le(R"({"ListaCfgEmpresa":[{"CNPJ":"1","Email":{"AssuntoDFe":"  ","Assunto":"Sua nota"},
                        "Proxy":{"Host":"proxy.loja","Porta":3128}},{"CNPJ":"2","Proxy":{"Host":"outro"}}],
                      "Replicacao":{"Ativada":true,"Host":"matriz","Porta":9000}})");
    const TCfgEmpresa& e = *cfg->ListaCfgEmpresa[0];
    EXPECT_EQ(e.Email->AssuntoDFe, "Sua nota");
    EXPECT_EQ(e.Email->MensagemNFCe, ModeloEmail::NFCe());
    EXPECT_EQ(cfg->Proxy->Host, "proxy.loja");
    EXPECT_EQ(cfg->Proxy->Porta, 3128);
    EXPECT_TRUE(cfg->Replicacao->AtivaReplicacaoMatriz);
    EXPECT_TRUE(cfg->Replicacao->Ativada());

    const TJSONValue j = TCfgMiddlewareHelper::toJSON(*cfg);
    const TJSONValue& email = j["ListaCfgEmpresa"][0]["Email"];
    EXPECT_EQ(email["AssuntoDFe"], "Sua nota");
    EXPECT_FALSE(email.contains("Assunto"));
    EXPECT_FALSE(j["ListaCfgEmpresa"][0].contains("Proxy"));
    EXPECT_EQ(j["Replicacao"]["Host"], "matriz");
    EXPECT_EQ(j["Replicacao"]["Porta"], 9000);

    auto relido = TCfgMiddlewareHelper::fromJSON(&j);
    EXPECT_EQ(relido->ListaCfgEmpresa[0]->Email->MensagemNFCe, ModeloEmail::NFCe());
    EXPECT_NE(ModeloEmail::NFCe().find("<title>NFC-e</title>"), std::string::npos);

    // With the monitor switched on, the host and port written come from the fiscora settings in
    // place of matriz and 9000.
    cfg->Replicacao->AtivaReplicacaoKorvelMonitor = true;
    const TJSONValue monitor = TCfgMiddlewareHelper::toJSON(*cfg);
    EXPECT_EQ(monitor["Replicacao"]["Host"], TConfiguracaoFiscora::Atual()->MonitorReplicacaoHost());
    EXPECT_EQ(monitor["Replicacao"]["Porta"], 8080);
    // The second argument narrows the companies to one CNPJ: "9" matches none and still gives an
    // array, not a missing member.
    EXPECT_EQ(TCfgMiddlewareHelper::toJSON(*cfg, "9")["ListaCfgEmpresa"], TJSONValue::array());
    EXPECT_EQ(TCfgMiddlewareHelper::toJSON(*cfg, "2")["ListaCfgEmpresa"].size(), 1u);
}

TEST_F(CfgMiddleware, TheContingencyWindowCountsTheHoursLeft) {
    struct Caso {
        double horasAtras;
        int restantes;
        bool ativa;
    };
    // After 23.5 of 24 hours the half hour left counts as 1 and keeps the contingency active.
    // After 25 hours the count stops at 0 instead of going to -1.
    for (const Caso& c : {Caso{23.5, 1, true}, Caso{25, 0, false}, Caso{1, 24, true}}) {
        TCfgWebService ws;
        ws.UtilizarSVCNFe = true;
        ws.UtilizarSVCNFeHoras = 24;
        // The hours become seconds before the cast cuts the fraction, so 23.5 moves the start back
        // by 84600 seconds.
        ws.DataInicioSVCNFe = IncSecond(Now(), -static_cast<int64_t>(c.horasAtras * 3600));
        EXPECT_EQ(ws.HorasRestantesSVCNFe(), c.restantes) << c.horasAtras;
        EXPECT_EQ(ws.AtivarSVCNFe(), c.ativa) << c.horasAtras;
    }
}

TEST_F(CfgMiddleware, DerivedValuesOfTheCertificateAndThePosControl) {
    TCfgCertificado cert;
    cert.FNumSerie = "  ";
    EXPECT_EQ(cert.NumSerie(), "0000000000");
    EXPECT_EQ(cert.DataVencimentoStr(), "00/00/0000");
    cert.DataVencimento = EncodeDate(2027, 1, 31);
    EXPECT_EQ(cert.DataVencimentoStr(), "31/01/2027");
    TCfgPosControle pos;
    pos.Usuario = "u";
    pos.Senha = "s";
    // User and password are not enough; the subscription key must be filled too.
    EXPECT_FALSE(pos.Ativo());
    pos.OcpApimSubscriptionKey = "k";
    EXPECT_TRUE(pos.Ativo());
}

// Computes the digest with the openssl command, so that the expected value does not come from the
// code under test. The text is written as Windows-1252, since accented characters have other bytes
// in UTF-8 and would change the digest. Without output from the command the result is empty, which
// the caller catches by its size.
std::string Md5(const std::string& texto) {
    const std::string arquivo = ::testing::TempDir() + "/chave.txt";
    WriteFileBytes(arquivo, Utf8ToWin1252(texto));
    FILE* p = ::popen(("openssl dgst -md5 -r " + arquivo).c_str(), "r");
    char linha[128] = {};
    const bool leu = p && std::fgets(linha, sizeof linha, p);
    if (p)
        ::pclose(p);
    // With -r the digest opens the line, ahead of the file name.
    return leu ? std::string(linha).substr(0, 32) : std::string();
}

TEST_F(CfgMiddleware, TheCheckKeyIsTheFirstFiveDigitsOfTheSignature) {
    // The parts are joined without their outer blanks; getChave receives them with blanks and must
    // trim them.
    const std::string md5 = Md5("servidor.lojabase1usuario" + *TSigningSettings::Current()->Find("CHAVE0"));
    ASSERT_EQ(md5.size(), 32u);
    std::string digitos;
    // Letters are skipped: a digest starting with a3f91c07b2 would give 39107.
    for (char c : md5)
        if (c >= '0' && c <= '9' && digitos.size() < 5)
            digitos += c;
    EXPECT_EQ(TCfgBancodeDadosHelper::getChave(" servidor.loja ", "base1", "usuario "), digitos);
    EXPECT_EQ(TCfgBancodeDadosHelper::getChave(" ", "", ""), "");
}

TEST_F(CfgMiddleware, ACompleteDocumentIsWrittenBackByteForByte) {
    const std::string texto = ReadFileBytes(KORVEL_SOURCE_DIR "/fiscal/middleware/tests/data/configuracao.json");
    const TJSONValue j = TJSONValue::parse(texto);
    auto cfg = TCfgMiddlewareHelper::fromJSON(&j);
    // dump ends without a newline, so the file's last one is added before comparing.
    EXPECT_EQ(TCfgMiddlewareHelper::toJSON(*cfg).dump(2) + "\n", texto);

    // Enciphered members are held in clear.
    const TCfgEmpresa& e = *cfg->ListaCfgEmpresa.at(0);
    EXPECT_EQ(e.Token, "token-desenvolvimento");
    EXPECT_EQ(e.Certificado->Senha, "senha-certificado");
    EXPECT_EQ(cfg->BancodeDados->FSenha, "senha-banco");
    EXPECT_EQ(texto.find("senha-banco"), std::string::npos);
    EXPECT_EQ(cfg->ListaImpressoraLocal.at(0)->DPI, TEnumDPIImpressora::TEnumDPIImpressora_300);
}

} // namespace
