/*
 * Runs the service behind the Bloco X documents against real database rows. One group of tests
 * fills a back-office database with products, coupons, reductions and stock, then has the service
 * write an XML file and asks XPath questions of it, or calls the data loaders directly. The other
 * group works on the middleware store and checks when a new document may be generated and how many
 * are pending. A helper turns errors into text, so success and failure are compared alike. Tests
 * that change the shared middleware settings put others back afterwards.
 */
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUFiscoGuardaHelper.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "fiscal/middleware/tests/LojaTeste.h"
#include "fiscal/paf/blocox/ACBrBlocoX_Enumeradores.h"
#include "fiscal/paf/blocox/KVUBlocoXDAO.h"
#include "fiscal/paf/blocox/KVUServicoBlocoX.h"
#include "fiscal/paf/services/KVUFabricaPAFDAO.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/RunProgram.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using korvel::test::DaoTestDatabase;

// Gives the message of the exception f raises, or a fixed text when it raises none, so EXPECT_EQ
// can state either outcome. Exceptions not derived from Exception pass through and fail the test.
std::string Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(sem erro)";
}

std::string LeArquivo(const std::string& pCaminho) {
    // Binary mode keeps the line ends as written. A file that cannot be opened gives an empty
    // string, not an error.
    std::ifstream f(pCaminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A written document, read back with libxml2 for XPath questions. Parsed from memory: once the program's XML
// layer is set up (a signing test ran first), libxml2 loads no file by name.
class Documento {
public:
    explicit Documento(const std::string& pArquivo) {
        const std::string texto = LeArquivo(pArquivo);
        // XML_PARSE_NONET forbids network access while parsing. Text that is not well formed
        // leaves doc_ null, which is what Lido reports.
        doc_ = xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, nullptr, XML_PARSE_NONET);
    }
    ~Documento() { xmlFreeDoc(doc_); }
    // The object owns doc_ and frees it in the destructor, so a copy would free the same tree
    // twice.
    Documento(const Documento&) = delete;
    Documento& operator=(const Documento&) = delete;

    bool Lido() const { return doc_ != nullptr; }
    // The text of the XPath expression's value (string(...), count(...)).
    std::string Texto(const std::string& pXPath) const {
        xmlXPathContextPtr ctx = xmlXPathNewContext(doc_);
        xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST pXPath.c_str(), ctx);
        std::string out;
        // An expression that cannot be evaluated gives "", the same as string() of an element that
        // is not there. Tests that need to tell an absent element from an empty one ask for
        // count() instead. Numbers come back as text too, so a count of four is "4".
        if (r) {
            xmlChar* s = xmlXPathCastToString(r);
            out = reinterpret_cast<const char*>(s);
            xmlFree(s);
            xmlXPathFreeObject(r);
        }
        xmlXPathFreeContext(ctx);
        return out;
    }

private:
    xmlDocPtr doc_ = nullptr;
};

// A sold item: product, quantity, unit price, product kind, ICMS kind, rate.
struct Item {
    const char* Codmat;
    double Quantidade, Unitario;
    const char* Tippro;
    const char* Icmtip;
    double Taxa;
    // Pasted into the INSERT as it stands, so it must be exactly three SQL literals in this order.
    // Discounts are given as negative amounts and a surcharge share as a positive one; 'C' in
    // SITMOV marks a cancelled item.
    const char* Extra = "NULL, NULL, NULL"; // VLRDES, DESRAT, SITMOV
};

// A totaliser: code, TOTALI, base, total.
struct Totalizador {
    const char* Totpar;
    // Either the rate in hundredths of a percent, as "1800" for 18%, or a word such as CANC, or
    // the code itself for F1 and F2.
    const char* Totali;
    double Base, Total;
};

