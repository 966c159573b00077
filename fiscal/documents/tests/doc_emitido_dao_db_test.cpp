// The issued-document reader against the test cluster: the writers' fixture documents read back, their rows
// changed where a case needs it, and the document lists over rows placed around the server's clock.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUCupomFiscalSaveDAO.h"
#include "fiscal/documents/KVUDocEmitidoDAO.h"
#include "fiscal/documents/KVUDocEmitidoSaveDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "shared/taxrecords/KVUImpostosEstaduais.h"
#include "shared/taxrecords/KVUImpostosUF.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using namespace korvel::test;

// Values are compared as text with four decimals, so money, rates and dates fit in the same table
// as strings.
std::string N(Currency v) {
    return fmt::format("{:.4f}", CurrToDouble(v));
}
std::string N(double v) {
    return fmt::format("{:.4f}", v);
}

// One property read back and what it must hold.
struct TCampo {
    // Only a label for the failure message; it takes no part in the comparison.
    const char* Nome;
    std::string Lido;
    std::string Esperado;
};

// Uses EXPECT, so one run reports each property that differs. The table is built before the call,
// so its pointers are already followed by then: a test must ASSERT those that may be null first.
void Confere(const std::vector<TCampo>& pCampos) {
    for (const TCampo& c : pCampos)
        EXPECT_EQ(c.Lido, c.Esperado) << c.Nome;
}

// Fixture for reading issued documents. A document is saved by the real writer, its rows are then
// bent by SQL through d, and dao reads it back, so each test covers the reader against what the
// writer stores. Completo and Resumo are the full and the summary load of the same sequence.
class DocEmitidoLeitura : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroDocumentos(d);
        CadastroLeitura(d);
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        // The reader is built on the bare pointer of con, so con has to outlive it.
        dao = TFabricaLojaneDAO::NewDocEmitido(con.get());
    }
    // The order matters: the reader goes before its connection, and both go before the document
    // environment is released. Left to the member destructors, they would outlive that
    // environment.
    void TearDown() override {
        dao.reset();
        con.reset();
        LiberaAmbienteDocumentos();
    }

    // Saved by its writer in a transaction of its own; the sequence it was given.
    std::string Grava(TDocEmitidoSaveDAO& pDAO, TDocumentoTeste& t) {
        // The commit makes the document visible to the UPDATEs that tests later run through d. The
        // sequence is read from the document after saving, since the writer fills it in.
        con->StartTransaction();
        const TRetorno r = pDAO.PersisteDocumentoEmitido(*t.Doc, &t.Configuracoes, nullptr, false);
        con->Commit();
        EXPECT_EQ(r.Tipo, tfOk) << r.Mensagem;
        return t.Doc->Sequen;
    }
    std::string GravaCupom() {
        auto t = NovoCupom();
        return Grava(*TFabricaLojaneDAO::GetCupomFiscalSaveDAO(con.get()), *t);
    }
    // Tests that alter item rows ask for a single item, because Atualiza cannot address one item
    // of several.
    std::string GravaNFe(int pItens = 2) {
        auto t = NovaNFeImportacao(pItens);
        return Grava(*TFabricaLojaneDAO::GetDocEmitidoEletronicoSaveDAO(con.get(), TEnumModeloDocumento::mdNFe), *t);
    }
    // After the sequence come four flags. The first chooses the summary. The second asks for the
    // instalments, and the fourth needs the bonus reader, as
    // ReaderMadeWithoutTheFactoryRefusesWhatItLacks shows.
    std::unique_ptr<TDocEmitido> Completo(const std::string& pSequen) {
        return dao->CarregaDocumentoEmitido("001", pSequen, false, false, true, true);
    }
    std::unique_ptr<TDocEmitido> Resumo(const std::string& pSequen) {
        return dao->CarregaDocumentoEmitido("001", pSequen, true, false, true, true);
    }
    // pSet is raw SQL and may set several columns. The filter is branch and sequence only, so on
    // kv_ive it changes every item of the document.
    void Atualiza(const std::string& pTabela, const std::string& pSet, const std::string& pSequen) {
        d.Exec("UPDATE " + pTabela + " SET " + pSet + " WHERE codfil = '001' AND sequen = '" + pSequen + "'");
    }

    // The declaration order d, con, dao makes the destructors run the other way round, the reader
    // first and the database last.
    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TDocEmitidoDAO> dao;
};

