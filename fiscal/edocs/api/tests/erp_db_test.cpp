// A sale handed over as an ERP request text: validated, registered and authorised, or answered off line.
#include "fiscal/edocs/api/KVUNFeAPIRegistro.h"
#include "fiscal/edocs/api/tests/ImpressoraReciboTeste.h"
#include "fiscal/edocs/api/tests/NFeAPITeste.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/dfe/NFeDANFeESCPOS.h"
#include "platform/rtl/Streams.h"
#include "platform/testsupport/RunProgram.h"
#include "shared/json/KVUJSON.h"
#include "signing/SigningSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

using namespace nfeapiteste;

namespace {

// The checked-in NFC-e of the converter's tests with the note's number, its lines joined by "|".
std::string TextoErp(int pNumero, const std::string& pDe = "", const std::string& pPara = "") {
    // The path starts at KORVEL_SOURCE_DIR, so the fixture is found whatever the working directory
    // of the test run.
    std::string texto = ReadFileBytes(std::string(KORVEL_SOURCE_DIR) +
                                      "/fiscal/edocs/exchange/tests/data/erp/nfce_dois_pagamentos.txt");
    // Swaps the seven characters "<nnf>77" for the wanted number, so 301 gives "<nnf>301". If the
    // fixture no longer holds that text, find returns npos and replace throws std::out_of_range,
    // which ends the test instead of sending the wrong number.
    texto.replace(texto.find("<nnf>77"), 7, "<nnf>" + std::to_string(pNumero));
    // Only the first occurrence of pDe changes, and it is searched after the number was replaced.
    // A pDe that does not occur throws, like the number above.
    if (!pDe.empty()) {
        texto.replace(texto.find(pDe), pDe.size(), pPara);
    }
    // The tests pass "|" as pQuebraLinha, so this character and that argument have to change
    // together.
    std::string r;
    for (char c : texto) {
        r += c == '\n' ? '|' : c;
    }
    return r;
}

// Searching backwards from position 0 can only match at the start, which makes this a prefix test
// that doesn't scan the rest of the string.
bool Comeca(const std::string& s, const std::string& p) {
    return s.rfind(p, 0) == 0;
}

// Text between the first a and the next b. A missing a gives an empty string; a missing b gives
// everything after a, because the oversized count is clipped by substr.
std::string Entre(const std::string& s, const std::string& a, const std::string& b) {
    const size_t i = s.find(a);
    if (i == std::string::npos)
        return "";
    return s.substr(i + a.size(), s.find(b, i + a.size()) - i - a.size());
}

// The access key as a receipt prints it: groups of four, the first six on one line.
std::vector<std::string> LinhasDaChave(const std::string& pChave) {
    std::string a, b;
    // With a key of 44 digits, offsets 0 to 20 put six groups on the first line and 24 to 40 put
    // five on the second. The space is left out at offsets 0 and 24, where a line begins.
    for (size_t i = 0; i < pChave.size(); i += 4)
        (i < 24 ? a : b) += (i == 0 || i == 24 ? "" : " ") + pChave.substr(i, 4);
    return {a, b};
}

// Fixture for the ERP text operations: it points the signing settings at the test key file and
// marks the company active on top of what TNFeAPI prepares.
class VendaErp : public TNFeAPI {
protected:
    // The base set-up runs first and the changes are laid over it. The last argument of setenv is
    // 1, so a value inherited from the shell is replaced.
    void SetUp() override {
        TNFeAPI::SetUp();
        ::setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
        empresa->Ativo = true;
    }
    // The number goes in twice, as the argument n and inside the text, so callers build pTexto
    // with the same n. The two empty arguments are the e-mail address and the printer.
    std::string Autentica(int n, const std::string& pTexto) {
        return api.AutenticaArqNF("001", "001", "1", n, pTexto, "|", "", "");
    }
    // Only the authorisation is dropped. The protocol query still answers, with 217, so the code
    // under test meets a failed send and a query that does not report the note as authorised.
    void SefazForaDoAr() {
        sefaz.Cenario("NFeAutorizacao", {.Derruba = true});
        sefaz.Cenario("NFeConsultaProtocolo", {.cStat = 217});
    }
};

} // namespace