// Branch 001 of the back office with its issuer data and ECF 001, and products 000001 to 000006 of
// cells ('1', '1'): 1 a GTIN reference with an EAN code, 2 and 3 own references, 4 a service, 5 kept
// out of the stock by its bookkeeping kind, 6 deactivated.
class BlocoXBanco : public ::testing::Test {
protected:
    // Every test gets its own database, so rows and updates of one test do not reach another. The
    // product rows refer to the units and rates inserted just before them: unit 1 is UN and rate 1
    // is 18%, which is the Aliquota the stock test expects.
    void SetUp() override {
        d = std::make_unique<DaoTestDatabase>();
        d->Exec("SELECT carrega_demo_retaguarda()");
        d->Exec("INSERT INTO TD_ECF (CODTAB, FILECF, NUMECF, SERECF, MARECF, MODECF, ECFTIP, VSWECF, CODFAB, CODMOD) "
                "VALUES (1, '001', '001', 'BE091210100011234567', 'BEMATECH', 'MP-4200 TH FI II', 'ECF-IF', "
                "'010101', 'BE', '01')");
        d->Exec("INSERT INTO TD_MED (CODTAB, UNIMED) VALUES (1, 'UN'), (2, 'KG')");
        d->Exec("INSERT INTO TD_ICM (CODTAB, RESICM) VALUES (1, 18), (2, 0)");
        Produto("000001", "7891000315507", "7891000315507", "Arroz", 0, "00", 1);
        // Feijao has no bookkeeping kind at all. It must still appear in the stock, so a filter on
        // CODFPS has to let NULL through.
        Produto("000002", "REF-002", "000002", "Feijao", 0, NULL, 1);
        Produto("000003", "REF-003", "000003", "Milho", 0, "04", 1);
        Produto("000004", "SRV-004", "000004", "Montagem", 1, "99", 1);
        Produto("000005", "REF-005", "000005", "Sacola", 0, "01", 1);
        Produto("000006", "REF-006", "000006", "Antigo", 0, "00", -1);
        lojane = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d->Servidor(), d->db.Name(), d->db.User(), "");
    }

    // Fills the three tables a product needs here: the product itself, its one colour and size
    // cell with references and price, and its tax row for the state SP.
    void Produto(const char* codmat, const char* refpro, const char* codfis, const char* nome, int tippro,
                 const char* codfps, int signat) {
        // A null pointer becomes SQL NULL and other text is quoted; without the test, a null would
        // be used to build a std::string.
        const std::string fps = codfps ? std::string("'") + codfps + "'" : "NULL";
        d->Exec(std::string("INSERT INTO KV_PRO (FILMAT, CODMAT, DESMAT, UNIDAD, ARRTRU, IIPTPR, TIPPRO, CODNCM, "
                            "CODCES, CODFPS, SIGNAT) VALUES ('001', '") +
                codmat + "', '" + nome + "', 1, 'A', 'T', " + std::to_string(tippro) + ", '10063021', '1700100', " +
                fps + ", " + std::to_string(signat) + ")");
        d->Exec(std::string("INSERT INTO KV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIS, PRECOV) VALUES "
                            "('001', '") +
                codmat + "', '1', '1', '" + refpro + "', '" + codfis + "', 12.5)");
        d->Exec(std::string("INSERT INTO KV_IUF (FILMAT, CODMAT, ESTADO, REGESP, SUBTRI, RESICM) VALUES ('001', '") +
                codmat + "', 'SP', 0, '0', 1)");
    }

    // A coupon of ECF 001 under CRO 1 with its items (product, quantity, unit price, ICMS kind, rate).
    void Cupom(const std::string& sequen, const std::string& datfis, const std::vector<Item>& itens,
               const char* flgest = "F") {
        d->Exec("INSERT INTO KV_VEN (CODFIL, SEQUEN, NUMECF, CODSER, NUMNOT, CNT_RO, DATFIS, FLGEST) VALUES ('001', '" +
                sequen + "', '001', 'CF', '" + sequen + "', 1, TIMESTAMP '" + datfis + "', '" + flgest + "')");
        // Items are numbered from 1 in list order. VLRMOV is quantity times unit price, with no
        // discount taken off: an item of 1 at 10 with a discount of 2 in Extra is still stored
        // with 10.
        int n = 0;
        for (const Item& i : itens)
            d->Exec("INSERT INTO KV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRUNI, "
                    "VLRMOV, TIPPRO, ICMTIP, TAX001, VLRDES, DESRAT, SITMOV) VALUES ('001', '" +
                    sequen + "', " + std::to_string(++n) + ", '001', '" + i.Codmat + "', '1', '1', " +
                    std::to_string(i.Quantidade) + ", " + std::to_string(i.Unitario) + ", " +
                    std::to_string(i.Quantidade * i.Unitario) + ", '" + i.Tippro + "', '" + i.Icmtip + "', " +
                    std::to_string(i.Taxa) + ", " + i.Extra + ")");
    }

    // A reduction Z of 15/03/2024 on ECF 001 under CRO 1, GT from 1 000.00 to 2 234.50, with its totalisers
    // (code, TOTALI, base, total) in loading order.
    void Reducao(int crz, const std::vector<Totalizador>& totalizadores) {
        d->Exec("INSERT INTO TR_ECF (CODFIL, NUMECF, CNT_RZ, CNT_RO, DATOPE, DATFEC, CUPINI, CUPFIM, GT_INI, GT_FIM) "
                "VALUES ('001', '001', " +
                std::to_string(crz) +
                ", 1, TIMESTAMP '2024-03-15 00:00:00', TIMESTAMP '2024-03-16 00:10:00', 100, 150, 1000.00, 2234.50)");
        // The position in the list becomes ORDALI and comes back as OrdemAliquota, so reordering a
        // test's list changes what the loaders return.
        int ordem = 0;
        for (const Totalizador& t : totalizadores)
            d->Exec("INSERT INTO KV_ECF (CODFIL, NUMECF, CNT_RZ, CNT_RO, TOTPAR, TOTALI, TIPTOT, VLRBAS, VLRTOT, "
                    "ORDALI, DATOPE) VALUES ('001', '001', " +
                    std::to_string(crz) + ", 1, '" + t.Totpar + "', '" + t.Totali + "', 'T', " +
                    std::to_string(t.Base) + ", " + std::to_string(t.Total) + ", " + std::to_string(++ordem) +
                    ", TIMESTAMP '2024-03-15 00:00:00')");
    }

    // The sales of 15/03/2024: Arroz (T 18%) twice, the second in the day's last second, Feijao (F) with a
    // discount, a service (S 5%), and Milho in the first instant of the next day.
    void VendasDoDia() {
        // Arroz adds up to 2 + 1 = 3 units and 20 + 10 = 30.00 over the two coupons. Milho has the
        // same 18% rate, which has a totaliser in the reduction, so only its date can keep it out.
        Cupom("0000000001", "2024-03-15 10:00:00",
              {{"000001", 2, 10, "0", "0", 18},
               {"000002", 1, 5, "0", "3", 0, "-1, NULL, NULL"},
               {"000004", 1, 30, "1", "0", 5}});
        Cupom("0000000002", "2024-03-15 23:59:59.500", {{"000001", 1, 10, "0", "0", 18}});
        Cupom("0000000003", "2024-03-16 00:00:00", {{"000003", 4, 3, "0", "0", 18}});
    }

    // Only the back-office connection is given, which is enough to build the documents. The
    // service gets a plain pointer, and lojane must outlive it.
    std::unique_ptr<TServicoBlocoX> Servico() {
        return std::make_unique<TServicoBlocoX>(nullptr, nullptr, lojane.get(), nullptr);
    }
    std::string GeraRZ(const std::string& ecf, int crz, const std::string& arquivo, const char* filial = "001") {
        // The CRO is fixed at 1, the one Reducao and Cupom store. A result of "(sem erro)" means
        // the file was written without an exception.
        return Erro([&] {
            Servico()->GeracaoFiscoReducaoZ("11222333000181", "IE", "IM", "Software House Ltda", "Vendalo PAF", "1.0",
                                            "CRED0001", filial, ecf, crz, 1, arquivo, false);
        });
    }
    std::string GeraEstoque(TDateTime data, const std::string& arquivo) {
        return Erro([&] {
            Servico()->GeracaoFiscoEstoque("11222333000181", "IE", "IM", "Software House Ltda", "Vendalo PAF", "1.0",
                                           "CRED0001", "001", data, arquivo, false);
        });
    }
    static bool XmlValido(const std::string& arquivo) {
        return korvel::test::RunProgram({"xmllint", "--noout", arquivo}).ExitCode == 0;
    }

    // The order matters: members are destroyed in reverse, so lojane closes its connection before
    // the test database it points to goes away.
    std::unique_ptr<DaoTestDatabase> d;
    std::unique_ptr<TConexaoLojaneBancoDAO> lojane;
};

