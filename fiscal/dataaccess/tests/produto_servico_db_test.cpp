/*
 * Runs the product and service DAO against a real test database and checks which row each lookup
 * picks and which columns fill its result. The fixture loads one small catalogue, opens a
 * connection and takes a DAO from the factory; the tests then query it, several of them changing
 * rows with SQL first and asking again. A cell here is a row of kv_gra, found by branch, product,
 * colour and size, or by a key, reference or code. Lookups differ in how they report a miss: some
 * return null, others an object with empty fields, and the tests pin down which does which.
 */
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"

#include "shared/dao/tests/support/DaoTestDatabase.h"
#include "shared/domain/KVUProdutoServico.h"

#include <gtest/gtest.h>

namespace {

using namespace korvel::test;

// Product "  123" of branch 001 (basic reference PAR) in colour 1 and the sizes of one packaging group: the sold
// unit 1 and the boxes 6 and 12; product "  200" (basic reference BAS) with cells out of order; product "  300"
// whose sale unit has no row.
constexpr const char* Catalogo = R"(
INSERT INTO td_med (codtab, unimed, medati, desmed) VALUES (1, 'UN', 'T', 'Unidade'), (2, 'CX', 'F', 'Caixa');
INSERT INTO td_div (codtab, nomdiv) VALUES (1, 'Cores');
INSERT INTO kv_div (coddiv, codite, nomite, nomext) VALUES (1, '1', 'Azul', 'AZUL'), (1, '2', 'Verde', 'VERDE');
INSERT INTO td_sub (codtab, nomsub, codsal) VALUES (10, 'Embalagens', '1');
INSERT INTO kv_sub (codsub, codite, nomite, nomext, fatcon)
     VALUES (10, '1', 'Unidade', 'UNID', 1), (10, '6', 'Caixa 6', 'CX6', 6), (10, '12', 'Caixa 12', 'CX12', 12);
INSERT INTO kv_pro (filmat, codmat, desmat, espmat, refbas, unidad, codfps, codncm, cod_ex, oripro, class1, depart,
                    usalot, lotonl, per_ii, codces, observ)
     VALUES ('001', '  123', 'Parafuso', 'Parafuso sextavado', 'PAR', 1, '00', '73181500', '2', 1, '3', '7',
             'T', 'F', 2.5, '1234567', '{\rtf1 Zincado}'),
            ('001', '  200', 'Arruela', NULL, 'BAS', 1, '00', NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
            ('001', '  300', 'Porca', NULL, NULL, 1, '00', NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO kv_gra (filmat, codmat, codcor, codtam, sequen, refpro, codfis, codext, unidad, unifor, cusrep, precom,
                    pesliq, pesbru)
     VALUES ('001', '  123', '1', '1', '0000000001', '7891234567895', 'F123', 'EXT-1', 1, 2, 2.5, 2, 0.1, 0.12),
            ('001', '  123', '1', '6', '0000000002', 'CX6-123', 'F123-6', NULL, 2, NULL, 15, NULL, NULL, NULL),
            ('001', '  123', '1', '12', '0000000003', 'CX12-123', NULL, NULL, 2, NULL, 30, NULL, NULL, NULL),
            ('001', '  200', '2', '1', '0000000004', NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
            ('001', '  200', '1', '12', '0000000005', NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
            ('001', '  200', '1', '6', '0000000006', NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
            ('001', '  300', '1', '1', '0000000007', 'PORCA', NULL, NULL, 99, NULL, NULL, NULL, NULL, NULL);
-- The unit bar code is also the EAN of the box of 6; the box of 6 has its own EAN.
INSERT INTO kv_ean (codean, filmat, codmat, codcor, codtam)
     VALUES ('7891234567895', '001', '  123', '1', '6'), ('7890000000017', '001', '  123', '1', '6');
)";

// GoogleTest builds a new fixture object for each test, so SetUp loads the catalogue again and SQL
// run by a test is written against those starting rows.
class ProdutoServico : public ::testing::Test {
protected:
    // The catalogue is loaded before the connection opens, and the connection takes its server,
    // database name and user from d. The DAO gets only a raw pointer to the connection, so it has
    // to be made last.
    void SetUp() override {
        d.Exec(Catalogo);
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        dao = TFabricaLojaneDAO::GetProdutoServicoDAO(con.get());
    }

    // Members are destroyed in reverse order of declaration: the DAO goes first, then the
    // connection it was made from, then the database. Reordering these three would tear down the
    // connection or the database while something built on it still exists.
    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TProdutoServicoDAO> dao;
};

TEST_F(ProdutoServico, TheFactoryHandsOutNewDAOsReachingTheConnectionsSharedQueryDAO) {
    // Two calls on one connection give two distinct DAOs, but both lead through their Controlador
    // to the same TLojaneUtilDAO, the one the connection's own Controlador gives.
    auto outro = TFabricaLojaneDAO::GetProdutoServicoDAO(con.get());
    EXPECT_NE(outro.get(), dao.get());
    TLojaneUtilDAO* util = GetLojaneUtilDAO(con->Controlador());
    EXPECT_EQ(GetLojaneUtilDAO(dao->Controlador), util);
    EXPECT_EQ(GetLojaneUtilDAO(outro->Controlador), util);
    EXPECT_NE(util->ProdutoServicoDAO(), nullptr);
}

TEST_F(ProdutoServico, ACellLoadsWithItsUnitsNamesAndProductColumns) {
    // Branch and product are passed as "1" and "123" but come back as "001" and "  123", so
    // callers may use the short forms. The last argument asks for the last purchase values, which
    // this test does not need.
    auto p = dao->carregaProdutoServico("1", "123", 1, 1, false);
    ASSERT_NE(p, nullptr);
    // The key is the branch followed by the ten-digit sequen of the cell: "001" and "0000000001".
    EXPECT_EQ(p->Chave, "0010000000001");
    EXPECT_EQ(p->Filmat, "001");
    EXPECT_EQ(p->Codmat, "  123");
    EXPECT_EQ(p->Codcor, 1);
    EXPECT_EQ(p->Codtam, 1);
    // The name joins desmat with the nomite of colour 1 and of size 1. Divisao and SubDivisao
    // further down show the nomext of the same two rows instead, "AZUL" and "UNID".
    EXPECT_EQ(p->NomPro, "Parafuso Azul Unidade");
    EXPECT_EQ(p->Desmat, "Parafuso");
    EXPECT_EQ(p->Espmat, "Parafuso sextavado");
    EXPECT_EQ(p->RefBas, "PAR");
    // This is the refpro of the size 1 cell. The same digits stand in kv_ean for the box of 6,
    // which does not stop the unit from reporting them as its own.
    EXPECT_EQ(p->CodEan(), "7891234567895");
    EXPECT_EQ(p->CodEanTrib(), "7891234567895");
    EXPECT_EQ(p->ReferenciaVenda, "F123");
    EXPECT_EQ(p->CodigoFiscal, "F123");
    EXPECT_EQ(p->CodExt, "EXT-1");
    EXPECT_EQ(p->CodNcm(), "73181500");
    EXPECT_EQ(p->Cod_Ex, 2);
    EXPECT_EQ(p->OrigemProduto, TEnum::OrigemProdutoFromInt(1));
    EXPECT_EQ(p->Classe1, 3);
    EXPECT_EQ(p->Departamento, 7);
    EXPECT_TRUE(p->UsaLote);
    EXPECT_FALSE(p->LoteIndividualizadoDNA);
    EXPECT_FALSE(p->Kit);
    // Size 1 is the codsal of packaging group 10, so it is the sold size itself and not a package.
    EXPECT_FALSE(p->UsaEmbalagem);
    EXPECT_EQ(p->PercentualImpostoImportacao, Currency(2.5));
    EXPECT_EQ(p->PrecoCompra, Currency(2));
    EXPECT_EQ(p->PesoBruto, Currency(0.12));
    EXPECT_EQ(p->Divisao, "AZUL");
    EXPECT_EQ(p->SubDivisao, "UNID");
    EXPECT_EQ(p->NomeDivisao, "Cores");
    EXPECT_EQ(p->NomeSubDivisao, "Embalagens");
    // The column holds RTF markup; the object carries only its plain text.
    EXPECT_EQ(p->Observacao, "Zincado");
    EXPECT_DOUBLE_EQ(p->FatCon, 1);
    ASSERT_NE(p->Medida, nullptr);
    EXPECT_EQ(p->Medida->Chave, "UN");
    EXPECT_EQ(p->Medida->Desmed, "Unidade");
    EXPECT_TRUE(p->Medida->Medati);
    ASSERT_NE(p->MedidaVenda(), nullptr);
    // The sale unit follows the cell's unidad and the purchase unit its unifor: 1 is UN and 2 is
    // CX. The box below has unidad 2 and no unifor, so it sells in CX and its purchase unit is
    // null.
    EXPECT_EQ(p->MedidaVenda()->UniMed, "UN");
    ASSERT_NE(p->MedidaCompra(), nullptr);
    EXPECT_EQ(p->MedidaCompra()->UniMed, "CX");
    EXPECT_FALSE(p->MedidaCompra()->Medati);

    // A box: a package of the sold size, whose taxable EAN is the sold size's.
    auto caixa = dao->carregaProdutoServico("001", "  123", 1, 6, false);
    ASSERT_NE(caixa, nullptr);
    EXPECT_TRUE(caixa->UsaEmbalagem);
    EXPECT_DOUBLE_EQ(caixa->FatCon, 6);
    EXPECT_EQ(caixa->CodEanTrib(), "7891234567895");
    EXPECT_EQ(caixa->MedidaVenda()->UniMed, "CX");
    EXPECT_EQ(caixa->MedidaCompra(), nullptr);
    EXPECT_EQ(caixa->EmbalagemList().Count(), 1);

    d.Exec("INSERT INTO kv_kit (filmat, codmat, codcor, codtam, sequen, filite, codite, corite, tamite, qtdite)"
           " VALUES ('001', '  123', '1', '12', 1, '001', '  123', '1', '1', 12)");
    // The flag changes without any update to the cell: a kv_kit row whose owner is size 12, made
    // of 12 pieces of size 1, is enough.
    EXPECT_TRUE(dao->carregaProdutoServico("001", "123", 1, 12, false)->Kit);

    // Product 123 has cells in colour 1 only, so a valid product and size with colour 2 still give
    // null.
    EXPECT_EQ(dao->carregaProdutoServico("001", "123", 2, 1, false), nullptr);
    // Inner join on the sale unit.
    EXPECT_EQ(dao->carregaProdutoServico("001", "300", 1, 1, false), nullptr);
}

TEST_F(ProdutoServico, LastPurchaseValuesAreUnitValuesAtFourDecimals) {
    // The cell points to its last purchase through filcom, seqcom and itecom, which match codfil,
    // sequen and numite of the purchase item. The quantity of 3 is chosen so that most amounts do
    // not divide evenly and the rounding to four decimals shows.
    d.Exec(
        "INSERT INTO kv_com (codfil, sequen) VALUES ('001', '0000000009');"
        "INSERT INTO kv_ico (codfil, sequen, numite, qtdmov, bassubdif, icmvendif, icmitedif, vlr_stdif, basipi,"
        "                    vlripi, vlrfre, ipifre, codfci, basfcp_st, basfcp_ret, perfcp_st, perfcp_ret,"
        "                    vlrfcp_st, vlrfcp_ret, vlricmdif)"
        " VALUES ('001', '0000000009', 1, 3, 10, 40, 18, 1, NULL, 0.3, 2, 1, 'FCI-1', 0, 9, NULL, 2, 0.5, 0.3, 2);"
        "UPDATE kv_gra SET filcom = '001', seqcom = '0000000009', itecom = 1 WHERE codtam = '1' AND codmat = '  123'");
    auto p = dao->carregaProdutoServico("001", "123", 1, 1, true);
    ASSERT_NE(p, nullptr);
    // Amounts are divided by the quantity, 10 / 3 = 3.3333, while the rates of 40 and 18 below are
    // taken as stored.
    EXPECT_EQ(p->BaseSTUltimaCompra, Currency(3.3333));
    EXPECT_EQ(p->PercentualSTUltimaCompra, Currency(40));
    EXPECT_EQ(p->AliqICMSUltimaCompra, Currency(18));
    EXPECT_EQ(p->ValorSTUltimaCompra, Currency(0.3333));
    // basipi is NULL, and a missing amount reads as 0.
    EXPECT_EQ(p->BaseIpiUltimaCompra, Currency(0));
    EXPECT_EQ(p->ValorIpiUltimaCompra, Currency(0.1));
    // Freight includes the IPI on freight: (2 + 1) / 3 = 1.
    EXPECT_EQ(p->ValorFreteUltimaCompra, Currency(1));
    EXPECT_EQ(p->NumeroFCIUltimaCompra, "FCI-1");
    // For each FCP value the _st column counts unless it is NULL or 0, and then the _ret column is
    // used. The base is 0, so 9 / 3 = 3; the rate is NULL, so 2; the amount is 0.5, so 0.5 / 3 =
    // 0.1667 and the 0.3 beside it is not added.
    EXPECT_EQ(p->BaseFcpUltimaCompra, Currency(3));
    EXPECT_EQ(p->PercentualFcpUltimaCompra, Currency(2));
    EXPECT_EQ(p->ValorFcpUltimaCompra, Currency(0.1667));
    EXPECT_EQ(p->ValorICMSUltimaCompra, Currency(0.6667));

    // Without asking, nothing of the purchase is read.
    EXPECT_EQ(dao->carregaProdutoServico("001", "123", 1, 1, false)->BaseSTUltimaCompra, Currency(0));
}

TEST_F(ProdutoServico, AUniqueReferenceResolvesByReferenceThenEanThenBasicReference) {
    struct Caso {
        const char* Referencia;
        const char* Chave;
        int Cor, Tam;
    };
    // The first reference is both the refpro of size 1 and an EAN of size 6, and the refpro wins.
    // BAS has the cells (2, 1), (1, 12) and (1, 6): colour 1 comes first, then 6 before 12, which
    // an order by text would turn round.
    const Caso casos[] = {
        {"7891234567895", "0010000000001", 1, 1}, // a REFPRO that is also an EAN
        {"7890000000017", "0010000000002", 1, 6}, // only an EAN
        {"BAS", "0010000000006", 1, 6},           // smallest colour, then size as numbers
        {"NADA", "", 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Referencia);
        auto p = dao->GetProdutoByReferenciaUnica(c.Referencia);
        // A miss is not null here: "NADA" gives an object with empty key and branch and with
        // colour and size 0, so callers have to look at Chave.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Chave, c.Chave);
        EXPECT_EQ(p->Codcor, c.Cor);
        EXPECT_EQ(p->Codtam, c.Tam);
        EXPECT_EQ(p->Filmat, *c.Chave ? "001" : "");
    }
}

TEST_F(ProdutoServico, CellKeysByFiscalCodeReferenceExternalCodeAndKey) {
    // Searches that return a grade key give null on a miss, unlike the product searches further
    // down, which give an object with empty fields. FatCon is the fatcon of the size, 6 for this
    // box.
    auto g = dao->GetGradePeloCodFis("F123-6");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->CodMat, "  123");
    EXPECT_EQ(g->CodTam, 6);
    EXPECT_EQ(g->FatCon, Currency(6));
    g = dao->GetGradePeloRefPro("CX12-123");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->CodTam, 12);
    EXPECT_EQ(dao->GetGradePeloCodFis("NADA"), nullptr);
    EXPECT_EQ(dao->GetGradePeloRefPro("NADA"), nullptr);

    auto p = dao->GetProdutoByCodigoExterno("EXT-1");
    EXPECT_EQ(p->Chave, "0010000000001");
    EXPECT_EQ(p->Codtam, 1);
    EXPECT_EQ(dao->GetProdutoByCodigoExterno("NADA")->Chave, "");

    // The key splits into branch 001 and sequen 0000000003, the box of 12.
    p = dao->CodigoProduto("0010000000003");
    EXPECT_EQ(p->Chave, "0010000000003");
    EXPECT_EQ(p->Codmat, "  123");
    EXPECT_EQ(p->Codtam, 12);
    EXPECT_EQ(dao->CodigoProduto("0019999999999")->Filmat, "");

    EXPECT_TRUE(dao->ExisteProdutoServico("1", "123", 1, 6));
    EXPECT_FALSE(dao->ExisteProdutoServico("1", "123", 1, 7));
}

TEST_F(ProdutoServico, ABasicReferencePicksTheCellOfTheAskedFactorElseTheSoldUnit) {
    struct Caso {
        const char* RefBas;
        double Fator;
        int Tam; // 0: none
    };
    // PAR has the factors 1, 6 and 12. Asking for 6 or 12 finds that box; 24 matches no cell, so
    // the one with factor 1 is returned.
    const Caso casos[] = {{"PAR", 6, 6}, {"PAR", 12, 12}, {"PAR", 24, 1}, {"NADA", 1, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Fator);
        auto g = dao->GetGradePeloRefBas(c.RefBas, Currency(c.Fator));
        if (c.Tam == 0) {
            EXPECT_EQ(g, nullptr);
            continue;
        }
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->CodTam, c.Tam);
    }
    // A single cell is taken whatever its factor; several without factor 1 or the asked one give none.
    d.Exec("UPDATE kv_pro SET refbas = 'UNICO' WHERE codmat = '  300'");
    // Product 300 has one cell with factor 1, returned although 6 was asked. Its missing sale unit
    // does not matter here, while carregaProdutoServico finds nothing for it.
    EXPECT_EQ(dao->GetGradePeloRefBas("UNICO", Currency(6))->CodMat, "  300");
    // Only the sizes 6 and 12 of PAR remain, so 24 has neither an exact match nor a factor 1 to
    // fall back on.
    d.Exec("DELETE FROM kv_ean; DELETE FROM kv_gra WHERE codmat = '  123' AND codtam = '1'");
    EXPECT_EQ(dao->GetGradePeloRefBas("PAR", Currency(24)), nullptr);
}

TEST_F(ProdutoServico, PackagingControlAndKits) {
    auto unidade = dao->CodigoProduto("0010000000001");
    auto caixa = dao->CodigoProduto("0010000000002");
    EXPECT_FALSE(dao->ProdutoTemControleEmbalgem(unidade.get()));
    EXPECT_TRUE(dao->ProdutoTemControleEmbalgem(caixa.get()));
    // A group without sold size: no cell is a package.
    d.Exec("UPDATE td_sub SET codsal = NULL");
    // The caixa object was loaded before the update and still gets the new answer, so the method
    // depends on the current codsal and not on what the object held.
    EXPECT_FALSE(dao->ProdutoTemControleEmbalgem(caixa.get()));
    EXPECT_FALSE(dao->carregaProdutoServico("001", "123", 1, 6, false)->UsaEmbalagem);

    EXPECT_FALSE(dao->IsProdutoKit(unidade.get()));
    d.Exec("INSERT INTO kv_kit (filmat, codmat, codcor, codtam, sequen, filite, codite, corite, tamite, qtdite)"
           " VALUES ('001', '  123', '1', '12', 1, '001', '  123', '1', '1', 12)");
    // The kit row belongs to size 12 and names size 1 as its component, yet asking with the size 1
    // cell gives true.
    EXPECT_TRUE(dao->IsProdutoKit(unidade.get()));
}

TEST_F(ProdutoServico, ServerValuesTheAuxiliaryCellAndTheCellBeforeAGradeMerge) {
    // The product code is padded before the server sees it.
    EXPECT_EQ(
        dao->GetValorProduto("1", "1", "123", 1, 1, TEnumTipoValorProduto::TEnumTipoValorProduto_CustoDeReposicao),
        Currency(2.5));
    // The enum value selects the figure: the replacement cost above matches cusrep, 2.5, and this
    // one matches precom, 2.
    EXPECT_EQ(dao->GetValorProduto("1", "1", "123", 1, 1, TEnumTipoValorProduto::TEnumTipoValorProduto_PrecoDeCompra),
              Currency(2));

    EXPECT_EQ(dao->GetGradeProdutoAuxiliar(), nullptr);
    // The configuration is deleted and inserted again, leaving a single kv_cfg row that names the
    // auxiliary cell.
    d.Exec("DELETE FROM kv_cfg; INSERT INTO kv_cfg (filmat_aux, codmat_aux, codcor_aux, codtam_aux)"
           " VALUES ('001', '  123', '1', '12')");
    auto aux = dao->GetGradeProdutoAuxiliar();
    ASSERT_NE(aux, nullptr);
    EXPECT_EQ(aux->CodTam, 12);
    EXPECT_EQ(aux->FatCon, Currency(12));

    // Both rows share the old reference VELHA; the one with a datope is expected back, not the one
    // where it is NULL.
    d.Exec("INSERT INTO tm_gra (codfil, sequen, refpro, filold, codold, corold, tamold, datope) VALUES"
           " ('001', '1', 'VELHA', '002', '  777', '3', '4', NULL),"
           " ('001', '2', 'VELHA', '001', '  555', '2', '6', TIMESTAMP '2026-01-05 10:00:00')");
    auto antes = dao->GetProdutoByRefeferenciaUnicaAntesUniaoGrade("VELHA");
    // Even a hit has no key, because only the old branch, product, colour and size are filled.
    // Callers tell a hit from a miss by Filmat, which is empty for "NADA".
    EXPECT_EQ(antes->Chave, "");
    EXPECT_EQ(antes->Filmat, "001");
    EXPECT_EQ(antes->Codmat, "  555");
    EXPECT_EQ(antes->Codcor, 2);
    EXPECT_EQ(antes->Codtam, 6);
    EXPECT_EQ(dao->GetProdutoByRefeferenciaUnicaAntesUniaoGrade("NADA")->Filmat, "");
}

} // namespace
