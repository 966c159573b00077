/*
 * Covers the smaller records around quotes and products: keys, default values, linked objects made
 * on first read, JSON and a few calculations. Most tests stand alone and build one record in
 * place. The import declaration tests share a fixture that builds a tree of declaration, additions
 * and goods, because totals are summed downwards while the shares need the links back up. The
 * commission test runs a table of formulas and bases against expected amounts.
 */
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUComissao.h"
#include "shared/domain/KVUDeclaracaoImportacao.h"
#include "shared/domain/KVUECF.h"
#include "shared/domain/KVUEquipamento.h"
#include "shared/domain/KVUFormula.h"
#include "shared/domain/KVUFrete.h"
#include "shared/domain/KVUListaPresenteItem.h"
#include "shared/domain/KVULote.h"
#include "shared/domain/KVUNatureza.h"
#include "shared/domain/KVUPlanoDePagamento.h"
#include "shared/domain/KVUProduct.h"
#include "shared/domain/KVUSerie.h"
#include "shared/domain/KVUTabelaDePrecos.h"
#include "shared/domain/KVUTarefa.h"
#include "shared/domain/KVUUsuario.h"
#include "shared/json/KVUJSON.h"

#include <gtest/gtest.h>

namespace korvel::test {
namespace {

// Keys begin with a three-character branch, and extraction splits at that fixed position. Building
// a key with an empty branch gives an empty key in the helpers tried here, so a missing branch
// cannot produce a key that looks valid.
TEST(ChavesTest, MontaChaveAndExtraction) {
    EXPECT_EQ(TUsuarioHelper::MontaChave("001", "ANA"), "001ANA");
    EXPECT_EQ(TUsuarioHelper::MontaChave("", "ANA"), "");
    EXPECT_EQ(TUsuarioHelper::ExtraiFilusuDaChave("001ANA"), "001");
    EXPECT_EQ(TUsuarioHelper::ExtraiCodusuDaChave("001ANA"), "ANA");
    // A key shorter than the branch goes to the branch part whole, and the code is empty instead
    // of causing an error.
    EXPECT_EQ(TUsuarioHelper::ExtraiFilusuDaChave("01"), "01");
    EXPECT_EQ(TUsuarioHelper::ExtraiCodusuDaChave("01"), "");
    TUsuario u("001ANA");
    EXPECT_EQ(u.GetFilial(), "001");
    EXPECT_EQ(u.GetCodigo(), "ANA");
    EXPECT_EQ(TPlanoDePagamentoHelper::ExtraiCodigoDaChave("001030"), "030");
    EXPECT_EQ(TECFHelper::MontaChave("001", "02"), "00102");
    EXPECT_EQ(TECFHelper::MontaChave("", "02"), "");
    // The item number is added without padding: 001, 55 and 10 give 0015510. Such a key cannot be
    // split back safely, since nothing marks where 55 ends.
    EXPECT_EQ(TListaPresenteItemHelper::MontaChave("001", "55", 10), "0015510");
    EXPECT_EQ(TListaPresenteItemHelper::MontaChave("", "55", 10), "");
    // Leading spaces in the sequence are part of the key and are not trimmed.
    EXPECT_EQ(TLoteHelper::MontaChave("001", "  7"), "001  7");
    EXPECT_EQ(TTarefaHelper::MontaChave("", "9"), "");
    EXPECT_EQ(TEquipamentoHelper::MontaChave("002", "9"), "0029");

    // The price table code is a number, so a key with no code gives 0, and spaces around the
    // digits are ignored.
    EXPECT_EQ(TTabelaDePrecosHelper::ExtraiCodigoDaChave("001"), 0);
    EXPECT_EQ(TTabelaDePrecosHelper::ExtraiCodigoDaChave("00112"), 12);
    EXPECT_EQ(TTabelaDePrecosHelper::ExtraiCodigoDaChave("001 12 "), 12);
    // A code with a letter is an error and does not fall back to 0, which would look like a key
    // with no code.
    try {
        TTabelaDePrecosHelper::ExtraiCodigoDaChave("0011A");
        ADD_FAILURE();
    } catch (const TKorvelException& e) {
        EXPECT_EQ(e.Message(), "Não foi possível extrair Código da Chave da Tabela de Preço.");
    }
}

// The password must not leave the program through JSON, but a clone has to be complete, so the two
// paths are checked side by side. The exact text also shows that the key is not written.
TEST(TUsuarioTest, JsonKeepsThePasswordOutAndCloneCopiesIt) {
    TUsuario u("001ANA");
    u.Nome = "Ana Souza";
    u.Apelido = "ANA";
    u.Permissoes = "SSN";
    u.Senha = "segredo";
    const TJSONValue j = TUsuarioHelper::toJSON(&u);
    EXPECT_EQ(j.dump(), R"({"Nome":"Ana Souza","Apelido":"ANA","Permissoes":"SSN"})");
    auto lido = TUsuarioHelper::fromJSON(&j);
    EXPECT_EQ(lido->Nome, "Ana Souza");
    // Reading back gives an empty password, so a user restored from this JSON cannot replace the
    // original where the password matters.
    EXPECT_EQ(lido->Senha, "");
    auto copia = u.Clone();
    EXPECT_EQ(copia->Chave, "001ANA");
    EXPECT_EQ(copia->Senha, "segredo");
}

// The branch is trimmed and filled with zeros to three characters, the sequence is trimmed and
// filled with spaces on the left to ten. Longer values pass uncut, and blank input stays empty
// instead of turning into padding.
TEST(TLoteTest, SettersPadAndListsRoundTrip) {
    TLote l;
    struct Case {
        const char* filial;
        const char* filialLida;
        const char* sequen;
        const char* sequenLida;
    };
    for (const Case& c : {Case{"1", "001", "123", "       123"}, Case{"0001", "0001", "12345678901", "12345678901"},
                          Case{" 7 ", "007", " 45", "        45"}, Case{"  ", "", "", ""}}) {
        l.SetFilial(c.filial);
        l.SetSequen(c.sequen);
        EXPECT_EQ(l.Filial(), c.filialLida);
        EXPECT_EQ(l.Sequen(), c.sequenLida);
    }
    // The first lot has unpadded values to show that reading from JSON goes through the same
    // padding as the setters. The null entry is skipped, so the lot with key 002X ends up at index
    // 1.
    const TJSONValue doc = TJSONValue::parse(R"({"Lotes": [{"Filial": "7", "Sequen": "45", "Quantidade": 2.5}, null,
        {"Chave": "002X", "Numero": "L-9"}]})");
    auto lotes = TLoteHelper::ListFromJSON(&doc, "Lotes");
    ASSERT_NE(lotes, nullptr);
    ASSERT_EQ(lotes->Count(), 2);
    EXPECT_EQ(lotes->Items(0)->Filial(), "007");
    EXPECT_EQ(lotes->Items(0)->Sequen(), "        45");
    EXPECT_EQ(lotes->Items(1)->Chave, "002X");
    // The padded values are written out, while the key 002X is not, even though it was read.
    // Fields missing from the input appear as empty text or 0.
    EXPECT_EQ(TLoteHelper::ListToJSON(lotes.get()).dump(),
              R"([{"Filial":"007","Sequen":"        45","Numero":"","Quantidade":2.5},)"
              R"({"Filial":"","Sequen":"","Numero":"L-9","Quantidade":0}])");
    // A missing list gives null here, and writing a null list gives a JSON null.
    EXPECT_EQ(TLoteHelper::ListFromJSON(&doc, "Outros"), nullptr);
    EXPECT_TRUE(TLoteHelper::ListToJSON(nullptr).is_null());
}