// Four partial totalisers, then a cancellation, a discount and a surcharge that must be dropped.
// F1 and F2 share a letter, which shows which of them takes an F item, and F1 has a zero base with
// a total of 5.
const std::vector<Totalizador> kTotalizadores = {
    {"01T1800", "1800", 30, 5.4}, {"F1", "F1", 0, 5},   {"F2", "F2", 0, 0},   {"01S0500", "0500", 30, 1.5},
    {"Can-T", "CANC", 0, 3},      {"DT", "DESC", 0, 1}, {"AT", "ACRE", 0, 2},
};

TEST_F(BlocoXBanco, ReductionDocumentHoldsTheDayAndEachItemOnce) {
    Reducao(7, kTotalizadores);
    VendasDoDia();
    TTempFile arquivo("rz", ".xml");
    ASSERT_EQ(GeraRZ("001", 7, arquivo.Path()), "(sem erro)");
    ASSERT_TRUE(XmlValido(arquivo.Path()));
    const std::string xml = LeArquivo(arquivo.Path());
    EXPECT_NE(xml.find("<CRZ>0007</CRZ>"), std::string::npos) << xml;
    // The day's gross sale is the difference of the grand totals, 2234.50 - 1000.00 = 1234.50.
    // Both amounts are written in cents and padded with zeros, to 14 digits here and to 18 for GT.
    EXPECT_NE(xml.find("<VendaBrutaDiaria>00000000123450</VendaBrutaDiaria>"), std::string::npos);
    EXPECT_NE(xml.find("<GT>000000000000223450</GT>"), std::string::npos);

    Documento doc(arquivo.Path());
    ASSERT_TRUE(doc.Lido());
    EXPECT_EQ(doc.Texto("string(//Estabelecimento/Ie)"), "110042490114");
    EXPECT_EQ(doc.Texto("string(//Ecf/NumeroFabricacao)"), "BE091210100011234567");
    // The COO is the last coupon of the reduction, CUPFIM 150, written with six digits.
    EXPECT_EQ(doc.Texto("string(//DadosReducaoZ/COO)"), "000150");
    // Cancellations, discounts and surcharges are no partial totalisers.
    EXPECT_EQ(doc.Texto("count(//TotalizadorParcial)"), "4");
    EXPECT_EQ(doc.Texto("count(//TotalizadorParcial[Nome='Can-T' or Nome='DT' or Nome='AT'])"), "0");
    // A zero base reports the total.
    EXPECT_EQ(doc.Texto("string(//TotalizadorParcial[Nome='01T1800']/Valor)"), "30.00");
    EXPECT_EQ(doc.Texto("string(//TotalizadorParcial[Nome='F1']/Valor)"), "5.00");

    // T1800 goes under 01T1800; both coupons of Arroz, the last-second one too, make one line.
    const std::string arroz = "//TotalizadorParcial[Nome='01T1800']//Produto";
    EXPECT_EQ(doc.Texto("count(" + arroz + ")"), "1");
    EXPECT_EQ(doc.Texto("string(" + arroz + "/CodigoGTIN)"), "7891000315507");
    EXPECT_EQ(doc.Texto("string(" + arroz + "/Quantidade)"), "3.000");
    EXPECT_EQ(doc.Texto("string(" + arroz + "/ValorTotalLiquido)"), "30.00");
    // F goes under F1 only, with its discount.
    EXPECT_EQ(doc.Texto("count(//TotalizadorParcial[Nome='F1']//Produto)"), "1");
    EXPECT_EQ(doc.Texto("count(//TotalizadorParcial[Nome='F2']//Produto)"), "0");
    // Feijao carries an own reference, REF-002, so the GTIN stays empty instead of showing that
    // reference.
    EXPECT_EQ(doc.Texto("string(//TotalizadorParcial[Nome='F1']//Produto/CodigoGTIN)"), "");
    EXPECT_EQ(doc.Texto("string(//TotalizadorParcial[Nome='F1']//Produto/ValorDesconto)"), "1.00");
    // A service goes to the services of its totaliser; the next day's sale is not in the document.
    EXPECT_EQ(doc.Texto("string(//TotalizadorParcial[Nome='01S0500']//Servico/Descricao)"), "Montagem");
    // Arroz, Feijao and Montagem, one line apiece. Counting over the whole document also shows
    // that no item was placed under two totalisers.
    EXPECT_EQ(doc.Texto("count(//Produto) + count(//Servico)"), "3");
    EXPECT_EQ(xml.find("Milho"), std::string::npos);
}

