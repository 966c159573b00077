#include "platform/rtl/Exception.h"
#include "platform/rtl/TDateTime.h"
#include "shared/json/KVUAPIResult.h"
#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"
#include "shared/json/KVUMensagemJson.h"

#include <gtest/gtest.h>

namespace korvel::test {
namespace {

TEST(TAPIResultTest, ReadsTheMiddlewareAnswerInsideResult) {
    const TJSONValue doc = TJSONValue::parse(R"({"result": {
        "controle": {"err": true, "cod": "2", "msg": "**ABORTE**PDV já existe**ABORTE**"},
        "conteudo": {"int": 42, "str": "ok", "curr": 10.5, "bool": true, "date": "01/02/2024 03:04:05",
                     "livre": {"x": [1, 2]}}}})");
    auto r = TAPIResultHelper::fromJSON(&doc, true);
    EXPECT_TRUE(r->Controle().Err);
    EXPECT_EQ(r->Controle().Cod, TEnumAPIResultCod::TEnumAPIResultCodPDVJaExiste);
    EXPECT_EQ(r->Controle().Msg, "PDV já existe");
    EXPECT_EQ(r->Conteudo().Int, 42);
    EXPECT_EQ(r->Conteudo().Str, "ok");
    EXPECT_EQ(r->Conteudo().Curr, Currency::FromRaw(105000));
    EXPECT_TRUE(r->Conteudo().Bool);
    EXPECT_DOUBLE_EQ(r->Conteudo().Date.Val, EncodeDateTime(2024, 2, 1, 3, 4, 5, 0).Val);
    ASSERT_TRUE(r->Conteudo().Livre);
    EXPECT_EQ(r->Conteudo().Livre->dump(), R"({"x":[1,2]})");

    // Without asking for the content, the envelope keeps an empty one.
    auto semConteudo = TAPIResultHelper::fromJSON(&doc, false);
    EXPECT_EQ(semConteudo->Conteudo().Int, 0);
    EXPECT_FALSE(semConteudo->Conteudo().Livre);
}

TEST(TAPIResultTest, AnAnswerWithoutControlIsJudgedByTheAbortMarker) {
    const TJSONValue abortado = TJSONValue::parse(R"({"erro": "**ABORTE**falhou"})");
    auto r = TAPIResultHelper::fromJSON(&abortado, true);
    EXPECT_TRUE(r->Controle().Err);
    EXPECT_EQ(r->Controle().Cod, TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido);
    EXPECT_EQ(r->Controle().Msg, R"({"erro":"falhou"})");

    const TJSONValue normal = TJSONValue::parse(R"({"result": {"qualquer": 1}})");
    auto n = TAPIResultHelper::fromJSON(&normal, true);
    EXPECT_FALSE(n->Controle().Err);
    EXPECT_EQ(n->Controle().Msg, R"({"qualquer":1})");
}

TEST(TAPIResultTest, WritesControlAndContentAndReadsThemBack) {
    TAPIResult r;
    r.Controle().Err = true;
    r.Controle().Cod = TEnumAPIResultCod::TEnumAPIResultCodNotaDenegada;
    r.Controle().Msg = "Nota denegada";
    r.Conteudo().Int = 5;
    r.Conteudo().Str = "s";
    r.Conteudo().Curr = Currency(2);
    r.Conteudo().Date = EncodeDateTime(2023, 1, 2, 3, 4, 5, 0);
    r.Conteudo().Livre = std::make_shared<TJSONValue>(TJSONValue::parse(R"({"k":"v"})"));

    EXPECT_EQ(TAPIResultHelper::toJSON(r, false).dump(),
              R"({"controle":{"err":true,"cod":"1","msg":"Nota denegada"}})");
    const TJSONValue completo = TAPIResultHelper::toJSON(r, true);
    EXPECT_EQ(completo.dump(), R"({"controle":{"err":true,"cod":"1","msg":"Nota denegada"},)"
                               R"("conteudo":{"int":5,"str":"s","curr":2,"bool":false,)"
                               R"("date":"02/01/2023 03:04:05","livre":{"k":"v"}}})");

    auto lido = TAPIResultHelper::fromJSON(&completo, true);
    EXPECT_EQ(TAPIResultHelper::toJSON(*lido, true), completo);

    r.SetObjConteudo(nullptr);
    EXPECT_EQ(TAPIResultHelper::toJSON(r, true).dump(), R"({"controle":{"err":true,"cod":"1","msg":"Nota denegada"}})");
    EXPECT_EQ(r.Conteudo().Int, 0); // created again on read
}

