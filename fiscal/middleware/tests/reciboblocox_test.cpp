/*
 * Checks how answers of the BlocoX service become receipts, and how receipts and the stored files
 * they belong to are written to JSON and read back. TReciboBlocoXHelper has one constructor
 * function for each of five answer types, and the two guarda helpers build records that carry a
 * key and a receipt. Round trips are judged by comparing the JSON text before and after. Each test
 * builds its own objects in memory, so the tests share no state and can run in any order.
 */
#include "fiscal/middleware/KVUFiscoGuardaHelper.h"
#include "fiscal/middleware/KVUReciboBlocoX.h"
#include "fiscal/middleware/pcnRetEnvBlocoX.h"
#include "platform/rtl/Exception.h"
#include "shared/json/KVUJSON.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using P = TEnumCodigoProcessamentoBlocoX;
using O = TEnumCodigoOperacaoBlocoX;

// Returns the keys in the order in which the object yields them. Comparing the whole vector
// therefore checks the order of the keys too, which depends on TJSONValue keeping the order of
// insertion.
std::vector<std::string> Chaves(const TJSONValue& o) {
    std::vector<std::string> k;
    for (auto it = o.begin(); it != o.end(); ++it)
        k.push_back(it.key());
    return k;
}

} // namespace

TEST(FiscoGuarda, KeysPadBranchPrinterAndCountersButNeverCutThem) {
    struct Caso {
        const char *filial, *ecf;
        int crz, cro;
        const char* chave;
    };
    // Branch and printer are padded to 3 digits and each counter to 6, so 1, 2, 15 and 3 give 001
    // 002 000015 000003. Blanks around the branch are trimmed first. Longer values stay whole, as
    // 1234567 does in the second case, so a key can exceed 18 characters and must not be split by
    // position.
    const Caso casos[] = {
        {"1", "2", 15, 3, "001002000015000003"},
        {" 12 ", "003", 1234567, 0, "0120031234567000000"},
        {"1234", "2", 1, 7654321, "12340020000017654321"},
    };
    for (const Caso& c : casos) {
        auto f = TFiscoReducaoZGuardaHelper::CriaFiscoReducaoZGuarda(c.filial, c.ecf, c.crz, c.cro);
        EXPECT_EQ(f->Chave, c.chave);
        EXPECT_EQ(f->ChaveReducaoZ(), c.chave);
        EXPECT_EQ(f->Filial, c.filial); // the record keeps what it was given
        ASSERT_NE(f->Recibo(), nullptr);
    }
    // The stock key is the padded branch followed by day, month and year: 012 and 31012024.
    auto e = TFiscoEstoqueGuardaHelper::CriaFiscoEstoqueGuarda("12", EncodeDate(2024, 1, 31));
    EXPECT_EQ(e->Chave, "01231012024");
    EXPECT_EQ(e->ChaveEstoque(), "01231012024");
}