TEST_F(BlocoXBanco, ItemGoesUnderTheTotaliserOfItsOwnName) {
    // Both names fit an item of T1800, one exactly and one after a two-digit prefix. The exact
    // name must win even though the prefixed one is loaded first.
    Reducao(8, {{"01T1800", "1800", 30, 5.4}, {"T1800", "1800", 0, 0}});
    VendasDoDia();
    TTempFile arquivo("rz", ".xml");
    ASSERT_EQ(GeraRZ("001", 8, arquivo.Path()), "(sem erro)");
    Documento doc(arquivo.Path());
    EXPECT_EQ(doc.Texto("count(//TotalizadorParcial[Nome='T1800']//Produto)"), "1");
    EXPECT_EQ(doc.Texto("count(//TotalizadorParcial[Nome='01T1800']//Produto)"), "0");
}

// The expected text has three layers: the document being made, the step that failed, and the
// cause. Each case breaks one thing, so a change in the order of the steps or in the wording shows
// up here.
TEST_F(BlocoXBanco, ReductionFailuresNameTheirStep) {
    Reducao(7, kTotalizadores);
    TTempFile arquivo("rz", ".xml");
    const std::string prefixo = "ERRO ao gerar XML da Redução Z:\r\n";
    EXPECT_EQ(GeraRZ("009", 7, arquivo.Path()), prefixo + "ERRO ao consultar dados do ECF:\r\nECF não localizado.");
    EXPECT_EQ(GeraRZ("001", 7, arquivo.Path(), "999"),
              prefixo + "ERRO ao consultar dados do Estabelecimento:\r\nFilial não localizado.");
    EXPECT_EQ(GeraRZ("001", 99, arquivo.Path()),
              prefixo + "ERRO ao consultar dados da Redução Z:\r\nRedução Z não localizado.");
    d->Exec("UPDATE TD_FIL SET IE_FIL = NULL WHERE CODFIL = '001'");
    EXPECT_EQ(GeraRZ("001", 7, arquivo.Path()),
              prefixo + "ERRO ao consultar dados do Estabelecimento:\r\n"
                        "Inscrição Estadual do estabelecimento, usuário do ECF não informado.");
    // The registration is put back so that the next case gets past the establishment and fails on
    // the ECF's missing model.
    d->Exec("UPDATE TD_FIL SET IE_FIL = '110042490114' WHERE CODFIL = '001'");
    d->Exec("UPDATE TD_ECF SET MODECF = NULL");
    EXPECT_EQ(GeraRZ("001", 7, arquivo.Path()),
              prefixo + "ERRO ao consultar dados do ECF:\r\nModelo do ECF não informado.");
}