TEST_F(DocEmitidoLeitura, CouponReadBackByFiscalNumberWithWhatTheWriterWrote) {
    const std::string sequen = GravaCupom();
    // Found by branch, ECF, series, number and counter instead of the sequence; the 2 is the
    // counter.
    auto doc = dao->CarregaDocumentoEmitido("001", "001", "CF", "123", 2, false, false, true, true);
    ASSERT_NE(doc, nullptr);
    // Even a model 2D coupon comes back as the electronic document class.
    EXPECT_NE(dynamic_cast<TDocEmitidoEletronico*>(doc.get()), nullptr);
    ASSERT_EQ(doc->Itens()->Count(), 2);
    const TDocEmitidoItem& bem = *(*doc->Itens())[0];
    const TDocEmitidoItem& servico = *(*doc->Itens())[1];
    // The keys are the stored columns joined with their padding: product "001    1011" is branch
    // 001, material "    10", colour 1 and size 1. The tax values agree with each other: 10% of
    // 20.00 is an IPI of 2.00, and 18% of 20.00 is an ICMS of 3.60.
    Confere({
        {"Chave", doc->Chave, "001" + sequen},
        {"Modelo", TEnum::ModeloDocumentoToCodigo(doc->Modelo), "2D"},
        {"SerieInterna", doc->SerieInterna, "CF"},
        {"Documento", std::to_string(doc->Documento), "123"},
        {"NumeroECF", doc->NumeroECF, "001"},
        {"Situacao", doc->GetSituacaoDocStr(), "Q"},
        {"DataHora", N(doc->DataHora.Val), N(EncodeDateTime(2026, 3, 15, 10, 20, 30, 0).Val)},
        {"DataFiscal", N(doc->DataFiscal.Val), N(EncodeDate(2026, 3, 15).Val)},
        {"Observacao", doc->Observacao, "Venda de balcão"},
        {"Participante", doc->Participante->Chave, "001    42"},
        {"Participante.RazaoSocial", doc->Participante->RazaoSocial, "Cliente"},
        {"Usuario", doc->Usuario->Chave, "001000001"},
        {"Vendedor", doc->Vendedor->Chave, "001000002"},
        {"Vendedor.Nome", doc->Vendedor->Nome, "Ana"},
        {"Plano", doc->Plano->Chave, "001000001"},
        {"Plano.Descricao", doc->Plano->Descricao, "A vista"},
        {"TabelaDePrecos", doc->TabelaDePrecos->Chave, "0011"},
        {"UnidadeDeNegocios", doc->UnidadeDeNegocios->Chave, "3"},
        {"UnidadeDeNegocios.Descricao", doc->UnidadeDeNegocios->Descricao, "Varejo"},
        {"ImpostosFilial", doc->ImpostosFilial ? "sim" : "", "sim"},
        {"ImpostosUFOrigem", doc->ImpostosUFOrigem->SiglaUF(), "SP"},
        {"item 1 Chave", bem.Chave, "001" + sequen + "1"},
        {"item 1 Quantidade", N(bem.Quantidade), "2.0000"},
        {"item 1 ValorTotalSemIPI", N(bem.ValorTotalSemIPI), "20.0000"},
        {"item 1 ValorIPI", N(bem.ValorIPI), "2.0000"},
        {"item 1 AliquotaIPI", N(bem.AliquotaIPI), "10.0000"},
        {"item 1 BaseICMS", N(bem.BaseICMS), "20.0000"},
        {"item 1 ValorICMS", N(bem.ValorICMS), "3.6000"},
        {"item 1 AliquotaICMS", N(bem.AliquotaICMS), "18.0000"},
        {"item 1 Cfop", bem.Cfop, "5102"},
        {"item 1 DescricaoItem", bem.DescricaoItem, "Item     10"},
        {"item 1 Vendedor", bem.Vendedor->Chave, "001000002"},
        {"item 1 Produto", bem.Produto->Chave, "001    1011"},
        {"item 1 NomPro", bem.Produto->NomPro, "Tinta"},
        {"item 1 ImpostosUFOrigem", N(bem.ImpostosUFOrigem->AliqICMS), "18.0000"},
        {"item 2 TipoProduto", TEnum::TipoProdutoToStr(servico.TipoProduto), "1"},
        {"item 2 AliquotaISS", N(servico.AliquotaISS), "5.0000"},
        {"item 2 ValorISS", N(servico.ValorISS), "0.7500"},
        {"item 2 Cfop", servico.Cfop, "5933"},
    });
    // The item points back at the document that holds it, so this pointer is good only while the
    // document lives.
    EXPECT_EQ(servico.DocEmitido, doc.get());
}

TEST_F(DocEmitidoLeitura, ImportNoteReadBackByKeyWithFreightAddressAndItems) {
    const std::string sequen = GravaNFe();
    auto doc = Completo(sequen);
    ASSERT_NE(doc, nullptr);
    // These checks stop the test before the table below follows the freight, its first volume and
    // the second item.
    ASSERT_NE(doc->Frete, nullptr);
    ASSERT_EQ(doc->Frete->VolumeList.Count(), 1);
    const TVolume& volume = *doc->Frete->VolumeList[0];
    ASSERT_EQ(doc->Itens()->Count(), 2);
    const TDocEmitidoItem& item = *(*doc->Itens())[1];
    // The delivery address key "0012" is branch 001 and address 2. The CEP is held as a number, so
    // a leading zero is lost and 1310100 has seven digits. Item 2 has a base of 100.00, which
    // gives 14.00 of II and 18.00 of ICMS.
    Confere({
        {"Modelo", TEnum::ModeloDocumentoToCodigo(doc->Modelo), "55"},
        {"SerieInterna", doc->SerieInterna, "1 "},
        {"SerieFiscal", doc->SerieFiscal, "1"},
        {"Documento", std::to_string(doc->Documento), "456"},
        {"NumeroDocumentoImportacao", doc->NumeroDocumentoImportacao, "2612345678"},
        {"ValorDespesasAduaneiras", N(doc->ValorDespesasAduaneiras), "12.5000"},
        {"Participante", doc->Participante->Chave, "001    77"},
        {"Vendedor", doc->Vendedor->Chave, "001000003"},
        {"FreteModalidade", TEnum::ModalidadeFreteToStr(doc->Frete->FreteModalidade), "1"},
        {"ValorFrete", N(doc->Frete->ValorFrete), "10.0000"},
        {"Transportador", doc->Frete->Transportador->Chave, "001    88"},
        {"Volume.Quantidade", std::to_string(volume.Quantidade), "5"},
        {"Volume.PesoBruto", N(volume.PesoBruto), "14.7500"},
        {"Volume.PesoLiquido", N(volume.PesoLiquido), "14.0000"},
        {"Volume.Marca", volume.Marca, "ACME Caixa"},
        {"Volume.Especie", std::to_string(volume.Especie->Codigo), "1"},
        {"EnderecoDeEntrega", doc->EnderecoDeEntrega->Chave, "0012"},
        {"EnderecoDeEntrega.SiglaUF", doc->EnderecoDeEntrega->SiglaUF, "SP"},
        {"EnderecoDeEntrega.Cidade", doc->EnderecoDeEntrega->Cidade, "Sao Paulo"},
        {"EnderecoDeEntrega.CEP", std::to_string(doc->EnderecoDeEntrega->CEP), "1310100"},
        {"item 2 NumeroItem", std::to_string(item.NumeroItem), "2"},
        {"item 2 Quantidade", N(item.Quantidade), "4.0000"},
        {"item 2 Cfop", item.Cfop, "3102"},
        {"item 2 BaseII", N(item.BaseII), "100.0000"},
        {"item 2 ValorII", N(item.ValorII), "14.0000"},
        {"item 2 ValorICMS", N(item.ValorICMS), "18.0000"},
        {"item 2 Produto", item.Produto->Codmat, "    32"},
    });
    // Goods lines the store does not hold are none.
    EXPECT_EQ(item.MercadoriaDI, nullptr);
}

