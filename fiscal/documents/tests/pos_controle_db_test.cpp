// The POS controller synchronisation against the test cluster: the marks, the changed cells as products and
// the controller's identifier of a cell.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUPosControleDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/StrUtils.h"
#include "shared/domain/KVUProduct.h"
#include "shared/enums/EEnumeradorInvalido.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

using namespace korvel::test;

// Runs the POS controller DAO against a filled test database and offers the database's own clock
// to the tests. The tests for the marks and the SQL text use this fixture directly, and
// ProdutosPosControle builds on it with a product catalogue. The DAO works on the raw connection
// pointer, so it is created after the connection and released before it.
class PosControle : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroDocumentos(d);
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        dao = TFabricaLojaneDAO::NewPosControleDAO(con.get());
    }
    void TearDown() override {
        dao.reset();
        con.reset();
        LiberaAmbienteDocumentos();
    }
    // Takes the time from the database rather than the test machine, so bounds taken around a call
    // are not upset by a difference between the two clocks.
    TDateTime Agora() { return DataDe("SELECT agora()"); }
    TDateTime DataDe(const std::string& pSql) {
        auto q = con->NewQuery();
        q->SQL().Add(pSql);
        q->Open();
        return q->Fields(0).AsDateTime();
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TPosControleDAO> dao;
};

TEST_F(PosControle, MarksReadMovedAndNeverCreated) {
    // The row has neither start nor end, and there is no row at all for the movement mark. Both
    // cases must read as the current time, which the bounds antes and depois check.
    d.Exec("INSERT INTO kv_atu (desatu, atu_em) VALUES ('EXP_CAD_POSCONTROLE', '2020-01-01')");
    TDateTime antes = Agora();
    const TDateTime semFim = dao->GetDataUltimaSincronizacaoCadastro();
    const TDateTime semLinha = dao->GetDataUltimaSincronizacaoMovimentacao();
    TDateTime depois = Agora();
    EXPECT_GE(semFim.Val, antes.Val);
    EXPECT_LE(semFim.Val, depois.Val);
    EXPECT_GE(semLinha.Val, antes.Val);
    EXPECT_LE(semLinha.Val, depois.Val);

    dao->SetDataUltimaSincronizacaoCadastro(EncodeDateTime(2026, 3, 1, 8, 0, 0, 0));
    // The second call moves the stored end into the start before writing the new end: 1 March
    // 08:00 becomes datini and 2 March 09:30 becomes datfim.
    dao->SetDataUltimaSincronizacaoCadastro(EncodeDateTime(2026, 3, 2, 9, 30, 0, 0));
    EXPECT_EQ(d.Texto("SELECT datini || '|' || datfim || '|' || (atu_em > '2020-01-01') FROM kv_atu"),
              "2026-03-01 08:00:00|2026-03-02 09:30:00|true");
    EXPECT_EQ(dao->GetDataUltimaSincronizacaoCadastro(), EncodeDateTime(2026, 3, 2, 9, 30, 0, 0));
    // An empty date moves the marks on in the same way but leaves the end NULL, so 2 March 09:30
    // is now the start.
    dao->SetDataUltimaSincronizacaoCadastro(TDateTime());
    EXPECT_EQ(d.Texto("SELECT datini || '|' || COALESCE(datfim::text, '~') FROM kv_atu"), "2026-03-02 09:30:00|~");

    // The movement mark has no row; setting it raises nothing and inserts nothing, so the count
    // stays at 1.
    dao->SetDataUltimaSincronizacaoMovimentacao(EncodeDate(2026, 3, 3));
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_atu"), 1);
}