TEST_F(BlocoXBanco, LoadersGiveRecordsThatOutliveThem) {
    Reducao(7, kTotalizadores);
    VendasDoDia();
    // Declared outside the block below, which destroys the loader before the checks read the
    // lists. The records must therefore hold their own data and not lean on the loader.
    std::unique_ptr<TListaReducaoZ> reducoes;
    std::unique_ptr<TListaReducaoZTotalizador> totalizadores;
    std::unique_ptr<TListaProdutoServicoBlocoX> produtos;
    {
        auto dao = TFabricaPAFDAO::GetBlocoXDAO(lojane.get());
        reducoes = dao->LoadListReducaoZ("001", "001", 7, 1);
        totalizadores = dao->LoadListReducaoZTotalizador("001", "001", 7, 1);
        produtos = dao->LoadListProdutosServicos("001", "001", 7, 1, EncodeDate(2024, 3, 15));
        // The three loaders treat an empty result differently: no reduction and no totalisers are
        // errors, while no items is a valid empty list. A day without sales can therefore still be
        // reported.
        EXPECT_EQ(Erro([&] { dao->LoadListReducaoZ("001", "001", 6, 1); }), "Redução Z não localizado.");
        EXPECT_EQ(Erro([&] { dao->LoadListReducaoZTotalizador("001", "001", 7, 2); }),
                  "Totalizadores da Redução Z não localizado.");
        EXPECT_EQ(dao->LoadListProdutosServicos("001", "001", 7, 2, EncodeDate(2024, 3, 15))->Count(), 0);
    }
    ASSERT_EQ(reducoes->Count(), 1);
    const TReducaoZ& rz = *reducoes->Items(0);
    // The key joins branch 001, ECF 001, CRZ 000007 and CRO 000001. A totaliser's key below is the
    // same text followed by its code, as in 001001000007000001F1.
    EXPECT_EQ(rz.Chave, "001001000007000001");
    EXPECT_EQ(rz.COO, 150);
    EXPECT_EQ(rz.CupomFinal, 150);
    EXPECT_EQ(rz.CupomInicial, 100);
    EXPECT_EQ(rz.GTFinal, Currency(2234.5));
    // The reduction carries its totalisers with it, and here too the cancellation, discount and
    // surcharge rows are left out of the seven stored.
    ASSERT_EQ(rz.Totalizadores()->Count(), 4);

    // In the order the database gives them; each one under its reduction's key and code.
    ASSERT_EQ(totalizadores->Count(), 4);
    const struct {
        const char* Totpar;
        double Aliquota;
        int Ordem;
    } esperados[] = {{"01T1800", 18, 1}, {"F1", 0, 2}, {"F2", 0, 3}, {"01S0500", 5, 4}};
    for (const auto& e : esperados) {
        const TReducaoZTotalizador* t =
            totalizadores->GetPelaChave(Variant(std::string("001001000007000001") + e.Totpar));
        ASSERT_NE(t, nullptr) << e.Totpar;
        EXPECT_EQ(t->TotalizadorParcial, e.Totpar);
        EXPECT_EQ(t->Aliquota, Currency(e.Aliquota)) << e.Totpar;
        EXPECT_EQ(t->OrdemAliquota, e.Ordem) << e.Totpar;
    }

    ASSERT_EQ(produtos->Count(), 3);
    // Items are found by the product's reference, REFPRO. For Arroz that is also its GTIN.
    const TProdutoServicoBlocoX* arroz = produtos->GetPelaChave(Variant(std::string("7891000315507")));
    ASSERT_NE(arroz, nullptr);
    EXPECT_EQ(arroz->CodigoGTIN(), "7891000315507");
    // An item's totaliser is its tax letter with the rate in four digits, T1800 for 18% and S0500
    // for a 5% service. It has no leading number, which is why it has to be matched to 01T1800
    // when the document is built. Feijao has the bare letter F.
    EXPECT_EQ(arroz->TotalizadorParcial, "T1800");
    EXPECT_EQ(arroz->SituacaoTributaria, "T");
    EXPECT_EQ(arroz->Quantidade, Currency(3));
    EXPECT_EQ(arroz->Unidade, "UN");
    EXPECT_TRUE(arroz->IndicadorArredondamento);
    const TProdutoServicoBlocoX* feijao = produtos->GetPelaChave(Variant(std::string("REF-002")));
    ASSERT_NE(feijao, nullptr);
    EXPECT_EQ(feijao->CodigoGTIN(), "");
    EXPECT_EQ(feijao->TotalizadorParcial, "F");
    const TProdutoServicoBlocoX* servico = produtos->GetPelaChave(Variant(std::string("SRV-004")));
    ASSERT_NE(servico, nullptr);
    EXPECT_EQ(servico->TotalizadorParcial, "S0500");
    EXPECT_EQ(servico->SituacaoTributaria, "S");
}

TEST_F(BlocoXBanco, SoldValuesOfCancelledAndDiscountedItems) {
    // Item 1 with its own discount of 2 and a document discount share of 1; item 2 cancelled; a
    // surcharge share of 0.5 on item 3; the whole of coupon 2 cancelled.
    Cupom("0000000010", "2024-03-15 09:00:00",
          {{"000001", 1, 10, "0", "0", 18, "-2, -1, NULL"},
           {"000002", 2, 5, "0", "3", 0, "NULL, NULL, 'C'"},
           {"000003", 1, 4, "0", "0", 12, "NULL, 0.5, NULL"}});
    Cupom("0000000011", "2024-03-15 09:30:00", {{"000003", 1, 4, "0", "0", 12}}, "C");
    auto dao = TFabricaPAFDAO::GetBlocoXDAO(lojane.get());
    // No reduction Z has been inserted in this test. The items come from the coupons of that day
    // and CRO, so the loader works without one.
    auto produtos = dao->LoadListProdutosServicos("001", "001", 7, 1, EncodeDate(2024, 3, 15));
    const auto p = [&](const char* chave) { return produtos->GetPelaChave(Variant(std::string(chave))); };
    ASSERT_EQ(produtos->Count(), 3); // Milho sold and cancelled makes one line
    ASSERT_NE(p("7891000315507"), nullptr);
    // Both kinds of discount add up here: the item's own 2 and its share of 1 in the document's
    // discount, with the sign turned positive.
    EXPECT_EQ(p("7891000315507")->ValorDesconto, Currency(3));
    EXPECT_EQ(p("7891000315507")->ValorAcrescimo, Currency(0));
    EXPECT_EQ(p("7891000315507")->ValorTotalLiquido, Currency(9)); // 10 less the document's share of 1
    // The cancelled item's full value, 2 x 5 = 10.
    EXPECT_EQ(p("REF-002")->ValorCancelamento, Currency(10));
    EXPECT_EQ(p("REF-002")->ValorDesconto, Currency(0));
    // Milho was sold twice at 4, and the second coupon was cancelled as a whole. The line holds
    // the 4 cancelled and the 0.5 surcharge of the first sale, and its quantity still counts both
    // units.
    EXPECT_EQ(p("REF-003")->ValorCancelamento, Currency(4));
    EXPECT_EQ(p("REF-003")->ValorAcrescimo, Currency(0.5));
    EXPECT_EQ(p("REF-003")->Quantidade, Currency(2));
}