// The caller passes "C" and "12" while the row holds 'C ' and '    12', so the reader has to pad
// both before it compares.
TEST_F(DocEmitidoLeitura, FiscalNumberIsPaddedAndTheCounterCountsFromZero) {
    const std::string sequen = GravaNFe(1);
    d.Exec("INSERT INTO td_ser (codser, modnot) VALUES ('C ', '55')");
    Atualiza("kv_ven", "codser = 'C ', numnot = '    12'", sequen);
    // Loads a summary with the other flags off, since only found or not found matters here.
    const auto acha = [&](int cntro) {
        return dao->CarregaDocumentoEmitido("001", "001", "C", "12", cntro, true, false, false, false) != nullptr;
    };
    // A counter of -1 means any counter, while 0 is a real value to match. Once the row holds 3, a
    // search with 0 no longer finds it, but -1 still does.
    EXPECT_TRUE(acha(-1));
    EXPECT_TRUE(acha(0));
    Atualiza("kv_ven", "cnt_ro = 3", sequen);
    EXPECT_TRUE(acha(-1));
    EXPECT_FALSE(acha(0));
    EXPECT_TRUE(acha(3));
    EXPECT_EQ(dao->CarregaDocumentoEmitido("001", "001", "C", "13", -1, true, false, false, false), nullptr);
    // An unknown sequence is a normal outcome and gives null; an empty one is a caller's error and
    // throws.
    EXPECT_EQ(dao->CarregaDocumentoEmitido("001", "999", false, false, true, true), nullptr);
    try {
        dao->CarregaDocumentoEmitido("001", "", false, false, true, true);
        // FAIL records the failure and returns from the test rather than throwing, so the catch
        // below does not swallow it.
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Parâmetros Filial e Sequenciador obrigatórios [getDocEmitidoPelaChave]");
    }
}

// The document's own modnot wins over that of its series: '65' gives an NFC-e although the series
// says '0'. When the document has none, the values '0', '1' and 'XX' in series CF name no usable
// model, and the document is taken as a coupon.
TEST_F(DocEmitidoLeitura, CouponSeriesWithoutModelIsACoupon) {
    const std::string sequen = GravaCupom();
    const struct {
        const char* Modnot;
        const char* ModeloSerie;
        TEnumModeloDocumento Modelo;
    } casos[] = {
        {"NULL", "'0'", TEnumModeloDocumento::mdCupomFiscal},
        {"NULL", "'1'", TEnumModeloDocumento::mdCupomFiscal},
        {"NULL", "'XX'", TEnumModeloDocumento::mdCupomFiscal},
        {"'65'", "'0'", TEnumModeloDocumento::mdNFCe},
    };
    for (const auto& c : casos) {
        // Each case sets both the document's and the series' model, so nothing carries over from
        // the case before.
        Atualiza("kv_ven", std::string("modnot = ") + c.Modnot, sequen);
        d.Exec(std::string("UPDATE td_ser SET modnot = ") + c.ModeloSerie + " WHERE codser = 'CF'");
        auto doc = Resumo(sequen);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->Modelo, c.Modelo) << c.Modnot << " " << c.ModeloSerie;
        // A summary reads only the identification, of the items too.
        EXPECT_EQ(doc->Participante, nullptr);
        EXPECT_EQ(doc->Itens()->Count(), 2);
        EXPECT_EQ((*doc->Itens())[0]->Cfop, "");
    }
}