TEST_F(PosControle, StatementOfEachDatabaseKind) {
    // Checks the text alone, so the Oracle form is covered without an Oracle server. Each kind
    // must have its own row limit and not the other's.
    const std::string oracle = TPosControleDAO::SqlConsultaProdutoServico(0);
    EXPECT_NE(oracle.find("AND ROWNUM = 1"), std::string::npos);
    EXPECT_EQ(oracle.find("LIMIT"), std::string::npos);
    const std::string postgres = TPosControleDAO::SqlConsultaProdutoServico(1);
    EXPECT_NE(postgres.find("LIMIT 1"), std::string::npos);
    EXPECT_EQ(postgres.find("ROWNUM"), std::string::npos);
    try {
        TPosControleDAO::SqlConsultaProdutoServico(2);
        ADD_FAILURE() << "kind 2";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(),
                     "Tipo de banco de dados 2 sem consulta de produtos: configure Oracle (0) ou PostgreSQL (1).");
    }
}

// Adds nine products with one cell each, numbered 1 to 9, most of them differing from the rest in
// the one respect a test looks at. It also writes the image files that the first two products
// point to. Its SetUp and TearDown enclose those of the base: the base prepares the database first
// and releases it last.
class ProdutosPosControle : public PosControle {
protected:
    void SetUp() override {
        PosControle::SetUp();
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pasta[] = "/tmp/pos_controle_XXXXXX";
        ASSERT_NE(::mkdtemp(pasta), nullptr);
        dir = pasta;
        png = dir + "/imagem.png";
        // The length 10 is given because the bytes contain a zero, at which a plain literal would
        // end. The temporary stream closes at the end of the statement, so the file is complete
        // before it is read.
        std::ofstream(png, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\1", 10);
        txt = dir + "/imagem.txt";
        std::ofstream(txt) << "texto";
        // What sets the products apart: 1 has overlong texts, a PNG and a 'D' reduction; 2 a text
        // file as image and an 'F' reduction; 3 origin 1, subtri '3', a missing image and an EAN
        // of an inactive use; 4 iiptpr 'P'; 5 an inactive cell; 6 signat -2; 7 a price of zero; 8
        // no price row; 9 an old change date.
        std::string cadastro = R"(
UPDATE td_fil SET cgcfil = '11222333000181', red_cf = 'T', venpis = 1.65, vencof = 7.6, regesp = 0 WHERE codfil = '001';
UPDATE kv_cfg SET filpre = '001', codpre = 1, regra_codfis = 1, atu_em = agora() - 10;
INSERT INTO td_nat (codtab, nature, natden) VALUES (5, 'Venda', 5102);
INSERT INTO kv_atu (desatu, atu_em) VALUES ('CONFIGURACAO', agora() - 10);
INSERT INTO td_div (codtab, nomdiv) VALUES (1, 'Cor');
INSERT INTO kv_div (coddiv, codite, nomite) VALUES (1, '1', 'Azul');
INSERT INTO td_sub (codtab, nomsub) VALUES (1, 'Tamanho');
INSERT INTO kv_sub (codsub, codite, nomite, fatcon) VALUES (1, '1', 'M', 2.5);
INSERT INTO td_dep (codtab, desdep, codpos_ddep) VALUES (3, 'Tintas', 'G3');
INSERT INTO td_med (codtab, unimed, desmed, codpos_dmed) VALUES (1, 'UN', 'Unidade', 'U1');
INSERT INTO td_icm (codtab, resicm) VALUES (1, 18);
INSERT INTO td_ire (codtab, icmsre, aplcon) VALUES (1, 33.33, 'D'), (2, 33.33, 'F');
INSERT INTO td_ean (codtab, desean, usaven, eanati) VALUES (1, 'Venda', 'T', 'T'), (2, 'Inativo', 'T', 'F');
INSERT INTO kv_pro (filmat, codmat, desmat, depart, signat, oripro, iiptpr, codncm, codces, sitpis, sitcof,
                    venpis, nomimg, atu_em)
SELECT '001', lpad(c::text, 5), CASE c WHEN 1 THEN repeat('A', 50) || repeat('B', 10) ELSE 'Produto ' || c END,
       '3', CASE c WHEN 6 THEN -2 ELSE 1 END, CASE c WHEN 3 THEN 1 ELSE 0 END, CASE c WHEN 4 THEN 'P' ELSE 'T' END,
       '32091000', '2400100', '01', '01', NULL,
       CASE c WHEN 1 THEN :'png' WHEN 2 THEN :'txt' WHEN 3 THEN '/nao/existe.png' END,
       CASE c WHEN 9 THEN agora() - 10 ELSE agora() END
  FROM generate_series(1, 9) c;
INSERT INTO kv_gra (filmat, codmat, codcor, codtam, sequen, unidad, desgra, graati, refpro, codfis, codpos_gra)
SELECT filmat, codmat, '1', '1', lpad(trim(codmat), 10), 1,
       CASE trim(codmat) WHEN '1' THEN repeat('B', 39) || repeat('C', 20) END, CASE trim(codmat) WHEN '5' THEN 'F' ELSE 'T' END,
       CASE trim(codmat) WHEN '2' THEN '7891000315507' ELSE 'REF' || trim(codmat) END, 'F' || trim(codmat),
       CASE trim(codmat) WHEN '1' THEN 'POS1' END
  FROM kv_pro;
INSERT INTO kv_iuf (filmat, codmat, estado, regesp, subtri, resicm, redali, codben_00, codben_20, codben_60)
SELECT filmat, codmat, 'SP', 0, CASE trim(codmat) WHEN '3' THEN '3' ELSE '0' END, 1,
       CASE trim(codmat) WHEN '1' THEN 1 WHEN '2' THEN 2 END, 'B00', 'B20', 'B60'
  FROM kv_pro;
INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov)
SELECT '001', 1, filmat, codmat, codcor, codtam, CASE trim(codmat) WHEN '7' THEN 0 ELSE 12.5 END
  FROM kv_gra WHERE trim(codmat) <> '8';
INSERT INTO kv_ean (codean, filmat, codmat, codcor, codtam, usoean) VALUES
  ('1234567890123', '001', '    1', '1', '1', 1), ('7891000315507', '001', '    2', '1', '1', 1),
  ('17891000315504', '001', '    3', '1', '1', 2);
)";
        // The two placeholders are plain text to be replaced here, with the quotes added, before
        // the script reaches the server.
        cadastro = StringReplace(cadastro, ":'png'", "'" + png + "'", rfReplaceAll);
        cadastro = StringReplace(cadastro, ":'txt'", "'" + txt + "'", rfReplaceAll);
        d.Exec(cadastro);
    }
    void TearDown() override {
        // rmdir removes an empty directory only, so both files have to go first.
        std::remove(png.c_str());
        std::remove(txt.c_str());
        ::rmdir(dir.c_str());
        PosControle::TearDown();
    }
    // The products listed in the window of a day around now, by trimmed product code.
    std::map<std::string, const TProduct*> Lista() {
        const TDateTime agora = Agora();
        // The list is kept in the fixture because the returned map holds bare pointers into it.
        // Another call replaces the list and leaves the pointers of an earlier map dangling.
        lista = dao->ConsultaProdutoServico("11222333000181", TDateTime(agora.Val - 1), TDateTime(agora.Val + 1));
        std::map<std::string, const TProduct*> porCodigo;
        for (int i = 0; i < lista->Count(); ++i)
            porCodigo[Trim((*lista)[i]->CodMat)] = (*lista)[i];
        return porCodigo;
    }

    std::unique_ptr<TKorvelList<TProduct>> lista;

    std::string dir, png, txt;
};