TEST(ReciboBlocoX, ReceiptsFromEachAnswerTakeTheirOwnFields) {
    TRetEnvBlocoX env;
    // The single byte E3 must arrive in the receipt's XML as the two-byte UTF-8 form of the same
    // letter. The escape ends before the "o" because that is not a hexadecimal digit.
    env.Leitor.SetArquivo("<Resposta>N\xE3o</Resposta>"); // Windows-1252
    env.Versao = "1.0";
    // A code with no counterpart in the enumeration is accepted and becomes NaoDefinido, which the
    // JSON writes as -1.
    env.SituacaoProcCod = 7;
    env.SituacaoProcStr = "Situa\xE7\xE3o";
    // Already UTF-8, unlike the situation text and the file, and must come through unchanged.
    // Converting it a second time would garble the accented letter.
    env.Mensagem = "Mensagem é UTF-8";
    env.Recibo = "R-1";
    env.Tipo = "ReducaoZ";
    auto r = TReciboBlocoXHelper::fromACBrRetEnvBlocoX(&env);
    EXPECT_EQ(r->Versao, "1.0");
    EXPECT_EQ(r->CodigoProcessamento, P::TEnumCodigoProcessamentoBlocoX_NaoDefinido);
    EXPECT_EQ(r->MensagemProcessamento, "Situação");
    EXPECT_EQ(r->Mensagem, "Mensagem é UTF-8");
    EXPECT_EQ(r->Numero, "R-1");
    EXPECT_EQ(r->Tipo, "ReducaoZ");
    EXPECT_EQ(r->XML, "<Resposta>Não</Resposta>");
    EXPECT_EQ(r->CodigoOperacao, O::TEnumCodigoOperacaoBlocoX_NaoDefinido);
    const TJSONValue j = TReciboBlocoXHelper::toJSON(r.get());
    EXPECT_EQ(j["CodigoProcessamento"], -1);
    EXPECT_EQ(j["CodigoOperacao"], -1);

    TRetTransmitirBlocoX tra;
    tra.Leitor.SetArquivo("<x/>");
    tra.SituacaoProcCod = 2;
    tra.SituacaoProcStr = "Erro";
    tra.Mensagem = "Falhou";
    tra.Recibo = "R-2";
    r = TReciboBlocoXHelper::fromACBrRetTransmitirBlocoX(&tra);
    EXPECT_EQ(r->CodigoProcessamento, P::TEnumCodigoProcessamentoBlocoX_Erro);
    EXPECT_EQ(r->MensagemProcessamento, "Erro");
    EXPECT_EQ(r->Mensagem, "Falhou");
    EXPECT_EQ(r->Numero, "R-2");
    EXPECT_EQ(r->XML, "<x/>");
    // A receipt made from a transmission answer leaves the version empty; the sending answer above
    // filled it.
    EXPECT_EQ(r->Versao, "");

    // The query, cancellation and reprocessing answers carry the operation's outcome.
    const std::function<std::unique_ptr<TReciboBlocoX>(int)> manutencao[] = {
        [](int op) {
            // The three answer types are filled with the same values so that one loop can check
            // them all. The answer is a local that is gone by the time the receipt is examined, so
            // the receipt must hold its own copies of the texts.
            TRetConsultaArquivoBlocoX a;
            a.SituacaoOperCod = op;
            a.SituacaoOperStr = "Opera\xE7\xE3o";
            a.SituacaoProcCod = 1;
            a.SituacaoProcStr = "Sucesso";
            a.Recibo = "R-3";
            a.Leitor.SetArquivo("<m/>");
            return TReciboBlocoXHelper::fromACBrRetConsultaArquivoBlocoX(&a);
        },
        [](int op) {
            TRetCancelarBlocoX a;
            a.SituacaoOperCod = op;
            a.SituacaoOperStr = "Opera\xE7\xE3o";
            a.SituacaoProcCod = 1;
            a.SituacaoProcStr = "Sucesso";
            a.Recibo = "R-3";
            a.Leitor.SetArquivo("<m/>");
            return TReciboBlocoXHelper::fromACBrRetCancelarBlocoX(&a);
        },
        [](int op) {
            TRetReprocessarBlocoX a;
            a.SituacaoOperCod = op;
            a.SituacaoOperStr = "Opera\xE7\xE3o";
            a.SituacaoProcCod = 1;
            a.SituacaoProcStr = "Sucesso";
            a.Recibo = "R-3";
            a.Leitor.SetArquivo("<m/>");
            return TReciboBlocoXHelper::fromACBrRetReprocessarBlocoX(&a);
        },
    };
    for (const auto& cria : manutencao) {
        // Two codes show the mapping of the operation: 9999 is ErroInesperado, while 4 has no
        // value of its own and falls back to NaoDefinido.
        r = cria(9999);
        EXPECT_EQ(r->CodigoOperacao, O::TEnumCodigoOperacaoBlocoX_ErroInesperado);
        EXPECT_EQ(r->MensagemOperacao, "Operação");
        EXPECT_EQ(r->CodigoProcessamento, P::TEnumCodigoProcessamentoBlocoX_Sucesso);
        EXPECT_EQ(r->MensagemProcessamento, "Sucesso");
        EXPECT_EQ(r->Numero, "R-3");
        EXPECT_EQ(r->XML, "<m/>");
        EXPECT_EQ(cria(4)->CodigoOperacao, O::TEnumCodigoOperacaoBlocoX_NaoDefinido);
    }
}