// Covers the values that the reader derives from the item row rather than copying them.
TEST_F(DocEmitidoLeitura, ItemValuesDiscountsAndCodesFromTheStoredRow) {
    const std::string sequen = GravaNFe(1);
    // The total without IPI is vlrmov - vlripi, and the unit value divides it by the quantity:
    // (100 - 10) / 3 = 30. With quantity 0 there is no division and the unit value is the whole
    // 90. desrat and vlrdes are discounts when their sign is opposite to that of vlrmov and
    // surcharges when it is the same, so 5 on -100 is a discount of 5. The stored sign is kept.
    const struct {
        double VlrMov, VlrIpi, QtdMov, DesRat, VlrDes;
        const char *SemIPI, *Unitario, *DescRat, *AcresRat, *Desconto, *Acrescimo;
    } casos[] = {
        {100, 10, 3, -5, -2, "90.0000", "30.0000", "-5.0000", "0.0000", "-2.0000", "0.0000"},
        {100, 10, 3, 5, 2, "90.0000", "30.0000", "0.0000", "5.0000", "0.0000", "2.0000"},
        {-100, -10, 3, 5, 2, "-90.0000", "-30.0000", "5.0000", "0.0000", "2.0000", "0.0000"},
        {-100, -10, 3, -5, -2, "-90.0000", "-30.0000", "0.0000", "-5.0000", "0.0000", "-2.0000"},
        {100, 10, 0, 0, 0, "90.0000", "90.0000", "0.0000", "0.0000", "0.0000", "0.0000"},
        {100, 0, 3, 0, 0, "100.0000", "33.3333", "0.0000", "0.0000", "0.0000", "0.0000"},
    };
    // The case 100, 0, 3 has to stay last: the ten-place check after the loop reads the row it
    // leaves, where 100 / 3 does not divide evenly. Four decimals could not show that rounding.
    for (const auto& c : casos) {
        Atualiza("kv_ive",
                 fmt::format("vlrmov = {}, vlripi = {}, qtdmov = {}, desrat = {}, vlrdes = {}", c.VlrMov, c.VlrIpi,
                             c.QtdMov, c.DesRat, c.VlrDes),
                 sequen);
        auto doc = Completo(sequen);
        ASSERT_NE(doc, nullptr);
        const TDocEmitidoItem& i = *(*doc->Itens())[0];
        // Names the case in the failure message, since all of them share the same assertions.
        const std::string caso = fmt::format("{} {} {} {}", c.VlrMov, c.VlrIpi, c.QtdMov, c.DesRat);
        EXPECT_EQ(N(i.ValorTotalSemIPI), c.SemIPI) << caso;
        EXPECT_EQ(N(i.ValorUnitarioTributado), c.Unitario) << caso;
        EXPECT_EQ(N(i.DocDescontoRateado), c.DescRat) << caso;
        EXPECT_EQ(N(i.DocAcrescimoRateado), c.AcresRat) << caso;
        EXPECT_EQ(N(i.Desconto), c.Desconto) << caso;
        EXPECT_EQ(N(i.Acrescimo), c.Acrescimo) << caso;
    }
    // Rounded to 10 places.
    EXPECT_DOUBLE_EQ((*Completo(sequen)->Itens())[0]->ValorUnitarioTributado, 33.3333333333);

    // The item's code comes first, then the product's, then "000". Short codes are filled with
    // zeros on the left to three digits, so '99' becomes "099".
    const struct {
        const char* Item;
        const char* Produto;
        const char* Esperado;
    } enquadramentos[] = {{"'99'", "NULL", "099"}, {"NULL", "NULL", "000"}, {"NULL", "'999'", "999"}};
    for (const auto& e : enquadramentos) {
        // Both places are written in each round, because the product's code only shows when the
        // item has none.
        Atualiza("kv_ive", std::string("codenq = ") + e.Item, sequen);
        d.Exec(std::string("UPDATE kv_pro SET codenq = ") + e.Produto + " WHERE codmat = '    31'");
        EXPECT_EQ((*Completo(sequen)->Itens())[0]->CodEnqIPI, e.Esperado) << e.Item << " " << e.Produto;
    }
}

// embori chooses the packaging cell. '7' has no cell, so the product's own bar code is used; '2'
// finds the added cell and its code. The taxable unit's code stays the product's in both cases.
TEST_F(DocEmitidoLeitura, PackagingCellGivesItsBarCodeAndAMissingOneTheProducts) {
    const std::string sequen = GravaNFe(1);
    // Must run before the INSERT below: it has no filter on size, so run afterwards it would give
    // both cells the same code and the test could not tell them apart.
    d.Exec("UPDATE kv_gra SET refpro = '4006381333931' WHERE codmat = '    31'");
    d.Exec("INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro) VALUES ('001', '    31', '1', '2', "
           "'7501031311309')");
    // Extract takes the item out of its list before the temporary document is destroyed. On the
    // result only what the item itself holds may be read; its DocEmitido would point at a document
    // that is gone.
    const auto item = [&] { return Completo(sequen)->Itens()->Extract(0); };
    Atualiza("kv_ive", "embori = '7'", sequen);
    auto semEmbalagem = item();
    EXPECT_EQ(semEmbalagem->Produto->CodEan(), "4006381333931");
    EXPECT_EQ(semEmbalagem->Produto->CodEanTrib(), "4006381333931");
    EXPECT_EQ(semEmbalagem->Unidade->Chave, "UN");
    EXPECT_EQ(semEmbalagem->UnidadeTributada->Chave, "UN");
    Atualiza("kv_ive", "embori = '2'", sequen);
    auto comEmbalagem = item();
    EXPECT_EQ(comEmbalagem->Produto->CodEan(), "7501031311309");
    EXPECT_EQ(comEmbalagem->Produto->CodEanTrib(), "4006381333931");
    EXPECT_EQ(comEmbalagem->EmbOri, 2);
}