TEST_F(ProdutosPosControle, ChangedPricedCellsWithTheirTaxAndCodes) {
    auto produtos = Lista();
    std::string codigos;
    for (const auto& [codigo, p] : produtos)
        codigos += codigo;
    // The map iterates in key order, so the codes come out sorted. Missing are 7 (price zero), 8
    // (no price) and 9 (changed before the window); 5 and 6 are inactive but still listed.
    EXPECT_EQ(codigos, "123456");

    const TProduct& reduzido = *produtos.at("1");
    EXPECT_EQ(reduzido.FilMat + reduzido.CodMat, "001    1");
    EXPECT_EQ(reduzido.CodCor, 1);
    EXPECT_EQ(reduzido.FatCon, Currency(2.5));
    EXPECT_EQ(reduzido.name, std::string(50, 'A'));
    // 120 characters: the product's 60, a blank and the cell's 59; the last 20 are dropped.
    EXPECT_EQ(reduzido.NameEng, std::string(10, 'B') + " " + std::string(39, 'B'));
    EXPECT_EQ(reduzido.ProductID, "POS1");
    EXPECT_EQ(reduzido.InternalCode, "F1");
    EXPECT_EQ(reduzido.SalePrice, "12.5000");
    // The product's own venpis is NULL, so the branch's 1.65 is used. Rates are text with two
    // decimals, the sale price text with four.
    EXPECT_EQ(reduzido.NFCeAliqPIS, "1.65");
    EXPECT_EQ(reduzido.NFCeAliqCOFINS, "7.60");
    // Reduction 1 has aplcon 'D', which gives CST 20 and the benefit code codben_20, with the rate
    // still at the full 18. The CST text is the origin digit and the code: "0" + "20".
    EXPECT_EQ(reduzido.NFCeCFOP + "|" + reduzido.NFCeCodBenef + "|" + reduzido.NFCeCST + "|" + reduzido.NFCeAliqICMS,
              "5102|B20|020|18.00");
    // For 123456789012 the weighted sum is 26 + 3 × 22 = 92, so the check digit would be 8 and not
    // 3; the cell's reference is used instead.
    EXPECT_EQ(reduzido.BarCode, "REF1"); // the EAN's check digit is wrong
    EXPECT_EQ(reduzido.ProductGroupID + "|" + std::to_string(reduzido.Depart) + "|" + reduzido.DesDep, "G3|3|Tintas");
    EXPECT_EQ(reduzido.UnitTypeID + "|" + reduzido.UniMed + "|" + reduzido.DesMed, "U1|UN|Unidade");
    EXPECT_EQ(reduzido.NFCeNCM + "|" + reduzido.NFCeCEST + "|" + reduzido.NFCeMotBenef, "32091000|2400100|9");
    EXPECT_EQ(DecodeBase64(reduzido.ImageBase64), std::string("\x89PNG\r\n\x1a\n\0\1", 10));
    EXPECT_TRUE(reduzido.Ativo);
    EXPECT_FALSE(reduzido.Kit);
    EXPECT_EQ(reduzido.StatusID + reduzido.ProductTypeID, "");

    const TProduct& cheio = *produtos.at("2");
    // The same percentage with aplcon 'F' counts as no reduction here: CST 00 and codben_00.
    EXPECT_EQ(cheio.NFCeCFOP + "|" + cheio.NFCeCodBenef + "|" + cheio.NFCeCST, "5102|B00|000");
    EXPECT_EQ(cheio.BarCode, "7891000315507");
    // The file exists but holds plain text, and the product is listed without an image. For
    // product 3 a path that does not exist ends the same way, without an exception.
    EXPECT_EQ(cheio.ImageBase64, "");
    // This cell has no description of its own, so the names of its colour and size follow the
    // product's. Product 1 has one, and it takes their place.
    EXPECT_EQ(cheio.name, "Produto 2 Azul M");

    const TProduct& substituicao = *produtos.at("3");
    // subtri '3' gives CFOP 5405, CST 60 with codben_60 and a rate of zero. Origin 1 leads the
    // CST: "1" + "60".
    EXPECT_EQ(substituicao.NFCeCFOP + "|" + substituicao.NFCeCodBenef + "|" + substituicao.NFCeCST + "|" +
                  substituicao.NFCeAliqICMS,
              "5405|B60|160|0.00");
    EXPECT_EQ(substituicao.BarCode, "REF3"); // its EAN's use is inactive
    EXPECT_EQ(substituicao.ImageBase64, "");

    EXPECT_EQ(produtos.at("4")->NFCeCFOP + "|" + produtos.at("4")->NFCeCST, "5101|000");
    EXPECT_TRUE(produtos.at("4")->ProducaoPropria);
    // Product 5 is inactive through its cell's graati, product 6 through the negative signat of
    // the product itself.
    EXPECT_FALSE(produtos.at("5")->Ativo);
    EXPECT_FALSE(produtos.at("6")->Ativo);
}