// Stock of 30/04/2024: Arroz 10 with April's purchases, Feijao -2.5, Milho 0, Sacola (kind 01) 5, the
// deactivated product 7, the service 3.
class EstoqueBanco : public BlocoXBanco {
protected:
    void SetUp() override {
        // Must come first: it creates the database and the products that the balances and
        // purchases below refer to.
        BlocoXBanco::SetUp();
        Saldo("000001", "2024-04-10 10:00:00", 10);
        Saldo("000002", "2024-04-11 10:00:00", -2.5);
        Saldo("000003", "2024-04-12 10:00:00", 0);
        Saldo("000005", "2024-04-12 10:00:00", 5);
        Saldo("000006", "2024-04-12 10:00:00", 7);
        Saldo("000004", "2024-04-12 10:00:00", 3);
        d->Exec("INSERT INTO KV_COM (CODFIL, SEQUEN, DATOPE) VALUES ('001', 'C1', TIMESTAMP '2024-04-02 00:00:00'), "
                "('001', 'C2', TIMESTAMP '2024-03-31 00:00:00')");
        const auto compra = [&](const char* seq, int item, const char* data, double qtd, double valor,
                                const char* sitmov) {
            d->Exec(std::string("INSERT INTO KV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, "
                                "VLRMOV, VLRICM, BASSUB, VLR_ST, SITMOV, COM_DATOPE) VALUES ('001', '") +
                    seq + "', " + std::to_string(item) + ", '001', '000001', '1', '1', " + std::to_string(qtd) + ", " +
                    std::to_string(valor) + ", 1.8, 0, 0, '" + sitmov + "', TIMESTAMP '" + data + "')");
        };
        // The first two lines are the ones that count: 6 + 4 = 10 units, 60 + 40 = 100.00 in value
        // and 1.8 + 1.8 = 3.60 of ICMS. The other two are large on purpose, so that counting the
        // cancelled line or the one of March would show at once.
        compra("C1", 1, "2024-04-02 00:00:00", 6, 60, "N");
        compra("C1", 2, "2024-04-30 23:59:59.500", 4, 40, "N");
        compra("C1", 3, "2024-04-05 00:00:00", 100, 1000, "C");
        compra("C2", 1, "2024-03-31 23:59:59", 50, 500, "N");
    }
    // The whole balance goes into SALANT and the movement columns stay at zero, so the stock of
    // the product is exactly the figure given.
    void Saldo(const char* codmat, const char* data, double saldo) {
        d->Exec(std::string("INSERT INTO TR_MOV (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, DATMOV, SALANT, "
                            "QTDVEN, QTDCOM, QTDOUT, VENFIS) VALUES ('001', '001', '") +
                codmat + "', '1', '1', 0, TIMESTAMP '" + data + "', " + std::to_string(saldo) + ", 0, 0, 0, 0)");
    }
};

TEST_F(EstoqueBanco, StockDocumentListsTheGoodsWithABalance) {
    TTempFile arquivo("estoque", ".xml");
    ASSERT_EQ(GeraEstoque(EncodeDate(2024, 4, 30), arquivo.Path()), "(sem erro)");
    ASSERT_TRUE(XmlValido(arquivo.Path()));
    Documento doc(arquivo.Path());
    ASSERT_TRUE(doc.Lido());
    EXPECT_EQ(doc.Texto("string(//DadosEstoque/DataReferencia)"), "2024-04-30");
    // Arroz and Feijao remain. Milho drops out for its zero balance, Montagem as a service, Sacola
    // for its kind 01 and Antigo because it is deactivated, though the last three have a balance.
    EXPECT_EQ(doc.Texto("count(//Produto)"), "2");
    const std::string arroz = "//Produto[CodigoProprio='7891000315507']";
    EXPECT_EQ(doc.Texto("string(" + arroz + "/Quantidade)"), "10.000");
    EXPECT_EQ(doc.Texto("string(" + arroz + "/SituacaoEstoque)"), "Positivo");
    EXPECT_EQ(doc.Texto("string(" + arroz + "/ValorUnitario)"), "12.500");
    EXPECT_EQ(doc.Texto("string(" + arroz + "/SituacaoTributaria)"),
              SitTributariaToStr(TACBrBlocoX_SitTributaria::stTributado));
    EXPECT_EQ(doc.Texto("string(" + arroz + "/Aliquota)"), "18.00");
    // April's purchases to the last millisecond, none cancelled and none of March.
    EXPECT_EQ(doc.Texto("string(" + arroz + "/QuantidadeTotalAquisicao)"), "10.000");
    EXPECT_EQ(doc.Texto("string(" + arroz + "/ValorTotalAquisicao)"), "100.00");
    EXPECT_EQ(doc.Texto("string(" + arroz + "/ValorTotalICMSDebitoFornecedor)"), "3.60");
    // In the stock document Feijao goes by 000002 and not by its reference REF-002, unlike the key
    // the item loader uses for it.
    const std::string feijao = "//Produto[CodigoProprio='000002']";
    // The balance is -2.5. The quantity is written without its sign, and SituacaoEstoque carries
    // the direction instead.
    EXPECT_EQ(doc.Texto("string(" + feijao + "/Quantidade)"), "2.500");
    EXPECT_EQ(doc.Texto("string(" + feijao + "/SituacaoEstoque)"), "Negativo");
    EXPECT_EQ(doc.Texto("string(" + feijao + "/CodigoGTIN)"), "");
}

