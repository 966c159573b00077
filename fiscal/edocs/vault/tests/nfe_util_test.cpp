/*
 * Pins down how SEFAZ answers are classified and turned into an API result. The first tests feed
 * small protocol XMLs, bare status codes and messaging texts to the yes-or-no helpers; the
 * messaging ones also write a log, which a fixture reads back from a temporary folder. The table
 * test then combines a row's state and XML with the document model, the off-line permission and
 * the status code, and compares the complete result. A null row must raise.
 */
#include "fiscal/edocs/vault/KVUNFeUtil.h"

#include "fiscal/middleware/KVUGuarda.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/json/KVUAPIResult.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Builds the smallest answer the helpers need, a status code and its reason. The texts are
// inserted without escaping, so they must not contain markup characters.
std::string Retorno(const std::string& pCStat, const std::string& pMotivo) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><protNFe><infProt><cStat>" + pCStat + "</cStat><xMotivo>" +
           pMotivo + "</xMotivo></infProt></protNFe>";
}

// The plain log goes under the current folder: each test gets a folder of its own.
class TNFeHelperLog : public ::testing::Test {
protected:
    void SetUp() override {
        // Remembered so that TearDown can move the process out of FPasta before that folder is
        // destroyed.
        FAnterior = std::filesystem::current_path();
        std::filesystem::current_path(FPasta.Path());
    }
    void TearDown() override { std::filesystem::current_path(FAnterior); }
    // The log is stored in Windows-1252; converting it to UTF-8 lets accented literals of this
    // source be found in it. A log not yet written reads as "".
    std::string Log() {
        const std::string arquivo = DiretorioLog("") + NomeArquivoLog();
        return std::filesystem::exists(arquivo) ? Win1252ToUtf8(ReadFileBytes(arquivo)) : "";
    }

    TTempDirectory FPasta{"nfeutil"};
    std::filesystem::path FAnterior;
};

} // namespace

TEST(TNFeHelper, AuthorisedAndDeniedXML) {
    EXPECT_TRUE(TNFeHelper::XMLComAutorizacaoDeUso(Retorno("100", "AUTORIZADO O USO DA NF-E")));
    EXPECT_TRUE(
        TNFeHelper::XMLComAutorizacaoDeUso(Retorno("150", "Autorizado o uso da NF-e, concedido fora de prazo")));
    // Code and reason must both fit: 100 with another reason is no authorisation. The next case
    // has both, but in a fragment whose xMotivo is never closed, and is refused as well.
    EXPECT_FALSE(TNFeHelper::XMLComAutorizacaoDeUso(Retorno("100", "Lote processado")));
    EXPECT_FALSE(TNFeHelper::XMLComAutorizacaoDeUso("<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e"));

    EXPECT_TRUE(TNFeHelper::XMLComUsoDenegado(Retorno("302", "Rejeição: Irregularidade fiscal do destinatário")));
    EXPECT_TRUE(TNFeHelper::XMLComUsoDenegado(Retorno("302", "rejeição: irregularidade fiscal")));
    EXPECT_TRUE(TNFeHelper::XMLComUsoDenegado(Retorno("110", "Uso Denegado")));
    // 301 with the irregularity text is not a denial here, although StatusDenegado(301) is true
    // below. The XML check and the bare code check accept different codes and cannot stand in for
    // each other.
    EXPECT_FALSE(TNFeHelper::XMLComUsoDenegado(Retorno("301", "Rejeição: irregularidade fiscal")));
    EXPECT_FALSE(TNFeHelper::XMLComUsoDenegado(Retorno("204", "Uso Denegado")));
}

TEST(TNFeHelper, StatusSetsAtTheirEdges) {
    const struct {
        int cStat;
        // The values sit in pairs around each edge, such as 206 and 207, 211 and 212, or 296 and
        // 297. 303 counts as a registration rejection and, in the loop further down, as a denial
        // too.
        bool Cadastral;
    } casos[] = {{206, false}, {207, true}, {211, true},  {212, false}, {213, true},  {296, true}, {297, false},
                 {300, false}, {303, true}, {304, false}, {778, true},  {779, false}, {0, false}};
    for (const auto& c : casos) {
        EXPECT_EQ(TNFeHelper::RejeicaoCadastral(c.cStat), c.Cadastral) << c.cStat;
    }
    for (int cStat : {110, 205, 301, 302, 303}) {
        EXPECT_TRUE(TNFeHelper::StatusDenegado(cStat)) << cStat;
    }
    for (int cStat : {100, 111, 204, 206, 300, 304}) {
        EXPECT_FALSE(TNFeHelper::StatusDenegado(cStat)) << cStat;
    }
}

TEST_F(TNFeHelperLog, MessagingTextsAreUpperCasedAndLogged) {
    EXPECT_TRUE(TNFeHelper::RetornoSefazOffLine("erro envio sefaz:108-Serviço paralisado"));
    EXPECT_NE(Log().find("SEFAZ off-line ou sem acesso a internet: erro envio sefaz:108-Serviço paralisado"),
              std::string::npos);
    EXPECT_TRUE(TNFeHelper::RetornoSefazOffLine("ERRO ENVIO SEFAZ:0-sem resposta"));
    // The code is compared up to its dash: 1080 begins with 108 but is a different code. Codes 108
    // and 0 both mean off line, whatever the case of the prefix.
    EXPECT_FALSE(TNFeHelper::RetornoSefazOffLine("ERRO ENVIO SEFAZ:1080-x"));

    // 108 is already known as an off-line code, so it is not reported as uncatalogued; 999 is, and
    // the log keeps the text in the case it was given.
    EXPECT_FALSE(TNFeHelper::RetornoSefazErroNaoCatalogado("ERRO ENVIO SEFAZ:108-"));
    EXPECT_TRUE(TNFeHelper::RetornoSefazErroNaoCatalogado("Erro Envio Sefaz:999-desconhecido"));
    EXPECT_NE(Log().find("TNFeAPIImpl.RetornoSefazErroNaoCatalogado - SEFAZ retornou erro não catalogado: Erro Envio "
                         "Sefaz:999-desconhecido"),
              std::string::npos);
}