TEST_F(VendaErp, ValidaSemGuardaNemLog) {
    // The log is compared with this earlier copy rather than with an empty text, so whatever the
    // set-up logged does not matter.
    const std::string antes = LojaTeste::LogAplicacao();
    EXPECT_EQ(api.ValidaArqNF("001", "001", "1", 301, TextoErp(301), "|"), "OK");
    EXPECT_EQ(Linhas(301), 0);
    EXPECT_EQ(LojaTeste::LogAplicacao(), antes);
    EXPECT_TRUE(sefaz.Pedidos().empty());

    // The replacement empties the tag but keeps it, so the failure comes from reading the text.
    // The shortened <ncm> below, four digits instead of eight, is read without complaint and fails
    // only when the XML is validated, hence the other prefix.
    EXPECT_EQ(api.ValidaArqNF("001", "001", "1", 302, TextoErp(302, "<natop>VENDA AO CONSUMIDOR", "<natop>"), "|"),
              "**ABORTE** Erro ao validar ERP de venda: Leitura de \"<cab>/<natop>\" retornou vazia.");
    EXPECT_TRUE(Comeca(api.ValidaArqNF("001", "001", "1", 303, TextoErp(303, "<ncm>96034090", "<ncm>9603"), "|"),
                       "**ABORTE** Erro ao Validar XML: "));
}

// Both operations are bound by name.
TEST_F(VendaErp, InvocacaoPorNome) {
    // Registration has to precede the calls by name below.
    RegistraNFeAPI();
    const TJSONValue p = {
        {"pCodfil", "001"},   {"pNumecf", "001"}, {"pCodser", "1"}, {"pNumnot", 304}, {"pConteudoERP", TextoErp(304)},
        {"pQuebraLinha", "|"}};
    // The empty default makes an answer without "result" fail the comparison instead of throwing.
    EXPECT_EQ(InvocaNFeAPI("INFeAPI", "ValidaArqNF", p).value("result", ""), "OK");
    // The authorising operation takes the same parameters as the validating one plus these two, so
    // the copy is extended and p stays as it was.
    TJSONValue q = p;
    q["pEmailPara"] = "";
    q["pImpressora"] = "";
    EXPECT_NE(InvocaNFeAPI("INFeAPI", "AutenticaArqNF", q).value("result", "").find("<nfeProc"), std::string::npos);
}

TEST_F(VendaErp, AutorizadaComOTextoDaVenda) {
    const std::string texto = TextoErp(311);
    const std::string r = Autentica(311, texto);
    EXPECT_NE(r.find("<nfeProc"), std::string::npos) << r;
    EXPECT_EQ(Situacao(311), "1");
    // The row keeps the ERP text exactly as received, still joined by "|".
    EXPECT_EQ(Texto("SELECT gua_xmltrn FROM guarda WHERE gua_numnot = 311"), texto);

    // The same sale again, through the variant that answers an object. It succeeds and the count
    // stays at 1, so a repeated number reuses its row.
    const auto e = api.AutenticaErpNFeSefaz("001", "001", "1", 311, texto, "|", "", "");
    EXPECT_FALSE(e->Controle().Err) << e->Controle().Msg;
    EXPECT_EQ(Linhas(311), 1);
}

// RJ lets an NFC-e be issued off line; the contingency note waits in I and is answered again unsent.
TEST_F(VendaErp, ContingenciaForaDoAr) {
    empresa->WebService->UF = "RJ";
    SefazForaDoAr();
    const std::string r = Autentica(321, TextoErp(321));
    EXPECT_NE(r.find("<tpEmis>9</tpEmis>"), std::string::npos) << r;
    EXPECT_EQ(Situacao(321), "I");
    EXPECT_NE(Texto("SELECT gua_xml FROM guarda WHERE gua_numnot = 321").find("<tpEmis>9</tpEmis>"), std::string::npos);

    // Forgets the requests of the first attempt, so that the empty list at the end speaks for the
    // two repeats alone.
    sefaz.LimpaPedidos();
    EXPECT_EQ(Autentica(321, TextoErp(321)), Texto("SELECT gua_xml FROM guarda WHERE gua_numnot = 321"));
    const auto e = api.AutenticaErpNFeSefaz("001", "001", "1", 321, TextoErp(321), "|", "", "");
    EXPECT_FALSE(e->Controle().Err);
    // Contingency is not an error here: Err stays false, and only Cod and Msg tell the caller that
    // the note has not reached SEFAZ.
    EXPECT_EQ(e->Controle().Cod, TEnumAPIResultCod::TEnumAPIResultCodNFeSefazOffline);
    EXPECT_EQ(e->Controle().Msg, "Sefaz inoperante");
    EXPECT_EQ(e->Conteudo().Str, Texto("SELECT gua_xml FROM guarda WHERE gua_numnot = 321"));
    EXPECT_TRUE(sefaz.Pedidos().empty());
}