// Callers depend on which members exist from the start. The volume list can be used at once,
// whereas the carrier, the vehicle and the seal list of a volume are null and must be tested
// first.
TEST(RegistrosTest, DefaultsOfSmallRecords) {
    TSerie s("qualquer");
    EXPECT_EQ(s.Modelo, TEnumModeloDocumento::mdVazio);
    EXPECT_EQ(s.QuantidadeItensDeProdutosPorNota, 0);
    EXPECT_EQ(s.QuantidadeItensDeServicoPorNota, 0);

    TFrete f;
    EXPECT_EQ(f.VolumeList.Count(), 0);
    EXPECT_EQ(f.Transportador, nullptr);
    EXPECT_EQ(f.Veiculo, nullptr);
    EXPECT_EQ(f.FreteModalidade, TEnumModalidadeFrete::tfSemFrete);
    EXPECT_EQ(TVolume(Variant(15)).Chave, "15");
    EXPECT_EQ(TVolume(Variant(15)).LacreList, nullptr);

    // The constructor argument is not kept as the key. Prices and rates are text with two
    // decimals, so they start at 0.00 and not at an empty string.
    TProduct p("ignorada");
    EXPECT_EQ(p.Chave, "");
    EXPECT_EQ(p.SalePrice, "0.00");
    EXPECT_EQ(p.NFCeCST, "00");
    EXPECT_EQ(p.NFCeAliqICMS, "0.00");
    EXPECT_EQ(p.NFCeBaseRedICMS, "0.00");
    EXPECT_EQ(p.name, "");

    TFormula formula;
    // The authorizer is made together with the formula and needs no null test on a new one.
    ASSERT_NE(formula.Autorizador, nullptr);

    TNatureza n("5102");
    EXPECT_EQ(n.TipNat, TEnumTipoNatureza::TEnumTipoNatureza_NaoInformado);
    EXPECT_FALSE(n.ConLoc);
    EXPECT_FALSE(n.Consfi);
}