TEST(TAPIResultTest, FreeContentFromTextIsAnIndependentCopy) {
    auto livre = TAPIResultHelper::getConteudoLivreFromString(R"({"result":{"conteudo":{"livre":{"a":1}}}})");
    ASSERT_NE(livre, nullptr);
    EXPECT_EQ(livre->dump(), R"({"a":1})");
    EXPECT_EQ(TAPIResultHelper::getConteudoLivreFromString(R"({"result":{"conteudo":{}}})"), nullptr);
    EXPECT_EQ(TAPIResultHelper::getConteudoLivreFromString(R"({"conteudo":{"livre":{}}})"), nullptr);
    EXPECT_EQ(TAPIResultHelper::getConteudoLivreFromString("[1,2]"), nullptr);
    EXPECT_EQ(TAPIResultHelper::getConteudoLivreFromString("not json"), nullptr);
}

TEST(TMensagemJsonTest, WritesTheFivePropertiesAndLoadsThemBack) {
    TMensagemJson m;
    m.CodigoDeRetornoSAT = 6000;
    m.MensagemDeRetornoSAT = "Emitido com sucesso";
    m.CodigoDeErroSAT = 0;
    m.MensagemSistemaSAT = "linha\r\nnova";
    const std::string texto = TMensagemJsonHelper::toJSONString(m);
    EXPECT_EQ(texto, R"({"CodigoDeRetornoSAT":6000,"MensagemDeRetornoSAT":"Emitido com sucesso",)"
                     R"("CodigoDeErroSAT":0,"MensagemDeErroSAT":"","MensagemSistemaSAT":"linhanova"})");

    TMensagemJson lida;
    TMensagemJsonHelper::LoadJSONString(lida, texto);
    EXPECT_EQ(lida.CodigoDeRetornoSAT, 6000);
    EXPECT_EQ(lida.MensagemDeRetornoSAT, "Emitido com sucesso");

    TMensagemJson intacta;
    intacta.CodigoDeErroSAT = 9;
    TMensagemJsonHelper::LoadJSONString(intacta, "[1]");
    TMensagemJsonHelper::LoadJSONString(intacta, "{broken");
    EXPECT_EQ(intacta.CodigoDeErroSAT, 9);
}

} // namespace
} // namespace korvel::test

namespace {

std::string Aninhado(int niveis) {
    return std::string(niveis, '[') + std::string(niveis, ']');
}

} // namespace

TEST(TAPIResultTest, DeeplyNestedAnswersAreRefusedAtParseTime) {
    EXPECT_TRUE(TJSONUtil::Analisa(Aninhado(512)).is_array());
    EXPECT_TRUE(TJSONUtil::Analisa("{\"a\":").is_discarded());
    EXPECT_THROW(TJSONUtil::Analisa(Aninhado(513)), EConvertError);
    EXPECT_THROW(TJSONUtil::Analisa(Aninhado(20000)), EConvertError);
    const std::string livre = "{\"result\":{\"conteudo\":{\"livre\":" + Aninhado(20000) + "}}}";
    EXPECT_THROW(TAPIResultHelper::getConteudoLivreFromString(livre), EConvertError);
    TMensagemJson m;
    EXPECT_THROW(TMensagemJsonHelper::LoadJSONString(m, Aninhado(20000)), EConvertError);
    const std::string raso = "{\"result\":{\"conteudo\":{\"livre\":{\"lista\":" + Aninhado(100) + "}}}}";
    ASSERT_NE(TAPIResultHelper::getConteudoLivreFromString(raso), nullptr);
}