// The same missing tax row is harmless to a summary, which never looks for it, but stops a full
// load with an exception instead of returning items without their origin taxes.
TEST_F(DocEmitidoLeitura, SummaryLooksNoTaxUpAndAMissingStateRecordFailsTheFullLoad) {
    const std::string sequen = GravaNFe();
    d.Exec("DELETE FROM kv_iuf WHERE estado = 'SP'");
    auto resumo = Resumo(sequen);
    ASSERT_NE(resumo, nullptr);
    EXPECT_EQ(resumo->Itens()->Count(), 2);
    // The items are there, only without their tax records, so code that works on a summary must
    // not follow these pointers.
    EXPECT_EQ((*resumo->Itens())[0]->ImpostosUFOrigem, nullptr);
    EXPECT_EQ(resumo->ImpostosFilial, nullptr);
    try {
        Completo(sequen);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Impostos Estaduais para a UF de Origem (SP) não encontrados. [ConsultaInternaItens]");
    }
}

// The branch is moved to RJ while the delivery address stays in SP. Their rates differ, 20 against
// 18, so the rate alone tells which state was used.
TEST_F(DocEmitidoLeitura, DestinationTaxesFollowTheDeliveryStateOfAnNfeOnly) {
    const std::string sequen = GravaNFe(1);
    d.Exec("UPDATE td_fil SET ufloja = 'RJ' WHERE codfil = '001'");
    // Only model 55 with a delivery address goes by that address. Model 65, or a 55 without one,
    // takes the branch's state as destination. The cases run in order on one row, so the third
    // sets modnot back to 55 after the second changed it.
    const struct {
        const char* Set;
        const char* Destino;
        const char* AliquotaDestino;
    } casos[] = {
        {"modnot = '55'", "SP", "18.0000"},
        {"modnot = '65'", "RJ", "20.0000"},
        {"modnot = '55', filent = NULL, endent = NULL", "RJ", "20.0000"},
    };
    for (const auto& c : casos) {
        Atualiza("kv_ven", c.Set, sequen);
        auto doc = Completo(sequen);
        ASSERT_NE(doc, nullptr);
        const TDocEmitidoItem& i = *(*doc->Itens())[0];
        EXPECT_EQ(doc->ImpostosUFOrigem->SiglaUF(), "RJ") << c.Set;
        EXPECT_EQ(doc->ImpostosUFDestino->SiglaUF(), c.Destino) << c.Set;
        EXPECT_EQ(N(i.ImpostosUFOrigem->AliqICMS), "20.0000") << c.Set;
        EXPECT_EQ(N(i.ImpostosUFDestino->AliqICMS), c.AliquotaDestino) << c.Set;
    }
    // Without the delivery state's rows the item falls back on the branch's.
    Atualiza("kv_ven", "filent = '001', endent = 2", sequen);
    // A missing destination state is tolerated where a missing origin state is an error: the
    // origin is RJ here and still has its rows, so the load succeeds and the item gets RJ's 20%
    // instead of SP's 18%.
    d.Exec("DELETE FROM kv_iuf WHERE estado = 'SP'");
    EXPECT_EQ(N((*Completo(sequen)->Itens())[0]->ImpostosUFDestino->AliqICMS), "20.0000");
}

TEST_F(DocEmitidoLeitura, RecipientCountryAndFreightModality) {
    const std::string sequen = GravaNFe(1);
    // Points the billing columns at address 2, so that the document has a recipient to read.
    Atualiza("kv_ven", "filfat = '001', endfat = 2", sequen);
    // A missing country code counts as domestic, the same as '1058'; another code makes the
    // recipient foreign.
    const struct {
        const char* Pais;
        bool Estrangeiro;
    } paises[] = {{"'1058'", false}, {"NULL", false}, {"'249'", true}};
    for (const auto& p : paises) {
        // Has no WHERE, so every address changes and it does not matter which one the reader
        // picks.
        d.Exec(std::string("UPDATE kv_end SET codpai = ") + p.Pais);
        auto doc = Completo(sequen);
        ASSERT_NE(doc->Destinatario, nullptr);
        EXPECT_EQ(doc->Destinatario->ClienteEstrangeiro, p.Estrangeiro) << p.Pais;
        EXPECT_EQ(doc->Destinatario->Nome, "Fornecedor exterior");
        EXPECT_EQ(doc->Destinatario->SiglaUF, "SP");
        EXPECT_EQ(doc->Destinatario->CEP, 1310100);
    }
    // indfre decides when it is present, and 0 is present: with emides 'T' it still gives
    // tfEmitente. Only when it is NULL does emides count, and then 'F' is the issuer while 'T' and
    // NULL are the recipient.
    const struct {
        const char* Set;
        TEnumModalidadeFrete Modalidade;
    } fretes[] = {
        {"indfre = NULL, emides = 'F'", TEnumModalidadeFrete::tfEmitente},
        {"indfre = NULL, emides = 'T'", TEnumModalidadeFrete::tfDestinatario},
        {"indfre = NULL, emides = NULL", TEnumModalidadeFrete::tfDestinatario},
        {"indfre = 0, emides = 'T'", TEnumModalidadeFrete::tfEmitente},
    };
    for (const auto& f : fretes) {
        Atualiza("kv_ven", f.Set, sequen);
        EXPECT_EQ(Completo(sequen)->Frete->FreteModalidade, f.Modalidade) << f.Set;
    }
}