TEST(ReciboBlocoX, EachConstructorGivenNoAnswerRaisesItsOwnMessage) {
    // Each function refuses a null answer with a text naming its own operation, so a message
    // pasted from a neighbour would be caught here.
    const std::pair<std::function<void()>, const char*> casos[] = {
        {[] { TReciboBlocoXHelper::fromACBrRetEnvBlocoX(nullptr); }, "Erro ao criar Recibo de Envio do BlocoX!"},
        {[] { TReciboBlocoXHelper::fromACBrRetTransmitirBlocoX(nullptr); },
         "Erro ao criar Recibo de Transmissão do BlocoX!"},
        {[] { TReciboBlocoXHelper::fromACBrRetConsultaArquivoBlocoX(nullptr); },
         "Erro ao criar Recibo de Consulta de Arquivo do BlocoX!"},
        {[] { TReciboBlocoXHelper::fromACBrRetCancelarBlocoX(nullptr); },
         "Erro ao criar Recibo de Cancelamento do BlocoX!"},
        {[] { TReciboBlocoXHelper::fromACBrRetReprocessarBlocoX(nullptr); },
         "Erro ao criar Recibo do Reprocessamento de Arquivo do BlocoX!"},
    };
    for (const auto& [cria, mensagem] : casos) {
        try {
            cria();
            // Records the failure without leaving the test, so the remaining constructors are
            // still tried.
            ADD_FAILURE() << "no error for " << mensagem;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), mensagem);
        }
    }
}

TEST(ReciboBlocoX, CopyTakesTheServicesPartOnly) {
    TReciboBlocoX origem;
    origem.Versao = "1.0";
    origem.CodigoProcessamento = P::TEnumCodigoProcessamentoBlocoX_Cancelado;
    origem.MensagemProcessamento = "Cancelado";
    origem.CodigoOperacao = O::TEnumCodigoOperacaoBlocoX_Ok;
    origem.MensagemOperacao = "OK";
    origem.Mensagem = "m";
    origem.Numero = "R-9";
    origem.Tipo = "Estoque";
    origem.XML = "<r/>";
    // Filial and the counter say which stored file a receipt belongs to. They are given values
    // here to show that the copy leaves them behind.
    origem.Filial = "001";
    origem.ContadorReducaoZ = 5;
    TReciboBlocoX destino;
    destino.Filial = "002";
    TReciboBlocoXHelper::CopyDataReciboBlocoX(&origem, &destino);
    // The dumps can match although the branches differ, because neither receipt has a stored file
    // attached and the JSON then omits those keys.
    EXPECT_EQ(TReciboBlocoXHelper::toJSON(&destino).dump(), TReciboBlocoXHelper::toJSON(&origem).dump());
    EXPECT_EQ(destino.Filial, "002");
    EXPECT_EQ(destino.ContadorReducaoZ, 0);
    // With null on either side the copy does nothing and raises nothing, so the number copied
    // before is still there.
    TReciboBlocoXHelper::CopyDataReciboBlocoX(nullptr, &destino);
    TReciboBlocoXHelper::CopyDataReciboBlocoX(&origem, nullptr);
    EXPECT_EQ(destino.Numero, "R-9");
}