// SP does not: the first answer's message and content, apart by a line break.
TEST_F(VendaErp, ContingenciaNaoPermitidaNaUF) {
    SefazForaDoAr();
    // The state stays as the fixture set it, unlike the RJ test above.
    const std::string r = Autentica(331, TextoErp(331));
    EXPECT_TRUE(Comeca(r, "ERRO ENVIO SEFAZ:0-")) << r;
    EXPECT_NE(r.find("\r\n"), std::string::npos);
    // The reason for refusing contingency is looked up in the application log, where the bracketed
    // key identifies the note.
    EXPECT_NE(LojaTeste::LogAplicacao().find("Contingência não permitida na UF [001-001-1-331]"), std::string::npos);
    EXPECT_NE(Situacao(331), "I");
}

// The test company's NFC-e follows the rules of RS, which allow it off line, whatever its own state.
TEST_F(VendaErp, EmpresaDeTesteSegueRS) {
    // Opened for appending, so the existing settings stay. The first key has no section header
    // before it and therefore belongs to whichever section the file ends with. The temporary
    // stream closes at the end of this statement, so the lines are on disk before the reload.
    std::ofstream(pasta.Path() + "fiscora.ini", std::ios::app)
        << "CNPJEmpresaTeste=" << CNPJ << "\n[EmitenteTeste]\nIE=2243658792\n";
    TConfiguracaoFiscora::Recarrega();
    SefazForaDoAr();
    const std::string r = Autentica(351, TextoErp(351));
    EXPECT_NE(r.find("<tpEmis>9</tpEmis>"), std::string::npos) << r;
    EXPECT_EQ(Situacao(351), "I");
}

// Failures at three stages, told apart by what they leave in the vault: no configuration leaves
// one row, an unreadable text leaves none, and a failed generation leaves a row in V.
TEST_F(VendaErp, FalhasRespondidas) {
    // An issuer without configuration, after the note was registered.
    const std::string semConfig = TextoErp(341, "<cnpj>11222333000181", "<cnpj>99888777000166");
    // The issuer is taken from the CNPJ inside the text, so changing it there is enough to lose
    // the configuration.
    EXPECT_EQ(Autentica(341, semConfig),
              "**ABORTE** Erro ao autenticar ERP de venda: Configuração não encontrada para o CNPJ [Korvel "
              "Middleware].");
    EXPECT_EQ(Linhas(341), 1);
    // The object variant gives the bare message; the "**ABORTE** Erro ao autenticar ERP de venda:
    // " prefix belongs to the text variant.
    const auto e = api.AutenticaErpNFeSefaz("001", "001", "1", 342,
                                            TextoErp(342, "<cnpj>11222333000181", "<cnpj>99888777000166"), "|", "", "");
    EXPECT_TRUE(e->Controle().Err);
    EXPECT_EQ(e->Controle().Msg, "Configuração não encontrada para o CNPJ [Korvel Middleware].");

    // A text the converter cannot read registers nothing.
    EXPECT_EQ(Autentica(343, TextoErp(343, "<tpag>1", "<tpag>6")),
              "**ABORTE** Erro ao autenticar ERP de venda: Valor de enumerador \"6\" inválido para "
              "TEnumDfeTipoPagamento.");
    EXPECT_EQ(Linhas(343), 0);

    // A generation failure leaves the row in V with the generator's message.
    const auto v =
        api.AutenticaErpNFeSefaz("001", "001", "1", 344, TextoErp(344, "<ncm>96034090", "<ncm>9603"), "|", "", "");
    EXPECT_TRUE(v->Controle().Err);
    EXPECT_TRUE(Comeca(v->Controle().Msg, "**ABORTE** Erro ao Validar XML: ")) << v->Controle().Msg;
    EXPECT_EQ(Situacao(344), "V");
    EXPECT_EQ(Texto("SELECT gua_msg FROM guarda WHERE gua_numnot = 344"), v->Controle().Msg);
    // Covers the whole test: none of the four calls got as far as SEFAZ.
    EXPECT_TRUE(sefaz.Pedidos().empty());
}