// A task and its type each carry a classification with a different default: Workflow on the task,
// Ambos on the type that is made on first read.
TEST(TTarefaTest, LazySubObjectsAreOwnedAndReplaced) {
    TTarefa t("0019");
    EXPECT_EQ(t.Prioridade, 9);
    EXPECT_EQ(t.ClassificacaoDoTipo, TEnumClassificacaoDeTipoDeTarefa::TEnumClassificacaoDeTipoDeTarefa_Workflow);
    TTipoDeTarefa* tipo = t.Tipo();
    EXPECT_EQ(tipo->ClassificacaoDoTipo, TEnumClassificacaoDeTipoDeTarefa::TEnumClassificacaoDeTipoDeTarefa_Ambos);
    EXPECT_EQ(t.Tipo(), tipo);
    auto novo = std::make_unique<TTipoDeTarefa>("X");
    // The address is noted before the move, because afterwards the local pointer is empty. The
    // task owns the new type from then on, and the earlier pointer should not be used again.
    TTipoDeTarefa* novoPtr = novo.get();
    t.SetObjTipo(std::move(novo));
    EXPECT_EQ(t.Tipo(), novoPtr);
    // Reading the user twice and finding the name again shows that the object made on the first
    // read is kept.
    t.UsuarioResponsavel()->Nome = "Ana";
    EXPECT_EQ(t.UsuarioResponsavel()->Nome, "Ana");
}

TEST(TEquipamentoTest, AddressIsCreatedOnReadAndReplaced) {
    TEquipamento e("0019");
    TEndereco* primeiro = e.Endereco();
    EXPECT_EQ(e.Endereco(), primeiro);
    primeiro->Logradouro = "Rua A";
    // The new address has number 2 from its key 0012. The earlier pointer is not read after this,
    // as the equipment has let go of that object.
    e.SetObjEndereco(std::make_unique<TEndereco>("0012"));
    EXPECT_EQ(e.Endereco()->NumEnd, 2);
    // Setting null does not make the getter return null: the next read builds an empty address, so
    // the street written earlier is gone.
    e.SetObjEndereco(nullptr);
    EXPECT_EQ(e.Endereco()->Logradouro, ""); // a new empty one
    EXPECT_NE(e.TipoDeEquipamento(), nullptr);
}

