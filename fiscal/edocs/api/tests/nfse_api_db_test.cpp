/*
 * Takes service invoices through the API from registration to cancellation against a simulated
 * city, and checks that failures come back as answers with Err set. Each step depends on the row
 * state left by the one before: a registered RPS is sent, then queried for its number, and only
 * then cancelled. Results are checked both in the vault columns and in the JSON object the status
 * operation returns.
 */
#include "fiscal/edocs/api/KVUNFeAPIImpl.h"
#include "fiscal/edocs/vault/KVURetornoSituacaoGuardaParaNFSe.h"
#include "fiscal/edocs/vault/tests/NFSeLojaTeste.h"
#include "platform/rtl/Format.h"
#include "shared/json/KVUJSON.h"

#include <gtest/gtest.h>

namespace {

class NFSeAPI : public NFSeLojaTeste {
protected:
    // Binding to a const reference lets a call's result be passed directly; the temporary lives
    // until the check returns.
    static void EsperaOK(const std::unique_ptr<TAPIResult>& p) {
        TAPIResult& r = *p;
        EXPECT_FALSE(r.Controle().Err) << r.Controle().Msg;
        EXPECT_EQ(r.Conteudo().Str, "OK");
        EXPECT_EQ(r.Controle().Msg, "");
    }
    TNFeAPIImpl api;
};

TEST_F(NFSeAPI, TheRoadOfAnRpsThroughTheFourOperations) {
    EsperaOK(api.AutenticaNFSeAssinc(CNPJ, "001", "5", "1", 1, Rps(1), ""));
    // A non-empty last argument registers the RPS as V with that text as its message, and the
    // sending below then makes a single request.
    EsperaOK(api.AutenticaNFSeAssinc(CNPJ, "001", "5", "1", 2, Rps(2), "Tomador sem endereço"));
    EXPECT_EQ(Coluna("gua_situacao", 1), "N");
    EXPECT_EQ(Coluna("gua_situacao || gua_msg", 2), "VTomador sem endereço");

    EsperaOK(api.EnviaRPSsParaPrefeitura(CNPJ));
    EXPECT_EQ(cidade.Pedidos("RecepcionarLoteRps").size(), 1u);
    EXPECT_EQ(Coluna("gua_situacao", 1), "9");

    EsperaOK(api.ConsultaRPSsNaPrefeitura(CNPJ));
    // State and number are joined in one value: "1" followed by "2024001".
    EXPECT_EQ(Coluna("gua_situacao || gua_nfsenumero", 1), "12024001");

    auto s = api.SituacaoGuardaParaNFSe("001", "5", "1", 1);
    EXPECT_FALSE(s->Controle().Err) << s->Controle().Msg;
    EXPECT_EQ(s->Controle().Msg, "OK");
    ASSERT_NE(s->Conteudo().Livre, nullptr);
    const auto situacao = TRetornoSituacaoGuardaParaNFSeHelper::fromJSON(s->Conteudo().Livre.get());
    EXPECT_EQ(situacao->Situacao, TEnumSituacaoGuarda::sgEnviado);
    EXPECT_EQ(situacao->NFSeNumero, "2024001");
    EXPECT_EQ(situacao->CodigoVerificacao, "VER00000001");
    EXPECT_EQ(situacao->Protocolo, "PROT00000001");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", situacao->DataAutorizacao), "2024-03-05 11:30");

    EsperaOK(api.CancelaNFSePeloRPS(CNPJ, "001", "5", "1", 1, "Desistência"));
    // The temporary result lives until the end of this full expression, so the raw pointer taken
    // from Livre is still valid while fromJSON reads it.
    const auto cancelada = TRetornoSituacaoGuardaParaNFSeHelper::fromJSON(
        api.SituacaoGuardaParaNFSe("001", "5", "1", 1)->Conteudo().Livre.get());
    EXPECT_EQ(cancelada->Situacao, TEnumSituacaoGuarda::sgCancelada);
    EXPECT_EQ(cancelada->CodigoCancelamento, "2");
    EXPECT_EQ(cancelada->ProtocoloDeCancelamento, "PROT00000003");
}

TEST_F(NFSeAPI, FailuresThatEndTheRunAnswerErrWithTheirText) {
    // Number 9 is not registered in this test, so both operations fail on the lookup with the same
    // text.
    const std::string chave = "Registro não encontrado na guarda. pCodfil=001 pNumecf=5 pCodser=1 pNumNot=9";
    auto s = api.SituacaoGuardaParaNFSe("001", "5", "1", 9);
    EXPECT_TRUE(s->Controle().Err);
    EXPECT_EQ(s->Controle().Msg, chave);
    EXPECT_EQ(s->Conteudo().Livre, nullptr);
    EXPECT_NE(LogAplicacao().find("TNFeAPIImpl.SituacaoGuardaParaNFSe - " + chave), std::string::npos);

    auto c = api.CancelaNFSePeloRPS(CNPJ, "001", "5", "1", 9, "x");
    EXPECT_TRUE(c->Controle().Err);
    EXPECT_EQ(c->Controle().Cod, TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido);
    EXPECT_EQ(c->Controle().Msg, chave);
    EXPECT_NE(LogAplicacao().find("TNFeAPIImpl.CancelaNFSePeloRPS - " + chave), std::string::npos);

    // an issuer without company settings fails before the city is asked
    auto e = api.EnviaRPSsParaPrefeitura("99888777000166");
    EXPECT_TRUE(e->Controle().Err);
    EXPECT_EQ(e->Controle().Msg, "Objeto pCfgEmpresa não instanciado.");
    // Also covers the failed cancellation above, which made no request either.
    EXPECT_TRUE(cidade.Pedidos().empty());
}

} // namespace
