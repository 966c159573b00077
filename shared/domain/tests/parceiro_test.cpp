/*
 * Checks business partners and their addresses: keys split into parts, tax documents derived from
 * the person type, validation messages, and reading and writing JSON. Addresses are tested alone
 * first and then inside a partner, whose list holds them. The JSON tests start from a hand-written
 * document or a filled object and compare the result field by field or as a whole, because reading
 * accepts more keys than writing produces.
 */
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUEndereco.h"
#include "shared/domain/KVUParceiro.h"
#include "shared/json/KVUJSON.h"

#include <gtest/gtest.h>

namespace korvel::test {
namespace {

// The first three characters of the key are the branch and the rest is the code. CPF and CNPJ are
// worked out on read from Documento and TipoPessoa, so the same partner changes its answer when
// either field changes.
TEST(TParceiroTest, KeyPartsAndDerivedDocuments) {
    TParceiro p("001000123");
    EXPECT_EQ(p.FilCli, "001");
    EXPECT_EQ(p.CodCli, "000123");
    EXPECT_EQ(p.Chave, "001000123");
    EXPECT_EQ(TParceiroHelper::MontaChave("", "123"), "");
    EXPECT_EQ(TParceiroHelper::MontaChave("001", "123"), "001123");

    p.TipoPessoa = TEnumTipoParceiro::TEnumTipoParceiro_Fisica;
    // The document is trimmed and filled with zeros to eleven digits: 123456789 becomes
    // 00123456789. CNPJ stays empty because the partner is a natural person at this point.
    p.Documento = " 123456789 ";
    EXPECT_EQ(p.CPF(), "00123456789");
    EXPECT_EQ(p.CNPJ(), "");
    p.TipoPessoa = TEnumTipoParceiro::TEnumTipoParceiro_Juridica;
    EXPECT_EQ(p.CPF(), "");
    // Fifteen digits are cut to the first fourteen for a CNPJ.
    p.Documento = "123456789012345";
    EXPECT_EQ(p.CNPJ(), "12345678901234");
    // A blank document must stay empty; padding it would invent a number made of zeros.
    p.Documento = "  ";
    EXPECT_EQ(p.CNPJ(), "");

    p.SetDocumento2("123456789012345678");
    EXPECT_EQ(p.Documento2(), "12345678901234");
    p.RazaoSocial = "Maria";
    // Both names are trimmed and joined with one space, and a blank trade name adds no trailing
    // space.
    p.NomeFantasia = "  Silva ";
    EXPECT_EQ(p.NomeCompleto(), "Maria Silva");
    p.NomeFantasia = " ";
    EXPECT_EQ(p.NomeCompleto(), "Maria");

    // The client relation is present on read although the caller passed the supplier alone.
    p.SetRelacaoParceiro({TEnumRelacaoParceiro::rpFornecedor});
    EXPECT_EQ(p.RelacaoParceiro(),
              (TSetOfRelacaoParceiro{TEnumRelacaoParceiro::rpCliente, TEnumRelacaoParceiro::rpFornecedor}));
    EXPECT_NE(p.ChaveCheckout(), nullptr);
    EXPECT_EQ(p.EnderecoList().Count(), 0);
}

// Country 1058 is the one for which an address reports Brasil() as true; 249 stands for a foreign
// partner. A missing document is an error at home unless the sale goes to a consumer, and a given
// document is an error abroad with the same exception. When both name and document are missing,
// the name message comes first.
TEST(TParceiroTest, Validar) {
    struct Case {
        const char* nome;
        const char* documento;
        int pais;
        bool consumidor;
        std::vector<std::string> mensagens;
    };
    const Case cases[] = {
        {"Ana", "12345678909", 1058, false, {}},
        {"", "12345678909", 1058, false, {"Nome é obrigatório."}},
        {"Ana", "", 1058, false, {"CPF/CNPJ é obrigatório."}},
        {"Ana", "", 1058, true, {}},
        {"John", "X1", 249, false, {"CPF/CNPJ não pode ser informado para cliente estrangeiro."}},
        {"John", "X1", 249, true, {}},
        {"", "", 1058, false, {"Nome é obrigatório.", "CPF/CNPJ é obrigatório."}},
    };
    for (const Case& c : cases) {
        TParceiro p("001000001");
        p.RazaoSocial = c.nome;
        p.Documento = c.documento;
        p.CodigoPais = c.pais;
        p.VendaAoConsumidor = c.consumidor;
        auto lista = p.Validar();
        // A partner without errors yields a null list, not an empty one, so callers must test the
        // pointer before they count.
        if (c.mensagens.empty()) {
            EXPECT_EQ(lista, nullptr) << c.nome << c.documento;
            continue;
        }
        ASSERT_NE(lista, nullptr);
        // ASSERT stops the test here, since a shorter list would make the indexed reads below run
        // past its end.
        ASSERT_EQ(lista->Count(), static_cast<int>(c.mensagens.size()));
        for (int i = 0; i < lista->Count(); ++i) {
            EXPECT_EQ((*lista)[i]->Mensagem, c.mensagens[static_cast<size_t>(i)]);
            EXPECT_EQ((*lista)[i]->Tipo, tpErro);
            EXPECT_EQ((*lista)[i]->Identificacao, "Parceiro 001/000001");
        }
    }
}

// A key shorter than three characters goes whole into CodFil and leaves the number at zero, and a
// number part that is not numeric also gives zero. A new address starts with country 1058.
TEST(TEnderecoTest, KeyAndNormalisingSetters) {
    TEndereco e("00112");
    EXPECT_EQ(e.CodFil, "001");
    EXPECT_EQ(e.NumEnd, 12);
    EXPECT_EQ(e.CodPai, 1058);
    EXPECT_TRUE(e.Brasil());
    EXPECT_EQ(TEndereco("001AB").NumEnd, 0);
    EXPECT_EQ(TEndereco("01").CodFil, "01");
    EXPECT_EQ(TEndereco("01").NumEnd, 0);
    EXPECT_EQ(TEnderecoHelper::MontaChave("001", 12), "00112");
    EXPECT_EQ(TEnderecoHelper::MontaChave("", 12), "");

    struct Case {
        const char* dado;
        const char* ddd;
    };
    // More than two characters are cut to the first two as they stand, so a leading space survives
    // in the first sample. Two characters are trimmed instead, which turns the third sample into a
    // single digit.
    for (const Case& c : {Case{" 11", " 1"}, Case{"11 ", "11"}, Case{" 1", "1"}, Case{"0119", "01"}}) {
        e.SetDDD(c.dado);
        EXPECT_EQ(e.DDD(), c.ddd) << "[" << c.dado << "]";
    }
    e.SetTelefone("  3333-4444 ");
    EXPECT_EQ(e.Telefone(), "3333-4444");

    // The code 1 selects a legal person. The unknown code 6 is ignored and leaves that choice in
    // place, which is also why the fourteen-digit document below reads as a CNPJ.
    e.SetTipoPessoaInt(1);
    EXPECT_EQ(e.TipoPessoa, TEnumTipoParceiro::TEnumTipoParceiro_Juridica);
    e.SetTipoPessoaInt(6);
    EXPECT_EQ(e.TipoPessoa, TEnumTipoParceiro::TEnumTipoParceiro_Juridica);
    e.Documento = "11222333000181";
    EXPECT_EQ(e.CNPJ(), "11222333000181");
    EXPECT_EQ(e.CPF(), "");

    EXPECT_THROW(TParceiroChaveCheckout("x"), TKorvelException);
}

TEST(TEnderecoTest, JsonReadsAlternativeKeysAndKeepsItsUser) {
    // The blank Logradouro is there to force the fallback to the Endereco key. The text CEP loses
    // its leading zero on becoming the number 1234567, and the DDD passes through the setter that
    // cuts it to two characters.
    const TJSONValue doc = TJSONValue::parse(R"({"Chave": "0017", "Logradouro": "  ", "Endereco": "Rua A",
        "CEP": "01234567", "UF": "SP", "TipoPessoa": 1, "DDD": "011", "Usuario": {"Chave": "001ANA", "Nome": "Ana"},
        "ChaveAlternativaParceiro": {"Filial": "002", "NumeroECF": "3", "Chave": 44}})");
    auto e = TEnderecoHelper::fromJSON(&doc);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Logradouro, "Rua A");
    EXPECT_EQ(e->CEP, 1234567);
    EXPECT_EQ(e->SiglaUF, "SP");
    // A country missing from the JSON reads as 0, not as the 1058 that a new address gets from its
    // constructor.
    EXPECT_EQ(e->CodPai, 0);
    EXPECT_EQ(e->DDD(), "01");
    // "TipoPessoaInt" missing: its setter gets 0.
    EXPECT_EQ(e->TipoPessoa, TEnumTipoParceiro::TEnumTipoParceiro_Fisica);
    // Stops the test if no user was read, as the next line goes through the pointer.
    ASSERT_TRUE(e->Usuario);
    EXPECT_EQ(e->Usuario->Nome, "Ana");
    ASSERT_NE(e->ChaveAlternativaParceiro(), nullptr);
    EXPECT_EQ(e->ChaveAlternativaParceiro()->Chave, 44);