TEST_F(EstoqueBanco, StockDateMustBeAMonthsEnd) {
    TTempFile arquivo("estoque", ".xml");
    EXPECT_EQ(GeraEstoque(EncodeDate(2024, 4, 29), arquivo.Path()),
              "ERRO ao gerar XML de Estoque:\r\nData informada deve ser o último dia do mês.");
    // A default TDateTime counts as no date given and has its own message, so it must be tested
    // before the month's end check.
    EXPECT_EQ(GeraEstoque(TDateTime(), arquivo.Path()),
              "ERRO ao gerar XML de Estoque:\r\nData do Estoque não informada.");
    // 2024 is a leap year, so 29 February is a month's end while 29 April is not. A month without
    // stock still gives a valid document, with no products.
    EXPECT_EQ(GeraEstoque(EncodeDate(2024, 2, 29), arquivo.Path()), "(sem erro)");
    Documento doc(arquivo.Path());
    EXPECT_EQ(doc.Texto("count(//Produto)"), "0"); // nothing moved before March
}

// Makes CfgEmpresa callable from the test and takes over the constructors of the service; it adds
// no behaviour.
class TServicoBlocoXEmpresa : public TServicoBlocoX {
public:
    using TServicoBlocoX::CfgEmpresa;
    using TServicoBlocoX::TServicoBlocoX;
};

TEST_F(BlocoXBanco, CompanyIsTheBranchsWhenNoCnpjIsGiven) {
    // The branch gets the CNPJ of the second company in the list, so a lookup that simply took the
    // first one would fail.
    d->Exec("UPDATE TD_FIL SET CGCFIL = '11444777000161' WHERE CODFIL = '001'");
    auto cfg = std::make_unique<TCfgMiddleware>();
    for (const char* cnpj : {"11222333000181", "11444777000161"}) {
        cfg->ListaCfgEmpresa.push_back(std::make_unique<TCfgEmpresa>());
        cfg->ListaCfgEmpresa.back()->CNPJ = cnpj;
    }
    GetMiddleware().SetConfig(std::move(cfg));
    TServicoBlocoXEmpresa servico(nullptr, nullptr, lojane.get(), nullptr);
    EXPECT_EQ(servico.CfgEmpresa("001", "")->CNPJ, "11444777000161");
    // A CNPJ that is given wins over the branch's, and the blanks around it are ignored.
    EXPECT_EQ(servico.CfgEmpresa("001", " 11222333000181 ")->CNPJ, "11222333000181");
    // An unknown branch and a CNPJ that matches no company end in the same error, so callers never
    // get a null company.
    EXPECT_EQ(Erro([&] { servico.CfgEmpresa("999", ""); }), "CNPJ não encontrado!");
    EXPECT_EQ(Erro([&] { servico.CfgEmpresa("001", "00000000000000"); }), "CNPJ não encontrado!");
    // The configuration outlives this test, so the two companies are replaced by an empty one for
    // the tests that run later.
    GetMiddleware().SetConfig(std::make_unique<TCfgMiddleware>());
}

// The checks against the middleware store.
class PermissaoBlocoX : public LojaMigrada {
protected:
    void SetUp() override {
        LojaMigrada::SetUp();
        auto ini = std::make_unique<TIniMiddleware>();
        ini->BlocoX_DataInicio = EncodeDate(2020, 1, 1);
        // SetIni hands back the settings it replaces. They are kept here so that TearDown can
        // return them.
        iniAnterior = GetMiddleware().SetIni(std::move(ini));
        // The reverse of the back-office tests: only the middleware connection is given, because
        // the permission checks read stored documents and no sales.
        servico = std::make_unique<TServicoBlocoX>(con.get(), nullptr, nullptr, nullptr);
    }
    void TearDown() override { GetMiddleware().SetIni(std::move(iniAnterior)); }

    // Stores a reduction as already generated. The CRZ doubles as the day of March 2024, so it has
    // to stay between 1 and 31.
    void GravaRZ(int crz, int cro) {
        auto f = TFiscoReducaoZGuardaHelper::CriaFiscoReducaoZGuarda("001", "001", crz, cro);
        f->DataMovimentoReducaoZ = EncodeDate(2024, 3, crz);
        f->XMLArquivo = "<ReducaoZ/>";
        // A failed ASSERT in a helper leaves only the helper, so the test that called it goes on
        // and may fail again further down.
        ASSERT_EQ(TFabricaMiddlewareDAO::GetFiscoReducaoZDAO(Transacao())
                      ->GravaFiscoReducaoZ(f.get(), TEnumTipoOperacaoDAO::todInsert)
                      .Tipo,
                  tfOk);
    }
    void GravaEstoque(TDateTime data) {
        auto f = TFiscoEstoqueGuardaHelper::CriaFiscoEstoqueGuarda("001", data);
        f->XMLArquivo = "<Estoque/>";
        ASSERT_EQ(TFabricaMiddlewareDAO::GetFiscoEstoqueDAO(Transacao())
                      ->GravaFiscoEstoque(f.get(), TEnumTipoOperacaoDAO::todInsert)
                      .Tipo,
                  tfOk);
    }