TEST(TNFeHelper, AuthorisationAnswerFromTheRowsState) {
    const std::string autorizado = Retorno("100", "Autorizado o uso da NF-e");
    const std::string denegado = Retorno("302", "Uso Denegado: irregularidade do destinatário");
    const struct {
        const char* Caso;
        TEnumSituacaoGuarda Situacao;
        std::string XML;
        TEnumModeloDocumento Modelo;
        // Excuses an NF-e only. With SEFAZ down, an NF-e is an error unless this is true, while an
        // NFC-e passes even with false. For rejection 539 the NF-e passes with true and the NFC-e
        // stays an error.
        bool PermiteOffLine;
        int cStat;
        bool Err;
        TEnumAPIResultCod Cod;
        std::string Msg;
        // The XML comes back when the note can go on, and also for a denial or an NF-e refused
        // because SEFAZ is down. Rejections that stop the note leave it empty.
        std::string Str;
        // True for the authorised row alone, which needs both the sent state and an authorisation
        // in the XML. The sent row with "<x/>" is judged by its code instead: 213 gives a
        // registration rejection, and the off-line permission does not soften it.
        bool Bool;
    } casos[] = {
        {"NFC-e, SEFAZ inoperante", TEnumSituacaoGuarda::sgSefazInoperante, "<x/>", TEnumModeloDocumento::mdNFCe, false,
         108, false, TEnumAPIResultCod::TEnumAPIResultCodNFeSefazOffline, "Sefaz inoperante", "<x/>", false},
        {"NF-e without off line, SEFAZ inoperante", TEnumSituacaoGuarda::sgSefazInoperante, "<x/>",
         TEnumModeloDocumento::mdNFe, false, 108, true, TEnumAPIResultCod::TEnumAPIResultCodNFeSefazOffline,
         "Sefaz inoperante", "<x/>", false},
        {"NF-e with off line, SEFAZ inoperante", TEnumSituacaoGuarda::sgSefazInoperante, "<x/>",
         TEnumModeloDocumento::mdNFe, true, 108, false, TEnumAPIResultCod::TEnumAPIResultCodNFeSefazOffline,
         "Sefaz inoperante", "<x/>", false},
        {"denied", TEnumSituacaoGuarda::sgDenegado, denegado, TEnumModeloDocumento::mdNFe, false, 302, true,
         TEnumAPIResultCod::TEnumAPIResultCodNotaDenegada, "mensagem da guarda", denegado, false},
        {"authorised", TEnumSituacaoGuarda::sgEnviado, autorizado, TEnumModeloDocumento::mdNFCe, false, 100, false,
         TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido, "OK", autorizado, true},
        {"sent without authorisation, registration rejection", TEnumSituacaoGuarda::sgEnviado, "<x/>",
         TEnumModeloDocumento::mdNFe, true, 213, true, TEnumAPIResultCod::TEnumAPIResultCodNFeRejeicaoCadastral,
         "mensagem da guarda", "", false},
        {"other rejection, NF-e with off line", TEnumSituacaoGuarda::sgErroEnvio, "<x/>", TEnumModeloDocumento::mdNFe,
         true, 539, false, TEnumAPIResultCod::TEnumAPIResultCodNFeRejeicaoErro, "mensagem da guarda", "<x/>", false},
        {"other rejection, NFC-e", TEnumSituacaoGuarda::sgErroEnvio, "<x/>", TEnumModeloDocumento::mdNFCe, true, 539,
         true, TEnumAPIResultCod::TEnumAPIResultCodNFeRejeicaoErro, "mensagem da guarda", "", false},
    };
    for (const auto& c : casos) {
        TGuarda guarda;
        guarda.Situacao = c.Situacao;
        guarda.XMLSefaz = c.XML;
        // Each row carries the same text, so the table shows where the helper passes it on and
        // where it puts "OK" or "Sefaz inoperante" in its place.
        guarda.Mensagem = "mensagem da guarda";
        auto r = TNFeHelper::TrataRetornoAutenticaSEFAZ(&guarda, c.Modelo, c.PermiteOffLine, c.cStat);
        EXPECT_EQ(r->Controle().Err, c.Err) << c.Caso;
        EXPECT_EQ(r->Controle().Cod, c.Cod) << c.Caso;
        EXPECT_EQ(r->Controle().Msg, c.Msg) << c.Caso;
        EXPECT_EQ(r->Conteudo().Str, c.Str) << c.Caso;
        EXPECT_EQ(r->Conteudo().Bool, c.Bool) << c.Caso;
        // The status code is handed back in Int whatever the outcome, so a caller can read it on
        // errors too.
        EXPECT_EQ(r->Conteudo().Int, c.cStat) << c.Caso;
    }
}

TEST(TNFeHelper, ANullRowRaises) {
    try {
        // The row is checked before use, giving a TKorvelException with a readable text. An
        // exception of another type would escape the catch and fail the test.
        TNFeHelper::TrataRetornoAutenticaSEFAZ(nullptr, TEnumModeloDocumento::mdNFe, false, 100);
        FAIL() << "no exception";
    } catch (const TKorvelException& e) {
        EXPECT_EQ(e.Message(), "TrataRetornoAutenticaSEFAZ - Guarda não informada!");
    }
}