TEST_F(ProdutosPosControle, BarCodeRuleOfTheConfiguration) {
    // Under rule 3 a valid reference wins over the EAN. 96385074 is a valid EAN-8: 27 + 6 + 9 + 8
    // + 15 + 0 + 21 = 86, so the check digit is 4.
    d.Exec("UPDATE kv_cfg SET regra_codfis = 3; UPDATE kv_gra SET refpro = '96385074' WHERE codmat = '    2'");
    auto produtos = Lista();
    EXPECT_EQ(produtos.at("1")->BarCode, ""); // an EAN and an invalid reference
    EXPECT_EQ(produtos.at("2")->BarCode, "96385074");
    // REF4 is no valid bar code either, but without an EAN row the reference is passed on as it
    // stands, unlike for product 1.
    EXPECT_EQ(produtos.at("4")->BarCode, "REF4"); // no EAN

    // The rule changes between two listings of the same DAO, so it has to be read anew for the
    // second. A number outside the enumeration raises and is not replaced by a default.
    d.Exec("UPDATE kv_cfg SET regra_codfis = 5");
    EXPECT_THROW(Lista(), EEnumeradorInvalido);
}

TEST_F(ProdutosPosControle, OnlyWithTheMiddlewareConfiguration) {
    // The database content is the same as in the other tests, so the missing configuration object
    // is what stops the listing.
    GetMiddleware().SetConfig(nullptr);
    try {
        Lista();
        ADD_FAILURE() << "no configuration";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Configurações ainda não foram carregadas.");
    }
}