// A reader made by its constructor alone lacks the helper readers that the factory supplies. It
// must name the missing one when a flag needs it, and work as long as none does.
TEST_F(DocEmitidoLeitura, ReaderMadeWithoutTheFactoryRefusesWhatItLacks) {
    const std::string sequen = GravaNFe(1);
    TDocEmitidoDAO sem(con.get());
    sem.Controlador = con->Controlador();
    // Gives the exception's text, or an empty string when nothing was thrown, so a missing
    // exception shows up as a plain difference between two texts.
    const auto mensagem = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    // The second flag asks for the instalments, which only the instalment reader can load.
    EXPECT_EQ(mensagem([&] { sem.CarregaDocumentoEmitido("001", sequen, false, true, false, false); }),
              "Propriedade RecebimentoDAO não configurada para o objeto da classe TDocEmitidoDAO.");
    // The note's item points at a goods line.
    EXPECT_EQ(mensagem([&] { sem.CarregaDocumentoEmitido("001", sequen, false, false, true, false); }),
              "Propriedade DeclaracaoImportacaoDAO não configurada para o objeto da classe TDocEmitidoDAO.");
    sem.SetBonusDAO(nullptr);
    EXPECT_EQ(mensagem([&] { sem.CarregaDocumentoEmitido("001", sequen, true, false, false, true); }),
              "Propriedade BonusDAO não configurada para o objeto da classe TDocEmitidoDAO.");
    // The third flag alone is fine in a summary, although the same flag in a full load above
    // needed the goods line reader.
    EXPECT_NE(sem.CarregaDocumentoEmitido("001", sequen, true, false, true, false), nullptr);
    // With the factory's the instalments come (none here).
    auto doc = dao->CarregaDocumentoEmitido("001", sequen, false, true, true, true);
    // Instalments that were asked for but do not exist give an empty list, not null.
    ASSERT_NE(doc->Recebimentos, nullptr);
    EXPECT_EQ(doc->Recebimentos->Count(), 0);
}

// The lists over rows inserted directly, placed around the server's clock.
class DocEmitidoListas : public DocEmitidoLeitura {
protected:
    // The base SetUp must run first, as it fills the tables that these rows add to. Branch 003
    // lies in PR, which has its own cancellation deadline; series 1 gets the external number 7;
    // series S is the one used for service notes.
    void SetUp() override {
        DocEmitidoLeitura::SetUp();
        d.Exec(R"(
INSERT INTO td_fil (codfil, nomfil, ufloja, cgcfil) VALUES ('003', 'Loja Curitiba', 'PR', '33444555000166');
UPDATE td_ser SET serext = '7' WHERE codser = '1';
INSERT INTO td_ser (codser, desser, modnot, envnfs) VALUES ('S', 'Servicos', 'SE', 'T');
)");
    }
    // A header the reader's joins find; pColunas and pValores add to or replace the defaults.
    void Venda(const std::string& pSequen, const std::string& pColunas, const std::string& pValores,
               const std::string& pFilial = "001", const std::string& pEcf = "001",
               const std::string& pFilCli = "001") {
        // pColunas is joined straight after numnot, so it has to start with a comma, and so does
        // pValores. numnot repeats the sequence, which is why tests can expect NumeroNota to equal
        // it.
        d.Exec("INSERT INTO kv_ven (codfil, sequen, filcli, codcli, filpgt, codpgt, codctr, filven, codven, numecf, "
               "numnot" +
               pColunas + ") VALUES ('" + pFilial + "', '" + pSequen + "', '" + pFilCli +
               "', '    42', '001', '000001', 3, '001', "
               "'000002', '" +
               pEcf + "', '" + pSequen + "'" + pValores + ")");
    }
    // A set, so tests depend neither on the order of the list nor on repeats.
    template <class L> std::set<std::string> Chaves(const L& pLista) {
        std::set<std::string> r;
        for (const auto& e : *pLista)
            r.insert(e->Chave);
        return r;
    }
};

// The moments are computed by the database's Agora(), so a different clock on the test machine
// cannot shift them. They lie an hour either side of the 24-hour limit, which leaves room for a
// slow run.
TEST_F(DocEmitidoListas, CancellationWithinTheStatesDeadlineByTheServersClock) {
    const std::string c = ", codser, flgest, flgnfe, modnot, dathor, serext";
    Venda("10", c, ", '1', 'C', '1', '65', Agora() - interval '23 hours', NULL");
    Venda("11", c, ", '1', 'C', '1', '65', Agora() - interval '25 hours', NULL");
    Venda("12", c, ", '1', 'C', '1', '55', Agora() - interval '23 hours', '3'");
    Venda("13", c, ", '1', 'C', '3', '65', Agora() - interval '1 hour', NULL");
    Venda("14", c, ", '1', 'A', '1', '65', Agora() - interval '1 hour', NULL");
    Venda("15", c, ", '1', 'C', '1', '65', Agora() - interval '1 hour', NULL", "001", "501");
    // Sale 11 is past the limit at 25 hours, 13 has another flgnfe and 14 is not cancelled; the
    // other three are due.
    auto lista = dao->CarregaDocumentosCancelamento("001");
    EXPECT_EQ(Chaves(lista), (std::set<std::string>{"00110", "00112", "00115"}));
    for (const auto& k : *lista) {
        // The fiscal series has three sources: sale 15 takes it from its ECF number 501, sale 12
        // from its own serext 3, and sale 10 falls back on the 7 of its series.
        const int serie = k->Sequen == "15" ? 501 : k->Sequen == "12" ? 3 : 7;
        EXPECT_EQ(k->SerieFiscal, serie) << k->Sequen;
        EXPECT_EQ(k->NumeroNota, std::stoi(k->Sequen));
    }
    // In PR an NF-e may be cancelled for a week, an NFC-e for a day.
    Venda("20", c, ", '1', 'C', '1', '55', Agora() - interval '100 hours', NULL", "003");
    // 100 hours is under the 168 of a week but over a day, so the model alone separates sales 20
    // and 21.
    Venda("21", c, ", '1', 'C', '1', '65', Agora() - interval '100 hours', NULL", "003");
    EXPECT_EQ(Chaves(dao->CarregaDocumentosCancelamento("003")), (std::set<std::string>{"00320"}));
    // The external emitter handles its NF-e itself.
    d.Exec("UPDATE td_fil SET sisdfe = 1 WHERE codfil = '001'");
    // Only the model 55 sale 12 disappears; the NFC-e sales stay on the list.
    EXPECT_EQ(Chaves(dao->CarregaDocumentosCancelamento("001")), (std::set<std::string>{"00110", "00115"}));
}

