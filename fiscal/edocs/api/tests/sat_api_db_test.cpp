#include "fiscal/edocs/api/KVUNFeAPIImpl.h"
#include "fiscal/edocs/api/KVUNFeAPIRegistro.h"
#include "fiscal/edocs/api/tests/ImpressoraReciboTeste.h"
#include "fiscal/edocs/sat/tests/SATLojaTeste.h"
#include "platform/dfe/SATExtratoESCPOS.h"
#include "shared/json/KVUJSON.h"

#include <gtest/gtest.h>

namespace {

using namespace satteste;

// The devices and the store as the middleware state holds them.
class SATAPI : public SATLoja {
protected:
    void SetUp() override {
        SATLoja::SetUp();
        // Sats[1] is the device with Serie2, switched off for the status test. The list is moved
        // away in the next line, so the fixture's Sats must not be used after that; tests address
        // the devices by serial number.
        Sats[1]->Ativo = false;
        GetMiddleware().Config()->ListaCfgSAT = std::move(Sats);
        *GetMiddleware().Ini()->GuardaLocal() = Guarda;
        // the status fields of the checked-in answer, the device unblocked
        std::string campos = ReadFileBytes(Dados + "status_operacional.txt");
        while (!campos.empty() && (campos.back() == '\n' || campos.back() == '\r'))
            campos.pop_back();
        // Cuts the first five fields, one per pass: a|b|c|d|e|f|g becomes f|g. With no bar left,
        // find gives npos, npos + 1 wraps to 0 and nothing is erased.
        for (int i = 0; i < 5; ++i)
            campos.erase(0, campos.find('|') + 1);
        // Puts 0 in place of the last field, so f|g becomes f|0; the status test expects
        // SATDesbloqueado from it.
        campos = campos.substr(0, campos.rfind('|') + 1) + "0";
        Cenario("venda=06000\ncancelamento=07000\nstatus_campos=" + campos);
    }
    int ChamadasSAT(const std::string& pFuncao) const {
        int n = 0;
        // Entries without Start add nothing, so a call that is also logged at its end would count
        // once.
        for (const auto& c : StandIn.Calls())
            n += c.Start && c.Function == pFuncao;
        return n;
    }
    // Built before SetUp runs, yet it sees the configuration set there and its later removal,
    // because the state is looked up at call time.
    TNFeAPIImpl api;
};

TEST_F(SATAPI, AnAuthorisedSaleAnswersItsStoredResultWithoutTheDevice) {
    const TRetornoAutenticaSAT r = api.AutenticaCFeSAT("001", "003", "1", 10, Transacao, "");
    ASSERT_TRUE(r.Sucesso) << r.Mensagem;
    EXPECT_EQ(r.NumeroSAT, Serie1);
    // Counted after the first sale, so the equality below proves that the repeated request did not
    // reach the device.
    const int vendas = ChamadasSAT("EnviarDadosVenda");
    const TRetornoAutenticaSAT de_novo = api.AutenticaCFeSAT("001", "003", "1", 10, Transacao, "");
    EXPECT_TRUE(de_novo.Sucesso);
    EXPECT_EQ(de_novo.ChaveAcesso, r.ChaveAcesso);
    EXPECT_EQ(de_novo.XMLImpressao, r.XMLImpressao);
    EXPECT_EQ(ChamadasSAT("EnviarDadosVenda"), vendas);
    EXPECT_EQ(Linhas(), 1);
}

// The receipts the operations answer, printed by the checkout on the receipt printer the factory sets up: the
// sale's, then the cancellation's with the cancelled sale's data, on each model.
TEST_F(SATAPI, TheAnsweredReceiptsPrintOnTheReceiptPrinter) {
    const TRetornoAutenticaSAT venda = api.AutenticaCFeSAT("001", "003", "1", 10, Transacao, "");
    ASSERT_TRUE(venda.Sucesso) << venda.Mensagem;
    // Has to follow the sale: the cancellation looks for the stored sale and fails without it, as
    // number 77 does in the next test.
    const TRetornoCancelaSAT cancelamento = api.CancelarCFeSAT("001", "003", "1", 10);
    ASSERT_TRUE(cancelamento.Sucesso) << cancelamento.Mensagem;
    // The QR code's data begins with the key; the key is printed in groups of four.
    const std::string chaveVenda = venda.ChaveAcesso;
    const std::string chaveCanc = "35240311222333000181599000040190001244567895";
    // The first twelve digits in their printed form: 352403112223 would give 3524 0311 2223.
    const std::string grupos = chaveVenda.substr(0, 4) + " " + chaveVenda.substr(4, 4) + " " + chaveVenda.substr(8, 4);

    for (const TEnumModeloImpressora modelo : reciboteste::Modelos) {
        SCOPED_TRACE(static_cast<int>(modelo));
        const reciboteste::TImpressoraRecibo p(modelo);
        // The receipt object gets a bare pointer to the printer, so p is declared first and
        // outlives it.
        const auto extrato = TKorvelACBrHelper::ACBrSATExtratoESCPOSNew(p.Impressora.get());

        extrato->ImprimirExtrato(venda.XMLImpressao);
        std::string bytes = p.Bytes();
        // The bar after the key belongs to the QR data and the spaced groups to the printed key,
        // so the two searches cover different parts of the receipt.
        EXPECT_NE(bytes.find(chaveVenda + "|"), std::string::npos);
        EXPECT_NE(bytes.find(grupos), std::string::npos);
        EXPECT_NE(bytes.find("SAT No. " + std::to_string(venda.NumeroSAT)), std::string::npos);

        extrato->ImprimirExtratoCancelamento(cancelamento.XMLImpressaoVen, cancelamento.XMLImpressao);
        bytes = p.Bytes();
        EXPECT_NE(bytes.find(chaveVenda + "|"), std::string::npos);
        EXPECT_NE(bytes.find(chaveCanc + "|"), std::string::npos);
    }
}

TEST_F(SATAPI, FailuresAreTheAborteAnswerWithEveryOtherFieldCleared) {
    const TRetornoCancelaSAT c = api.CancelarCFeSAT("001", "003", "1", 77);
    EXPECT_FALSE(c.Sucesso);
    EXPECT_EQ(c.Mensagem, "**ABORTE** Venda não foi encontrada na tabela Guarda.");
    EXPECT_EQ(c.XMLImpressao, "");
    EXPECT_EQ(c.XMLImpressaoVen, "");
    EXPECT_EQ(c.MensagemSAT.CodigoDeRetorno, 0);
    EXPECT_EQ(c.MensagemSAT.MensagemSistema, "");

    // Removed at this point and not earlier, because the missing sale above needs a loaded
    // configuration to be reported as such.
    GetMiddleware().SetConfig(nullptr);
    const TRetornoAutenticaSAT a = api.AutenticaCFeSAT("001", "003", "1", 10, Transacao, "");
    EXPECT_FALSE(a.Sucesso);
    EXPECT_EQ(a.Mensagem, "**ABORTE** Configurações ainda não foram carregadas.");
    EXPECT_EQ(a.NumeroSAT, 0);
    EXPECT_EQ(a.NumeroCFe, 0);
    EXPECT_EQ(a.ChaveAcesso, "");
    EXPECT_EQ(api.CancelarCFeSAT("001", "003", "1", 10).Mensagem,
              "**ABORTE** Configurações ainda não foram carregadas.");
    // unguarded
    EXPECT_EQ(Erro([&] { api.SATAtivo(); }), "Configurações ainda não foram carregadas.");
    EXPECT_EQ(Linhas(), 0);
}

TEST_F(SATAPI, AnErpTextIsAuthorisedAsTheSaleAndOneThatCannotBeConvertedIsTheAborteAnswer) {
    std::string texto = ReadFileBytes(std::string(KORVEL_SOURCE_DIR) +
                                      "/fiscal/edocs/exchange/tests/data/erp/nfce_dois_pagamentos.txt");
    // The file's line breaks become bars to match the pQuebraLinha passed below.
    for (char& c : texto)
        if (c == '\n')
            c = '|';
    const TRetornoAutenticaSAT ruim = api.AutenticaCfeSATArqNF("001", "003", "1", 20, "<cab>|<mod>65", "|", "");
    EXPECT_FALSE(ruim.Sucesso);
    EXPECT_EQ(ruim.Mensagem.rfind("**ABORTE** ", 0), 0u) << ruim.Mensagem;
    // The prefix has 11 characters, so a longer message means that a reason follows it.
    EXPECT_GT(ruim.Mensagem.size(), 11u);
    EXPECT_EQ(ruim.ChaveAcesso, "");
    EXPECT_EQ(Linhas(), 0);
    EXPECT_NE(LogAplicacao().find("AutenticaCfeSATArqNF"), std::string::npos);

    RegistraNFeAPI();
    TJSONValue p = TJSONValue::object();
    p["pCodfil"] = "001";
    p["pNumecf"] = "003";
    p["pCodser"] = "1";
    p["pNumnot"] = 21;
    p["pConteudoERP"] = texto;
    p["pQuebraLinha"] = "|";
    p["pEmailPara"] = "";
    const TJSONValue a = InvocaNFeAPI(NomeINFeAPI, "AutenticaCfeSATArqNF", p);
    ASSERT_TRUE(a.contains("result")) << a.dump();
    const TRetornoAutenticaSAT r = TRetornoSATHelper::AutenticaFromJSON(&a["result"]);
    ASSERT_TRUE(r.Sucesso) << r.Mensagem;
    EXPECT_EQ(r.ChaveAcesso, Coluna("gua_chavea", 21));
    // The text is stored as it was received, bars included.
    EXPECT_EQ(Coluna("gua_xmltrn", 21), texto);
    // One device sale in the whole test: the text that could not be converted never got that far.
    EXPECT_EQ(ChamadasSAT("EnviarDadosVenda"), 1);
}

TEST_F(SATAPI, TheOperationalStatusGoesToLivre) {
    auto r = api.ConsultaStatusOperacionalSAT(Serie2);
    EXPECT_TRUE(r->Controle().Err);
    EXPECT_EQ(r->Controle().Msg, "SAT \"" + std::to_string(Serie2) + "\" está desativado.");
    EXPECT_EQ(r->Conteudo().Livre, nullptr);
    EXPECT_NE(LogAplicacao().find("TNFeAPIImpl.ConsultaStatusOperacionalSAT - SAT \"" + std::to_string(Serie2)),
              std::string::npos);
    EXPECT_EQ(api.ConsultaStatusOperacionalSAT(5)->Controle().Msg, "SAT \"5\" não cadastrado.");

    r = api.ConsultaStatusOperacionalSAT(Serie1);
    ASSERT_FALSE(r->Controle().Err) << r->Controle().Msg;
    EXPECT_EQ(r->Controle().Msg, "OK");
    ASSERT_NE(r->Conteudo().Livre, nullptr);
    const auto status = TRetornoSATHelper::StatusFromJSON(r->Conteudo().Livre.get());
    EXPECT_EQ(status->NumeroSerie, "900004019");
    EXPECT_EQ(status->EnderecoMAC, "00:11:22:33:44:55");
    EXPECT_TRUE(status->SATDesbloqueado);
    // One active device is enough: Serie2 is still off here.
    EXPECT_TRUE(api.SATAtivo());
}

TEST_F(SATAPI, TheInvokerRunsTheSatOperationsFromJson) {
    RegistraNFeAPI();
    TJSONValue p = TJSONValue::object();
    p["pCodfil"] = "001";
    p["pNumecf"] = "003";
    p["pCodser"] = "1";
    p["pNumnot"] = 12;
    p["pXMLTransacao"] = Transacao;
    p["pEmailpara"] = "";
    const TJSONValue a = InvocaNFeAPI(NomeINFeAPI, "AutenticaCFeSAT", p);
    ASSERT_TRUE(a.contains("result")) << a.dump();
    const TRetornoAutenticaSAT r = TRetornoSATHelper::AutenticaFromJSON(&a["result"]);
    EXPECT_TRUE(r.Sucesso) << r.Mensagem;
    EXPECT_EQ(r.ChaveAcesso, Coluna("gua_chavea", 12));
    EXPECT_EQ(r.MensagemSAT.CodigoDeRetorno, 6000);

    TJSONValue q = TJSONValue::object();
    q["pNumeroSerie"] = Serie1;
    // The API answers to its identity as well as to its name, which the call above used.
    const TJSONValue s = InvocaNFeAPI(IdentidadeINFeAPI, "ConsultaStatusOperacionalSAT", q);
    ASSERT_TRUE(s.contains("result")) << s.dump();
    const auto envelope = TAPIResultHelper::fromJSON(&s["result"], true);
    EXPECT_FALSE(envelope->Controle().Err) << s.dump();
    ASSERT_NE(envelope->Conteudo().Livre, nullptr) << s.dump();
    EXPECT_EQ(TRetornoSATHelper::StatusFromJSON(envelope->Conteudo().Livre.get())->NumeroSerie, "900004019");

    q["pNumeroSerie"] = "um";
    // A parameter of the wrong type is answered under erro, with no exception reaching the caller.
    EXPECT_EQ(InvocaNFeAPI(NomeINFeAPI, "ConsultaStatusOperacionalSAT", q)["erro"],
              "Parâmetro pNumeroSerie deve ser um inteiro de 32 bits.");
}

} // namespace