TEST(ReciboBlocoX, JsonWritesTheReferencesKeysOnlyWhenSet) {
    TReciboBlocoX r;
    r.Numero = "R-1";
    r.CodigoProcessamento = P::TEnumCodigoProcessamentoBlocoX_Erro;
    r.Filial = "001";
    r.NumeroECF = "002";
    r.ContadorReducaoZ = 11;
    r.ContadorReinicioOperacao = 1;
    r.DataEstoque = EncodeDate(2024, 1, 31);
    // Branch, printer, counters and stock date all have values by now, yet none of their keys is
    // expected, since the receipt has no stored file attached.
    const std::vector<std::string> semReferencia = {
        "Numero", "CodigoProcessamento", "MensagemProcessamento", "Mensagem", "Tipo", "Versao",
        "XML",    "CodigoOperacao",      "MensagemOperacao"};
    EXPECT_EQ(Chaves(TReciboBlocoXHelper::toJSON(&r)), semReferencia);

    TFiscoReducaoZGuarda rz;
    // The attached record merely switches the extra keys on. It is a blank local that the receipt
    // points to without owning, and the values written, such as 11 for the counter, come from the
    // receipt's own fields.
    r.FiscoReducaoZ = &rz;
    std::vector<std::string> comRZ = semReferencia;
    comRZ.insert(comRZ.end(), {"Filial", "NumeroECF", "ContadorReducaoZ", "ContadorReinicioOperacao"});
    const TJSONValue j = TReciboBlocoXHelper::toJSON(&r);
    EXPECT_EQ(Chaves(j), comRZ);
    EXPECT_EQ(j["ContadorReducaoZ"], 11);
    EXPECT_EQ(j["CodigoProcessamento"], 2);

    TFiscoEstoqueGuarda est;
    // Detached before the stock record is attached, so that the keys of the two kinds of file are
    // seen separately.
    r.FiscoReducaoZ = nullptr;
    r.FiscoEstoque = &est;
    std::vector<std::string> comEstoque = semReferencia;
    comEstoque.insert(comEstoque.end(), {"Filial", "DataEstoque"});
    EXPECT_EQ(Chaves(TReciboBlocoXHelper::toJSON(&r)), comEstoque);
    // Dates are written day first and with the time, even when the time is midnight.
    EXPECT_EQ(TReciboBlocoXHelper::toJSON(&r)["DataEstoque"], "31/01/2024 00:00:00");
    EXPECT_EQ(TReciboBlocoXHelper::toJSONChave(&r).dump(), R"({"Numero":"R-1"})");

    // Read back, the receipt keeps its values but no reference.
    const TJSONValue lido = TReciboBlocoXHelper::toJSON(&r);
    // The branch and the stock date can be read back because the JSON was written while the stock
    // record was attached. The pointer itself has no place in the JSON, so it comes back null.
    auto de = TReciboBlocoXHelper::fromJSON(&lido);
    EXPECT_EQ(de->Filial, "001");
    EXPECT_EQ(de->DataEstoque.Val, r.DataEstoque.Val);
    EXPECT_EQ(de->CodigoProcessamento, P::TEnumCodigoProcessamentoBlocoX_Erro);
    EXPECT_EQ(de->FiscoEstoque, nullptr);

    // A missing receipt or list becomes a JSON null, and a missing JSON value becomes a null
    // receipt.
    EXPECT_TRUE(TReciboBlocoXHelper::toJSON(nullptr).is_null());
    EXPECT_TRUE(TReciboBlocoXHelper::toListJSON(nullptr).is_null());
    EXPECT_EQ(TReciboBlocoXHelper::fromJSON(nullptr), nullptr);
}

TEST(ReciboBlocoX, ListsFromJsonAreNilWithoutRecibos) {
    const TJSONValue sem = TJSONValue::parse(R"({"Outros":[]})");
    // Callers must tell two results apart: null when there is no "Recibos" key or no JSON at all,
    // and an empty list when the key holds an empty array.
    EXPECT_EQ(TReciboBlocoXHelper::ListaFromJSON(&sem), nullptr);
    EXPECT_EQ(TReciboBlocoXHelper::ListaFromJSON(nullptr), nullptr);
    const TJSONValue vazia = TJSONValue::parse(R"({"Recibos":[]})");
    auto lista = TReciboBlocoXHelper::ListaFromJSON(&vazia);
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->Count(), 0);

    TListaReciboBlocoX recibos;
    for (const char* numero : {"R-1", "R-2"}) {
        auto r = std::make_unique<TReciboBlocoX>();
        r->Numero = numero;
        r->CodigoOperacao = O::TEnumCodigoOperacaoBlocoX_ReciboNaoEncontrado;
        recibos.Add(std::move(r));
    }
    TJSONValue o = TJSONValue::object();
    // toListJSON returns the bare array, whereas ListaFromJSON expects an object holding it under
    // "Recibos", so the caller has to wrap it.
    o["Recibos"] = TReciboBlocoXHelper::toListJSON(&recibos);
    lista = TReciboBlocoXHelper::ListaFromJSON(&o);
    // Asserted, not merely expected, because the lines below read the item at index 1.
    ASSERT_EQ(lista->Count(), 2);
    EXPECT_EQ(lista->Items(1)->Numero, "R-2");
    EXPECT_EQ(lista->Items(1)->CodigoOperacao, O::TEnumCodigoOperacaoBlocoX_ReciboNaoEncontrado);
}