TEST_F(ProdutosPosControle, ControllerIdentifierOfOneCell) {
    // Taken before the writes and compared at the end. The listing picks products by change date,
    // so storing an identifier must not move atu_em, or the product would be listed as changed
    // again.
    const std::string antes =
        d.Texto("SELECT string_agg(p.atu_em || '|' || g.refpro || '|' || g.graati, ';' ORDER BY g.codmat) "
                "FROM kv_gra g JOIN kv_pro p USING (filmat, codmat)");
    TProduct p;
    // Branch and product code are given unpadded and must still find '001' and '    2'; the second
    // call passes the padded code.
    p.FilMat = "1";
    p.CodMat = "2";
    p.CodCor = 1;
    p.CodTam = 1;
    p.ProductID = "POS-2";
    dao->SetProductID_KV_GRA(p);
    p.CodMat = "    1";
    // An empty identifier clears the column to NULL, so product 1 loses its POS1.
    p.ProductID = "";
    dao->SetProductID_KV_GRA(p);
    // Both written cells also get 'M' in dummy, the cleared one included. Product 3 is there to
    // show that other cells stay untouched.
    EXPECT_EQ(d.Texto("SELECT string_agg(trim(codmat) || '=' || COALESCE(codpos_gra, '~') || COALESCE(dummy, '~'), ';' "
                      "ORDER BY codmat) FROM kv_gra WHERE codmat IN ('    1', '    2', '    3')"),
              "1=~M;2=POS-2M;3=~~");
    EXPECT_EQ(d.Texto("SELECT string_agg(p.atu_em || '|' || g.refpro || '|' || g.graati, ';' ORDER BY g.codmat) "
                      "FROM kv_gra g JOIN kv_pro p USING (filmat, codmat)"),
              antes);
}

} // namespace