    std::unique_ptr<TIniMiddleware> iniAnterior;
    std::unique_ptr<TServicoBlocoX> servico;
};

TEST_F(PermissaoBlocoX, ReductionMustFollowTheLastStoredOne) {
    // 99 is a value no check expects, so the comparisons prove that the call itself set the count.
    // With nothing stored yet, any reduction is allowed and none is pending.
    int pendencias = 99;
    EXPECT_TRUE(servico->PermiteGeracaoFiscoReducaoZ("001", "001", 1, 1, pendencias));
    EXPECT_EQ(pendencias, 0);

    GravaRZ(10, 2);
    // The last one stored has CRZ 10 and CRO 2. The next must be CRZ 11 with the same or a higher
    // CRO, and 12 would skip one. An earlier CRZ that is not stored may still be made up.
    // Pendencias is -1 on refusal; otherwise it counts the stored ones, here 1.
    const struct {
        int Crz, Cro;
        bool Permite;
        int Pendencias;
    } casos[] = {
        {12, 2, false, -1},                                    // a gap
        {11, 2, true, 1},   {11, 3, true, 1}, {9, 2, true, 1}, // an earlier CRZ not stored
        {11, 1, false, -1},                                    // a lower CRO
        {10, 2, false, -1},                                    // stored already
    };
    for (const auto& c : casos) {
        pendencias = 99;
        EXPECT_EQ(servico->PermiteGeracaoFiscoReducaoZ("001", "001", c.Crz, c.Cro, pendencias), c.Permite)
            << c.Crz << "/" << c.Cro;
        EXPECT_EQ(pendencias, c.Pendencias) << c.Crz << "/" << c.Cro;
    }
    // With 11 stored, CRZ 12 is no longer a gap, and both stored reductions are now pending.
    GravaRZ(11, 2);
    EXPECT_TRUE(servico->PermiteGeracaoFiscoReducaoZ("001", "001", 12, 2, pendencias));
    EXPECT_EQ(pendencias, 2);
}

TEST_F(PermissaoBlocoX, StockMustComeAfterTheLastStoredOne) {
    int pendencias = 99;
    EXPECT_TRUE(servico->PermiteGeracaoFiscoEstoque("001", EncodeDate(2024, 3, 31), pendencias));
    EXPECT_EQ(pendencias, 0);
    GravaEstoque(EncodeDate(2024, 3, 31));
    // A date equal to the last stored one is refused as well as an earlier one. Unlike reductions,
    // a missed stock cannot be made up later.
    EXPECT_FALSE(servico->PermiteGeracaoFiscoEstoque("001", EncodeDate(2024, 3, 31), pendencias));
    EXPECT_EQ(pendencias, -1);
    EXPECT_FALSE(servico->PermiteGeracaoFiscoEstoque("001", EncodeDate(2024, 2, 29), pendencias));
    EXPECT_EQ(pendencias, -1);
    EXPECT_TRUE(servico->PermiteGeracaoFiscoEstoque("001", EncodeDate(2024, 4, 30), pendencias));
    EXPECT_EQ(pendencias, 1);
    EXPECT_EQ(Erro([&] { servico->PermiteGeracaoFiscoEstoque("001", EncodeDate(2024, 4, 29), pendencias); }),
              "Data informada deve ser o último dia do mês.");
    // A date that is no month's end raises instead of returning false, and it leaves the count at
    // 0 and not at the -1 of a refusal.
    EXPECT_EQ(pendencias, 0);
    // The error is both raised to the caller and logged, with the class and method in front of the
    // message.
    EXPECT_NE(LogAplicacao().find("TServicoBlocoX.PermiteGeracaoFiscoEstoque - Data informada deve ser o último "
                                  "dia do mês."),
              std::string::npos);
}

TEST_F(PermissaoBlocoX, FailingPendingLoadIsLoggedAndRaised) {
    // The pending list compares the inclusion date with the start date; as text it cannot.
    Exec("ALTER TABLE fiscoreducaoz ALTER COLUMN fisred_datinc TYPE text");
    int pendencias = 99;
    const std::string erro = Erro([&] { servico->PermiteGeracaoFiscoReducaoZ("001", "001", 1, 1, pendencias); });
    const std::string prefixo = "Erro ao verificar pendências de envio no Middleware.\r\n";
    // rfind from position 0 succeeds only when the text starts with the prefix. The length check
    // after it asks for something more behind the prefix, so the cause is passed on and not just
    // the general message.
    ASSERT_EQ(erro.rfind(prefixo, 0), 0u) << erro;
    EXPECT_GT(erro.size(), prefixo.size());
    EXPECT_NE(LogAplicacao().find("TServicoBlocoX.PermiteGeracaoFiscoReducaoZ - " + prefixo), std::string::npos);
}

} // namespace