TEST(TECFTest, MakeIsCutAndJsonRoundTrips) {
    TECF ecf("00102");
    ecf.Filial = "001";
    ecf.Numero = "02";
    // The make is limited to twenty characters, and the cut falls inside the last word.
    ecf.SetMarca("FABRICANTE DE IMPRESSORAS");
    EXPECT_EQ(ecf.Marca(), "FABRICANTE DE IMPRES");
    ecf.ArredondaTrunca = TEnumECFArredondaTrunca::TEnumECFArredondaTruncaTrunca;
    ecf.DataSoftware = EncodeDateTime(2020, 1, 2, 3, 4, 5, 0);
    // Written before the holder is set, to show that a missing one is left out of the JSON; the
    // same record then gets one and is written again.
    const TJSONValue semPortador = TECFHelper::toJSON(&ecf);
    EXPECT_FALSE(semPortador.contains("Portador"));
    ecf.Portador = std::make_unique<TPortador>(7);
    ecf.Portador->TipoPortador = TEnumTipoPortador::tpECF;
    const TJSONValue j = TECFHelper::toJSON(&ecf);
    // The holder type is written as the letter E, and the rounding mode further down as T, so
    // these codes and not the enum positions are what readers depend on.
    EXPECT_EQ(j["Portador"].dump(), R"({"Codigo":7,"TipoPortador":"E","Descricao":""})");
    EXPECT_EQ(j["DataSoftware"], "02/01/2020 03:04:05");
    EXPECT_EQ(j["ArredondaTrunca"], "T");

    auto lido = TECFHelper::fromJSON(&j);
    EXPECT_EQ(lido->Chave, "");
    EXPECT_EQ(TECFHelper::toJSON(lido.get()), j);
    // Reading has to apply the same limit of twenty as the setter, or a long make could enter
    // through JSON.
    TJSONValue longa = j;
    longa["Marca"] = "MARCA COM MAIS DE VINTE CARACTERES";
    EXPECT_EQ(TECFHelper::fromJSON(&longa)->Marca(), "MARCA COM MAIS DE VI");

    TJSONValue listas = TJSONValue::object();
    listas["ECFs"] = TJSONValue::array({j, j});
    // An empty array and a missing key are told apart: the first gives a list with no entries, the
    // second a null pointer.
    listas["Vazia"] = TJSONValue::array();
    EXPECT_EQ(TECFHelper::ListaFromJSON(&listas, "ECFs")->Count(), 2);
    auto vazia = TECFHelper::ListaFromJSON(&listas, "Vazia");
    ASSERT_NE(vazia, nullptr);
    EXPECT_EQ(vazia->Count(), 0);
    EXPECT_EQ(TECFHelper::ListaFromJSON(&listas, "Outra"), nullptr);

    // An unknown letter makes the read fail instead of choosing a default rounding mode. The type
    // of the exception is left open.
    TJSONValue ruim = j;
    ruim["ArredondaTrunca"] = "X";
    EXPECT_ANY_THROW(TECFHelper::fromJSON(&ruim));
}