TEST(FiscoGuarda, StoredFilesReadFromTheirJsonWriteTheSameText) {
    auto rz = TFiscoReducaoZGuardaHelper::CriaFiscoReducaoZGuarda("001", "002", 15, 3);
    rz->Id = 7;
    rz->DataMovimentoReducaoZ = EncodeDate(2024, 2, 10);
    // Quotes, angle brackets and accented letters have to survive the escaping in both directions.
    rz->XMLArquivo = "<ReducaoZ Versao=\"1.0\"><Mensagem>Ação</Mensagem></ReducaoZ>";
    rz->DataEnvio = EncodeDateTime(2024, 2, 11, 8, 30, 5, 0);
    rz->MensagemErro = "Recusado";
    rz->DataInclusao = EncodeDateTime(2024, 2, 10, 23, 0, 0, 0);
    rz->Recibo()->Numero = "R-1";
    rz->Recibo()->CodigoProcessamento = P::TEnumCodigoProcessamentoBlocoX_Erro;
    const TJSONValue j = TFiscoReducaoZGuardaHelper::toJSON(rz.get());
    EXPECT_EQ(Chaves(j),
              (std::vector<std::string>{"fisred_id", "fisred_codfilial", "fisred_numecf", "fisred_crz", "fisred_cro",
                                        "fisred_datareducaoz", "fisred_conteudo", "fisred_datenv", "recibo",
                                        "fisred_erro", "fisred_datinc", "fisred_atu_em"}));
    EXPECT_EQ(j["fisred_datenv"], "11/02/2024 08:30:05");
    auto lido = TFiscoReducaoZGuardaHelper::fromJSON(&j);
    // The key is not among the JSON fields. It is rebuilt on reading from the branch, the printer
    // and the two counters.
    EXPECT_EQ(lido->Chave, "001002000015000003");
    EXPECT_EQ(TFiscoReducaoZGuardaHelper::toJSON(lido.get()).dump(), j.dump());
    // The short form identifies the file: it leaves out the contents and the error, and reduces
    // the receipt to its number.
    EXPECT_EQ(TFiscoReducaoZGuardaHelper::toJSONChave(rz.get()).dump(),
              R"({"Filial":"001","NumeroECF":"002","ContadorReducaoZ":15,"ContadorReinicioOperacao":3,)"
              R"("DataMovimentoReducaoZ":"10/02/2024 00:00:00","DataEnvio":"11/02/2024 08:30:05",)"
              R"("recibo":{"Numero":"R-1"}})");

    auto est = TFiscoEstoqueGuardaHelper::CriaFiscoEstoqueGuarda("12", EncodeDate(2024, 1, 31));
    est->XMLArquivo = "<Estoque/>";
    // Drops the receipt that the record was created with. The JSON must then keep the "recibo" key
    // with a null value, as the key list below includes it.
    est->SetRecibo(nullptr);
    const TJSONValue je = TFiscoEstoqueGuardaHelper::toJSON(est.get());
    EXPECT_EQ(Chaves(je),
              (std::vector<std::string>{"fisest_id", "fisest_codfilial", "fisest_dataestoque", "fisest_conteudo",
                                        "fisest_datenv", "recibo", "fisest_erro", "fisest_datinc", "fisest_atu_em"}));
    EXPECT_TRUE(je["recibo"].is_null());
    auto estLido = TFiscoEstoqueGuardaHelper::fromJSON(&je);
    // The branch is stored as given, "12", and padded again when the key is rebuilt.
    EXPECT_EQ(estLido->Chave, "01231012024");
    EXPECT_EQ(estLido->Recibo(), nullptr); // none read, and the constructor's is gone
    EXPECT_EQ(TFiscoEstoqueGuardaHelper::toJSON(estLido.get()).dump(), je.dump());
    // The sending date was not set, and a TDateTime of zero is written as 30/12/1899.
    EXPECT_EQ(TFiscoEstoqueGuardaHelper::toJSONChave(est.get()).dump(),
              R"({"Filial":"12","DataEstoque":"31/01/2024 00:00:00","DataEnvio":"30/12/1899 00:00:00",)"
              R"("recibo":null})");
    EXPECT_EQ(TFiscoEstoqueGuardaHelper::fromJSON(nullptr), nullptr);
    EXPECT_TRUE(TFiscoReducaoZGuardaHelper::toJSON(nullptr).is_null());
}