// Documents count in both directions between the two branches, and each row of the table is kept
// or dropped for one reason.
TEST_F(DocEmitidoListas, IcmsCreditOfTransfersAndReturnsBetweenTwoBranches) {
    const TDateTime dia = EncodeDate(2026, 3, 10);
    const std::string c = ", codser, vlrnot, flgest, dathor, filcre";
    // sequence, branch, customer branch, then series, note value, state, moment, credit branch, and the credits
    // of the items
    const struct {
        const char* Sequen;
        const char* Filial;
        const char* FilCli;
        const char* Valores;
        const char* Itens;
    } vendas[] = {
        {"30", "001", "002", ", '1', 100, 'A', '2026-03-10 10:00:00', NULL", "(1, '2', 5), (2, '3', 2), (3, '1', 7)"},
        {"31", "002", "001", ", '1', -50, 'A', '2026-03-10 11:00:00', NULL", "(1, '2', 3)"},
        {"32", "001", "002", ", '1', 100, 'C', '2026-03-10 12:00:00', NULL", "(1, '2', 5)"},
        {"33", "001", "002", ", '1', 100, 'A', '2026-03-10 12:00:00', '001'", "(1, '2', 5)"},
        {"34", "001", "002", ", '1', 100, 'A', '2026-03-12 23:59:59.5', NULL", "(1, '2', 4)"},
        {"35", "001", "002", ", '1', 100, 'A', '2026-03-13 00:00:00', NULL", "(1, '2', 4)"},
        {"36", "001", "003", ", '1', 100, 'A', '2026-03-10 10:00:00', NULL", "(1, '2', 4)"},
    };
    for (const auto& v : vendas) {
        Venda(v.Sequen, c, v.Valores, v.Filial, "001", v.FilCli);
        // v.Itens is a list of VALUES rows with item number, sitkit and credit, so one statement
        // inserts all the items of a sale under the same branch and sequence.
        d.Exec(std::string("INSERT INTO kv_ive (codfil, sequen, numite, sitkit, vlricm_cre) SELECT '") + v.Filial +
               "', '" + v.Sequen + "', n, s, vlr FROM (VALUES " + v.Itens + ") i (n, s, vlr)");
    }
    // The end date is a whole day: sale 34 at 23:59:59.5 on the 12th is included and sale 35 at
    // midnight on the 13th is not. A limit of 23:59:59 would lose sale 34.
    auto lista = dao->CarregaDocumentosCreditoICMS("001", "002", dia, EncodeDate(2026, 3, 12));
    std::map<std::string, std::string> creditos;
    for (const auto& k : *lista)
        creditos[k->Filial + "/" + k->Sequen] = N(k->ValorCreditoICMS);
    // Sale 30 gives 5 + 2 = 7, as the kit header's 7 is left out. Sale 31 has a negative note
    // value, so its credit of 3 is negative. Sale 32 is cancelled, 33 already has a credit branch
    // and 36 goes to another branch.
    EXPECT_EQ(creditos,
              (std::map<std::string, std::string>{{"001/30", "7.0000"}, {"002/31", "-3.0000"}, {"001/34", "4.0000"}}));
}

// Sale 40 is only one day old, and 42 is left out by its flgnfe '1'.
TEST_F(DocEmitidoListas, VoidingTakesCancelledDocumentsOlderThanTwoDays) {
    const std::string c = ", codser, flgest, flgnfe, modnot, dathor";
    Venda("40", c, ", '1', 'C', NULL, '65', Agora() - interval '1 day'");
    Venda("41", c, ", '1', 'C', '2', '65', Agora() - interval '3 days'");
    Venda("42", c, ", '1', 'C', '1', '65', Agora() - interval '3 days'");
    Venda("43", c, ", '1', 'C', '0', '55', Agora() - interval '3 days'");
    d.Exec("INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul) VALUES "
           "('001', '41', 1, '001', '    10', '1', '1', 0)");
    auto lista = dao->CarregaDocumentosInutilizacao("001", TEnumMensageriaDfe::TEnumMensageriaDfe_KorvelMiddleware);
    EXPECT_EQ(Chaves(lista), (std::set<std::string>{"00141", "00143"}));
    // Sale 43 has no item rows and is still listed, so the items must not decide whether a
    // document appears.
    for (const auto& doc : *lista)
        EXPECT_EQ(doc->Itens()->Count(), doc->Sequen == "41" ? 1 : 0);
    // The messaging setting matters too: with this one the model 55 sale 43 is not taken and only
    // the NFC-e remains.
    EXPECT_EQ(Chaves(dao->CarregaDocumentosInutilizacao("001", TEnumMensageriaDfe::TEnumMensageriaDfe_DidizAzu)),
              (std::set<std::string>{"00141"}));
}