// Builds the tree for the tests below. Both helpers set the link to the parent, move the new
// object into the list of that parent and return a reference, which stays valid because the list
// owns the object on the heap.
class DeclaracaoTest : public ::testing::Test {
protected:
    TAdicaoDeclaracaoImportacao& NovaAdicao(const char* filcli, const char* codcli) {
        auto adicao = std::make_unique<TAdicaoDeclaracaoImportacao>();
        adicao->DeclaracaoImportacao = &di;
        // A null branch leaves the addition without supplier, a case that the supplier count has
        // to cope with.
        if (filcli) {
            adicao->Fornecedor = std::make_unique<TParceiro>();
            adicao->Fornecedor->FilCli = filcli;
            adicao->Fornecedor->CodCli = codcli;
        }
        // The goods list must exist before NovaMercadoria is called, as that helper uses it
        // without a test.
        adicao->MercadoriaList = std::make_unique<TKorvelList<TMercadoriaDI>>();
        TAdicaoDeclaracaoImportacao& ref = *adicao;
        di.AdicaoList->Add(std::move(adicao));
        return ref;
    }

    TMercadoriaDI& NovaMercadoria(TAdicaoDeclaracaoImportacao& adicao, Currency unitario, Currency qtd) {
        auto m = std::make_unique<TMercadoriaDI>();
        // The share of a line is worked out from totals of the declaration, so the line needs this
        // way up the tree.
        m->AdicaoDI = &adicao;
        m->VlrUnitarioUSD = unitario;
        m->QtdMovimentada = qtd;
        TMercadoriaDI& ref = *m;
        adicao.MercadoriaList->Add(std::move(m));
        return ref;
    }

    // The list of additions has to be in place before the first NovaAdicao.
    void SetUp() override { di.AdicaoList = std::make_unique<TKorvelList<TAdicaoDeclaracaoImportacao>>(); }

    TDeclaracaoImportacao di{Variant("001DI1")};
};

TEST_F(DeclaracaoTest, SuppliersTotalsAndShares) {
    auto& a1 = NovaAdicao("001", "10");
    auto& a2 = NovaAdicao("001", "10");
    NovaAdicao("001", "11");
    NovaAdicao(nullptr, nullptr);
    // Suppliers are counted once per branch and code: two additions share 001/10, one has 001/11
    // and one has none, which makes 2.
    EXPECT_EQ(di.GetQtdFornecedores(), 2);

    // This line is worth 25 × 4 = 100 and the next 15 × 20 = 300, so the total is 400 and the
    // first line carries a quarter of the charges: 20 of 80 and 10 of 40. The other expenses were
    // not set, so their share is zero.
    TMercadoriaDI& linha = NovaMercadoria(a1, Currency(25), Currency(4));
    NovaMercadoria(a2, Currency::FromRaw(150000), Currency(20));
    EXPECT_EQ(di.GetTotalFOBUSD(), Currency(400));
    di.ValorAFRMM = Currency(80);
    di.DespAduanTribBRL = Currency(40);
    EXPECT_EQ(linha.GetValorAFRMMRateado(), Currency(20));
    EXPECT_EQ(linha.GetDespAduanTribBRLRateado(), Currency(10));
    EXPECT_EQ(linha.GetOutDespAduanBRLRateado(), Currency());

    // Goods that belong to no addition have no total to be measured against and must give zero,
    // not fail.
    TMercadoriaDI solta;
    solta.VlrUnitarioUSD = Currency(1);
    solta.QtdMovimentada = Currency(1);
    EXPECT_EQ(solta.GetValorAFRMMRateado(), Currency());
}

TEST_F(DeclaracaoTest, KeysAndRoundingSetters) {
    EXPECT_EQ(TDeclaracaoImportacaoHelper::GetChave("001", "55"), "00155");
    EXPECT_EQ(TAdicaoDeclaracaoImportacaoHelper::GetChave("001", "55", 7), "00155007");
    EXPECT_EQ(TMercadoriaDIHelper::GetChave("001", "55", 7, 12), "00155007012");
    EXPECT_EQ(di.Tipo, TEnumTipoDI::tpDeclaracaoImportacao);
    EXPECT_EQ(di.ViaTransporte, TEnumViaTransporteDI::tiSemTransporte);
    EXPECT_EQ(di.Intermediacao, TEnumIntermediacaoDI::inNaoInformada);
    // Weight rounds to three decimals, 1.23456 to 1.235, and the charge to two, 10.005 to 10.01.
    // The surcharge of an addition is a plain field and keeps its four decimals, 1.2345.
    di.PesoLiquido = Currency(1.23456);
    EXPECT_EQ(di.PesoLiquido.Valor(), Currency::FromRaw(12350));
    di.ValorAFRMM = Currency(10.005);
    EXPECT_EQ(di.ValorAFRMM.Valor(), Currency::FromRaw(100100));
    TAdicaoDeclaracaoImportacao a;
    a.ValorAcrescimo = Currency::FromRaw(12345);
    EXPECT_EQ(a.ValorAcrescimo, Currency::FromRaw(12345));
}