// The NFC-e the operation answers, on line and in contingency, printed by the checkout on the receipt printer the
// factory sets up (each model) and as the DANFE's PDF.
TEST_F(VendaErp, TheAnsweredNFCePrintsOnTheReceiptPrinterAndAsPdf) {
    // The authorised note has to be issued before SefazForaDoAr, which makes later authorisations
    // fail.
    const std::string online = Autentica(341, TextoErp(341));
    empresa->WebService->UF = "RJ";
    SefazForaDoAr();
    const std::string contingencia = Autentica(342, TextoErp(342));
    ASSERT_NE(contingencia.find("<tpEmis>9</tpEmis>"), std::string::npos) << contingencia;

    for (const bool emContingencia : {false, true}) {
        const std::string& xml = emContingencia ? contingencia : online;
        SCOPED_TRACE(emContingencia ? "contingency" : "on line");
        const std::string qrCode = Entre(xml, "<qrCode><![CDATA[", "]]>");
        ASSERT_FALSE(qrCode.empty()) << xml;
        auto nfe = TKorvelACBrHelper::CreateTACBrNFePadrao(TEnumModeloDocumento::mdNFCe);
        nfe->NotasFiscais.LoadFromString(xml);
        // The expected key lines come from the key of the loaded note, so they follow whatever key
        // the operation generated.
        std::vector<std::string> esperado = LinhasDaChave(nfe->NotasFiscais.Items(0).Chave());
        esperado.push_back(qrCode);
        // The protocol, or the contingency notice (their ASCII part: the code page differs per model).
        const std::string protocolo = Entre(xml, "<nProt>", "</nProt>");
        // A protocol must be present on line and absent in contingency; either mismatch would make
        // the expected texts below wrong.
        ASSERT_EQ(protocolo.empty(), emContingencia);
        if (emContingencia) {
            esperado.push_back("EMITIDA EM CONTING");
        } else {
            esperado.push_back("Protocolo de Autoriza");
            esperado.push_back(protocolo);
        }

        for (const TEnumModeloImpressora modelo : reciboteste::Modelos) {
            SCOPED_TRACE(static_cast<int>(modelo));
            // A new printer for each model, so bytes printed for one model cannot satisfy the
            // search for another.
            const reciboteste::TImpressoraRecibo p(modelo);
            TKorvelACBrHelper::ACBrNFeDANFeESCPOSNew(nfe.get(), p.Impressora.get())->ImprimirDANFE();
            const std::string bytes = p.Bytes();
            for (const std::string& e : esperado)
                EXPECT_NE(bytes.find(e), std::string::npos) << e;
        }

        const auto impressora = TKorvelACBrHelper::ACBrPosPrinterNew(TEnumModeloImpressora::miEpson);
        const auto danfe = TKorvelACBrHelper::ACBrNFeDANFeESCPOSNew(nfe.get(), impressora.get());
        // The folder is set before printing, and ArquivoPDF is read afterwards to find the file
        // written there.
        danfe->PathPDF = pasta.Path() + "PDF";
        danfe->ImprimirDANFEPDF();
        // The final "-" sends the extracted text to standard output, and -layout keeps the printed
        // lines together so the key groups can be found as one string. The machine running the
        // test needs pdftotext.
        const auto texto = korvel::test::RunProgram({"pdftotext", "-layout", danfe->ArquivoPDF(), "-"});
        ASSERT_EQ(texto.ExitCode, 0) << texto.Output;
        // Entries 0 and 1 are the two key lines. The QR code content is left out, being searched
        // only in the printer bytes, and accents can be compared in full because pdftotext writes
        // UTF-8.
        for (const std::string& e :
             {esperado[0], esperado[1],
              emContingencia ? std::string("EMITIDA EM CONTINGÊNCIA") : "Protocolo de Autorização: " + protocolo})
            EXPECT_NE(texto.Output.find(e), std::string::npos) << e << "\n" << texto.Output;
    }
}