// One header per state feeds the three lists, so each list is expected to hold exactly one of
// them.
TEST_F(DocEmitidoListas, ServiceNotesNeedOneItemThatIsNotMaterial) {
    const std::string c = ", codser, vlrliq, flgnfe, flgest";
    Venda("50", c, ", 'S', 10, '0', 'A'");
    Venda("51", c, ", 'S', 10, '0', 'A'");
    Venda("52", c, ", 'S', 10, '5', 'A'");
    Venda("53", c, ", 'S', 10, '1', 'C'");
    Venda("54", c, ", 'S', 10, NULL, 'C'");
    Venda("55", c, ", '1', 10, '0', 'A'");
    // Sale 50 has only tippro '0' items and is not sent, while a single '1' is enough for sale 51.
    // Sale 55 has such an item too, but its series does not issue service notes.
    d.Exec("INSERT INTO kv_ive (codfil, sequen, numite, tippro) VALUES ('001', '50', 1, '0'), ('001', '50', 2, '0'), "
           "('001', '51', 1, '0'), ('001', '51', 2, '1'), ('001', '55', 1, '1')");
    TLojaneUtilDAO& util = *GetLojaneUtilDAO(con->Controlador());
    const TDateTime agora = util.GetAgora();
    // A date counts in days, so 1.0 / 24 is one hour. Venda sets no moment here, so the window has
    // to hold the one the database gave the rows; the later window, which starts an hour ahead,
    // finds none.
    auto enviar = dao->ListaDocsParaNFSe("001", agora - 1.0 / 24, agora + 1.0 / 24);
    ASSERT_EQ(enviar->Count(), 1);
    EXPECT_EQ((*enviar)[0]->Sequen, "51");
    EXPECT_EQ((*enviar)[0]->SerieInterna, "S");
    EXPECT_EQ((*enviar)[0]->NumeroNota, 51);
    EXPECT_EQ(dao->ListaDocsParaNFSe("001", agora + 1.0 / 24, agora + 2.0 / 24)->Count(), 0);
    auto retorno = dao->ListaDocsParaRetornoNFSe("001");
    ASSERT_EQ(retorno->Count(), 1);
    // Sales 52 and 53 have no items at all, so the rule about items applies to sending only. Sale
    // 54 is cancelled like 53, but without a flgnfe there is nothing to cancel.
    EXPECT_EQ((*retorno)[0]->Sequen, "52");
    auto cancelamento = dao->ListaDocsParaCancelamentoNFSe("001");
    ASSERT_EQ(cancelamento->Count(), 1);
    EXPECT_EQ((*cancelamento)[0]->Sequen, "53");
}

// Sale 60 differs from 61 only in not being changed within the window; 62 and 63 are changed but
// excluded by their flgnfe and model.
TEST_F(DocEmitidoListas, StatusRefreshTakesDocumentsChangedSinceTheStart) {
    const std::string c = ", codser, flgnfe, flgest, modnot";
    Venda("60", c, ", '1', '0', 'A', '65'");
    Venda("61", c, ", '1', '0', 'A', '65'");
    Venda("62", c, ", '1', '1', 'A', '65'");
    Venda("63", c, ", 'CF', NULL, 'A', '2D'");
    Venda("64", c, ", '1', '3', 'A', '55'");
    // Placed an hour back with the database's own moment off, then one of them changed.
    d.Exec("ALTER TABLE kv_ven DISABLE TRIGGER tg_ven_atu_em");
    d.Exec("UPDATE kv_ven SET atu_em = Agora() - interval '1 hour'");
    // Has to be on again before the next UPDATE, because the trigger is what stamps atu_em on the
    // changed rows. While it is on it would also overwrite the hour set back above.
    d.Exec("ALTER TABLE kv_ven ENABLE TRIGGER tg_ven_atu_em");
    d.Exec("UPDATE kv_ven SET observ = 'alterada' WHERE sequen IN ('61', '62', '63', '64')");
    // Read from the server after the change, so the window is measured by the clock that stamped
    // the rows.
    const TDateTime agora = GetLojaneUtilDAO(con->Controlador())->GetAgora();
    TStringList cnpjs;
    cnpjs.Add("99888777000166");
    cnpjs.Add("11222333000181");
    // The window runs from ten minutes back to one minute ahead. MinsPerDay turns minutes into the
    // day fractions of a date, and sale 60, an hour old, falls outside.
    auto lista = dao->CarregaDocumentosAtualizaStatus(cnpjs, agora - 10.0 / MinsPerDay, agora + 1.0 / MinsPerDay);
    EXPECT_EQ(Chaves(lista), (std::set<std::string>{"00161", "00164"}));
    for (const auto& doc : *lista)
        EXPECT_EQ(doc->Itens()->Count(), 0);
    // As with cancellation, this setting takes the model 55 document off the list and leaves the
    // NFC-e.
    d.Exec("UPDATE td_fil SET sisdfe = 1 WHERE codfil = '001'");
    EXPECT_EQ(Chaves(dao->CarregaDocumentosAtualizaStatus(cnpjs, agora - 10.0 / MinsPerDay, agora + 1.0 / MinsPerDay)),
              (std::set<std::string>{"00161"}));
}

} // namespace