    const TJSONValue escrito = TEnderecoHelper::toJSON(e.get());
    EXPECT_FALSE(escrito.contains("Chave"));
    // Comparing the dumped text also fixes the order of the keys and shows that the user is
    // written without its Chave.
    EXPECT_EQ(escrito["Usuario"].dump(), R"({"Nome":"Ana","Apelido":"","Permissoes":""})");
    EXPECT_EQ(escrito["ChaveAlternativaParceiro"].dump(), R"({"Filial":"002","NumeroECF":"3","Chave":44})");

    // Objects that were not set are left out instead of being written as null. Null input works in
    // both directions: reading gives a null pointer and writing gives a JSON null.
    TEndereco semChave("0011");
    const TJSONValue semObjetos = TEnderecoHelper::toJSON(&semChave);
    EXPECT_FALSE(semObjetos.contains("ChaveAlternativaParceiro"));
    EXPECT_FALSE(semObjetos.contains("Usuario"));
    EXPECT_EQ(TEnderecoHelper::fromJSON(nullptr), nullptr);
    EXPECT_TRUE(TEnderecoHelper::toJSON(nullptr).is_null());
}

TEST(TParceiroTest, JsonRoundTripWithAddresses) {
    TParceiro p("001000123");
    p.RazaoSocial = "Empresa X";
    p.TipoPessoa = TEnumTipoParceiro::TEnumTipoParceiro_Juridica;
    p.RegimeTributario = TEnumRegimeTributario::rtSimplesNacional;
    p.Denegado = TEnumParceiroDenegado::TEnumParceiroDenegado_Sim;
    p.ValorLimiteCredito = Currency::FromRaw(15000500);
    p.DatNas = EncodeDate(1980, 5, 17);
    auto e = std::make_unique<TEndereco>("0015");
    e->Logradouro = "Av. B";
    p.EnderecoList().Add(std::move(e));

    const TJSONValue j = TParceiroHelper::toJSON(&p);
    // A plain date is written day first, with a time of midnight.
    EXPECT_EQ(j["DatNas"], "17/05/1980 00:00:00");
    EXPECT_EQ(j["TipoPessoa"], 1);
    EXPECT_EQ(j["Denegado"], 2);
    // The changes go into a copy so that j stays as written for the last comparison. The single
    // Endereco object is read in addition to the address list.
    TJSONValue comChave = j;
    comChave["Chave"] = "001000123";
    comChave["Endereco"] = TJSONValue::parse(R"({"Chave": "0019", "Logradouro": "Rua C"})");
    auto lido = TParceiroHelper::fromJSON(&comChave);
    ASSERT_NE(lido, nullptr);
    EXPECT_EQ(lido->Chave, "001000123");
    ASSERT_EQ(lido->EnderecoList().Count(), 2);
    // The single address is appended after those from the list, so it lands at index 1.
    EXPECT_EQ(lido->EnderecoList()[1]->Logradouro, "Rua C");
    EXPECT_TRUE(lido->GravarEnderecos());
    // Removing the extra address brings the partner back to what was first written; otherwise its
    // JSON would hold one address more than j.
    lido->EnderecoList().Delete(1);
    EXPECT_EQ(TParceiroHelper::toJSON(lido.get()), j);
}

} // namespace
} // namespace korvel::test