// The formula chooses which percentages are added and the other setting chooses the base: net
// value, gross value or mark-up. In the weighted row, 40 at 5 % gives 2 and 60 at 2 % gives 1.20,
// which is 3.20 on 100, or 3.2 %.
TEST(TComissaoTest, CalculaComissao) {
    struct Case {
        TEnumComissaoSobre sobre;
        int formula;
        double vendedor, produto, entrada, parcelas;
        double propParcelas, propEntrada, bruto, liquido, custo;
        double esperado;
    };
    using S = TEnumComissaoSobre;
    // The last row adds 1 + 2 + 3 = 6 % on 100. Its down payment and instalment amounts are both
    // zero, so there is nothing to weight by, and the plan still counts with 3 %.
    const Case cases[] = {
        // plan and salesperson, equal plan percentages: 2 + 1 on 100
        {S::tfLiquidoAoVender, 3, 1, 0, 2, 2, 60, 40, 120, 100, 0, 3.0},
        // weighted plan percentage: 40 at 5 % and 60 at 2 % on 100 gives 3.2 %
        {S::tfLiquidoAoVender, 1, 0, 0, 5, 2, 60, 40, 100, 100, 0, 3.2},
        // on the mark-up: 10 % of 100 - 60
        {S::tfSobreMarkup, 2, 0, 10, 0, 0, 0, 0, 100, 100, 60, 4.0},
        // on the gross value
        {S::tfBrutoAoVender, 0, 5, 0, 0, 0, 0, 0, 200, 100, 0, 10.0},
        {S::tfLiquidoAoVender, 6, 1, 2, 3, 0, 0, 0, 100, 100, 0, 6.0},
    };
    for (const Case& c : cases) {
        TComissao com;
        com.ComissaoSobre = c.sobre;
        com.SetFormulaComissao(c.formula);
        com.PerComissaoVendedor = c.vendedor;
        com.PerComissaoProduto = c.produto;
        com.PerComissaoEntrada = c.entrada;
        com.PerComissaoParcelas = c.parcelas;
        // The result is a double, so a small tolerance takes the place of an exact comparison.
        EXPECT_NEAR(com.CalculaComissao(c.propParcelas, c.propEntrada, c.bruto, c.liquido, c.custo), c.esperado, 1e-9)
            << c.formula;
    }
    // The setters take plain integers. After 4 and then 9 the formula is fcVendedorProduto, and a
    // base of -1 following 8 likewise leaves a defined value, with no exception in either case.
    TComissao com;
    com.SetFormulaComissao(4);
    com.SetFormulaComissao(9);
    EXPECT_EQ(com.FormulaComissao, TEnumFormulaComissao::fcVendedorProduto);
    com.SetComissaoSobre(8);
    com.SetComissaoSobre(-1);
    EXPECT_EQ(com.ComissaoSobre, TEnumComissaoSobre::tfMarkupNoMomentoDaVenda);
    // Raw 15000 is 1.5 %, and 1.5 % of 200 is 3.
    com.PerComissaoProdutoSugerido = Currency::FromRaw(15000);
    EXPECT_DOUBLE_EQ(com.CalculaComissaoProSug(200), 3.0);
}

} // namespace
} // namespace korvel::test
