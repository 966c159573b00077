/*
 * Checks the read side of a tax lookup object against a real PostgreSQL database: state, federal,
 * branch, city and CFOP data, operation natures, return reasons and document series. The fixture
 * loads demo rows, adds one product with its rate tables and opens a connection whose controller
 * hands out the object under test. The tests then alternate between changing rows and asking the
 * same object again, so an answer has to follow the current rows. What a lookup gives when nothing
 * matches differs by method: a null pointer, a record of defaults or an empty string.
 */
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Streams.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"
#include "shared/domain/KVUDevolucaoDom.h"
#include "shared/domain/KVUNatureza.h"
#include "shared/domain/KVUProdutoServico.h"
#include "shared/domain/KVUSerie.h"
#include "shared/taxrecords/KVUImpostosEstaduais.h"
#include "shared/taxrecords/KVUImpostosFederais.h"
#include "shared/taxrecords/KVUImpostosFilial.h"
#include "shared/taxrecords/KVUImpostosMunicipais.h"
#include "shared/taxrecords/KVUImpostosNaturezaProduto.h"
#include "shared/taxrecords/KVUImpostosUF.h"

#include <gtest/gtest.h>

namespace {

using namespace korvel::test;

// The tests also lean on rows that come from the demo load and not from the inserts here, such as
// branch 001, natures 51 and 52 and the series coded 1, C and D. A change to that SQL function can
// therefore break expectations in this fixture.
class LojaneImpostos : public ::testing::Test {
protected:
    void SetUp() override {
        d.Exec("SELECT carrega_demo_retaguarda()");
        // CODIRR and CODIPI are keys, not rates: both point at the CODTAB 1 rows inserted below,
        // which hold 1.5 and 5. VENPIS, by contrast, holds the rate 1.65 itself.
        d.Exec("INSERT INTO KV_PRO (FILMAT, CODMAT, DESMAT, CODIRR, CODIPI, ISEPIS, SUBFED, SITPIS, VENPIS, CODENQ) "
               "VALUES ('001', '    1', 'Tinta', 1, 1, 'T', 'T', '01', 1.65, 999)");
        d.Exec("INSERT INTO TD_ICM (CODTAB, RESICM) VALUES (1, 18)");
        d.Exec("INSERT INTO TD_IPI (CODTAB, RESIPI) VALUES (1, 5)");
        d.Exec("INSERT INTO TD_IRR (CODTAB, RESIRR) VALUES (1, 1.5)");
        d.Exec("INSERT INTO TD_IRE (CODTAB, ICMSRE, REDCON, APLCON) VALUES (1, 33.33, 10, NULL)");
        // A fallback IRRF rate that differs from the 1.5 of TD_IRR, so a result shows which of the
        // two was used.
        d.Exec("UPDATE KV_CFG SET PERIR = 3");
        d.Exec("UPDATE TD_FIL SET PERSOC = 9 WHERE CODFIL = '001'");
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        util = GetLojaneUtilDAO(con->Controlador());
        produto.Filmat = "001";
        produto.Codmat = "    1";
    }

    // Members are destroyed in reverse order, so the connection goes before the database object it
    // was opened from. Keep d declared ahead of con.
    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    // Raw pointer obtained from the controller of con; it is used only while con is open.
    TLojaneUtilDAO* util = nullptr;
    TProdutoServico produto;
};

// Without a KV_IUF row for the product and state, both lookups give null and not a record of
// zeros, so callers have to test the pointer.
TEST_F(LojaneImpostos, StateTaxAndCfopTableNeedTheProductsStateRow) {
    EXPECT_EQ(util->DadosImpostosEstaduais(&produto, "SP", 0), nullptr);
    EXPECT_EQ(util->DadosImpostosNaturezaProduto(&produto, "SP", 0), nullptr);

    // 28 distinct CFOPs, column by column in the order of the table.
    std::string colunas, valores;
    int cfop = 1000;
    // Builds 7 x 2 x 2 = 28 column names and numbers them from 1001, since cfop is incremented
    // before use. DEV, REV and _FOR stand at positions 2, 1 and 1, so DEVREV_FOR has index 2*4 +
    // 1*2 + 1 = 11 and receives 1012.
    for (const char* op : {"COM", "VEN", "DEV", "DVC", "ENT", "SAI", "INT"})
        for (const char* k : {"CON", "REV"})
            for (const char* sufixo : {"", "_FOR"}) {
                colunas += std::string(", ") + op + k + sufixo;
                valores += ", " + std::to_string(++cfop);
            }
    d.Exec("INSERT INTO TD_CFP (CODTAB" + colunas + ") VALUES (7" + valores + ")");
    // RESICM, REDALI and REDICM hold the key 1 and not percentages, while PERDIF holds its 12.5
    // directly. CODCFP 7 ties the product to the CFOP row just inserted.
    d.Exec("INSERT INTO KV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM, SUBTRI, REDALI, REDICM, INSAGR, CODCFP, "
           "CODBEN_41, PERDIF) VALUES ('001', '    1', 'SP', 0, 1, '0', 1, 1, 'T', 7, 'SP000041', 12.5)");

    auto e = util->DadosImpostosEstaduais(&produto, "SP", 0);
    ASSERT_NE(e, nullptr);
    // 18 is read from TD_ICM through key 1; the 33.33 and 10 below are the ICMSRE and REDCON
    // values of the TD_IRE row with the same key.
    EXPECT_DOUBLE_EQ(e->AliqICMS, 18);
    EXPECT_DOUBLE_EQ(e->PercRedAliqICMS, 33.33);
    EXPECT_DOUBLE_EQ(e->PercRedAliqICMSConsumidorFinal, 10);
    EXPECT_EQ(e->SitTrib, TEnum::TipoTributacaoFromStr("0"));
    EXPECT_TRUE(e->ReduzBaseICMSProprio);
    EXPECT_TRUE(e->InsumoAgropecuarioDeduzido);
    EXPECT_FALSE(e->IsentaICMSFormacaoPreco);
    EXPECT_EQ(e->CodigoBeneficioFiscal_41, "SP000041");
    EXPECT_DOUBLE_EQ(e->PercICMSDiferimento, 12.5);
    // The row was stored with REGESP 0, so asking with 1 finds nothing even though product and
    // state match.
    EXPECT_EQ(util->DadosImpostosEstaduais(&produto, "SP", 1), nullptr);

    auto n = util->DadosImpostosNaturezaProduto(&produto, "SP", 0);
    ASSERT_NE(n, nullptr);
    // Pointers to members, listed in the same order as the generated columns. Index 11 is
    // CfopDevVendaRevFora, which must therefore read 1012. Inserting or moving an entry shifts the
    // expected number of those after it.
    const std::string TImpostosNaturezaProduto::*campos[] = {
        &TImpostosNaturezaProduto::CfopCompraCFDentro,         &TImpostosNaturezaProduto::CfopCompraCFFora,
        &TImpostosNaturezaProduto::CfopCompraRevDentro,        &TImpostosNaturezaProduto::CfopCompraRevFora,
        &TImpostosNaturezaProduto::CfopVendaCFDentro,          &TImpostosNaturezaProduto::CfopVendaCFFora,
        &TImpostosNaturezaProduto::CfopVendaRevDentro,         &TImpostosNaturezaProduto::CfopVendaRevFora,
        &TImpostosNaturezaProduto::CfopDevVendaCFDentro,       &TImpostosNaturezaProduto::CfopDevVendaCFFora,
        &TImpostosNaturezaProduto::CfopDevVendaRevDentro,      &TImpostosNaturezaProduto::CfopDevVendaRevFora,
        &TImpostosNaturezaProduto::CfopDevCompraCFDentro,      &TImpostosNaturezaProduto::CfopDevCompraCFFora,
        &TImpostosNaturezaProduto::CfopDevCompraRevDentro,     &TImpostosNaturezaProduto::CfopDevCompraRevFora,
        &TImpostosNaturezaProduto::CfopEntradaTransfCFDentro,  &TImpostosNaturezaProduto::CfopEntrTransfCFFora,
        &TImpostosNaturezaProduto::CfopEntradaTransfRevDentro, &TImpostosNaturezaProduto::CfopEntrTransfRevFora,
        &TImpostosNaturezaProduto::CfopSaidaTransfCFDentro,    &TImpostosNaturezaProduto::CfopSaidaTranfCFFora,
        &TImpostosNaturezaProduto::CfopSaidaTransfRevDentro,   &TImpostosNaturezaProduto::CfopSaidaTranfRevFora,
        &TImpostosNaturezaProduto::CfopConsumoCFDentro,        &TImpostosNaturezaProduto::CfopConsumoCFFora,
        &TImpostosNaturezaProduto::CfopConsumoRevDentro,       &TImpostosNaturezaProduto::CfopConsumoRevFora,
    };
    // The index is printed on failure, which tells which column was read into the wrong field.
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ((*n).*campos[i], std::to_string(1001 + i)) << i;
}

TEST_F(LojaneImpostos, FederalDataAndTheBranchRegime) {
    auto f = util->DadosImpostosFederais(&produto, "001");
    EXPECT_DOUBLE_EQ(f->AliqIPI, 5);
    EXPECT_DOUBLE_EQ(f->AliqIRRF, 1.5);
    EXPECT_DOUBLE_EQ(f->AliqSOC, 9);
    EXPECT_TRUE(f->IsentoPisCofins);
    EXPECT_TRUE(f->Substituido);
    EXPECT_TRUE(f->SubstitutoFederal);
    EXPECT_FALSE(f->RetemPisCofCSSL);
    EXPECT_DOUBLE_EQ(f->AliqPisVenda, 1.65);
    EXPECT_EQ(f->CodEnquadramentoIPI, 999);
    // Without the list's rate the configuration's IRRF applies.
    d.Exec("UPDATE TD_IRR SET RESIRR = NULL");
    // With RESIRR null the lookup falls back to PERIR of KV_CFG, set to 3 in the fixture.
    EXPECT_DOUBLE_EQ(util->DadosImpostosFederais(&produto, "001")->AliqIRRF, 3);

    // REGTRI 'S' forces both rates to zero, although PERSOC is still 9 and PERIR still 3 at this
    // point.
    d.Exec("UPDATE TD_FIL SET REGTRI = 'S' WHERE CODFIL = '001'");
    f = util->DadosImpostosFederais(&produto, "001");
    EXPECT_DOUBLE_EQ(f->AliqIRRF, 0);
    EXPECT_DOUBLE_EQ(f->AliqSOC, 0);

    // No KV_PRO row has this code. The federal lookup still returns a record, with zero rates and
    // empty codes, unlike the state lookup, which returns null.
    TProdutoServico outro;
    outro.Filmat = "001";
    outro.Codmat = "    9";
    f = util->DadosImpostosFederais(&outro, "001");
    ASSERT_NE(f, nullptr);
    EXPECT_DOUBLE_EQ(f->AliqIPI, 0);
    EXPECT_EQ(f->SitIPI, "");
}

TEST_F(LojaneImpostos, BranchStateAndCityTaxes) {
    auto filial = util->DadosImpostosFilial("001");
    ASSERT_NE(filial, nullptr);
    EXPECT_EQ(filial->Documento, "11222333000181");
    EXPECT_EQ(filial->RegimeTributario, EnumRegimeTributario::rtReal);
    EXPECT_EQ(util->DadosImpostosFilial("009"), nullptr);
    struct Caso {
        const char* Regtri;
        const char* Trisim;
        const char* Tipluc;
        EnumRegimeTributario Regime;
    };
    // The values carry their own SQL quotes so that NULL can be spliced in as a real null. TRISIM
    // counts only under REGTRI 'S': 'O' gives the excess regime and null the plain one, whatever
    // TIPLUC says. Under 'N' the 'O' is ignored and TIPLUC 'P' decides.
    for (const Caso& c : {Caso{"'S'", "'O'", "'R'", EnumRegimeTributario::rtSimplesComExcesso},
                          Caso{"'S'", "NULL", "'R'", EnumRegimeTributario::rtSimples},
                          Caso{"'N'", "'O'", "'P'", EnumRegimeTributario::rtPresumido}}) {
        d.Exec(std::string("UPDATE TD_FIL SET REGTRI = ") + c.Regtri + ", TRISIM = " + c.Trisim +
               ", TIPLUC = " + c.Tipluc + " WHERE CODFIL = '001'");
        EXPECT_EQ(util->DadosImpostosFilial("001")->RegimeTributario, c.Regime) << c.Regtri << c.Trisim;
    }

    // An unknown state yields an object with an empty abbreviation and zero rates, so a missing
    // row is recognised by SiglaUF and not by a null pointer.
    auto uf = util->DadosImpostosUF("XX");
    EXPECT_EQ(uf->SiglaUF(), "");
    EXPECT_DOUBLE_EQ(uf->AliqICMS, 0);
    // PERICM and ICMINT differ on purpose: 19 in AliqICMSInterno can come only from ICMINT. The
    // two flags use different encodings, 1 for NORINT and the letter F for BASMAR.
    d.Exec("INSERT INTO TD_EST (ESTADO, PERICM, ICMINT, NORINT, BASMAR) VALUES ('PR', 12, 19, 1, 'F')");
    uf = util->DadosImpostosUF("PR");
    EXPECT_EQ(uf->SiglaUF(), "PR");
    EXPECT_DOUBLE_EQ(uf->AliqICMSInterno, 19);
    EXPECT_TRUE(uf->NormalInterno);
    EXPECT_FALSE(uf->MajorarBaseICMSDestDifal);

    EXPECT_EQ(util->DadosImpostosMunicipais(&produto, 3550308), nullptr);
    d.Exec("INSERT INTO TD_ISS (CODTAB, RESISS) VALUES (4, 2.5)");
    // RESISS here is the key 4 into TD_ISS, where the rate 2.5 is stored. CODCID is text, while
    // the lookup takes the city code as an integer.
    d.Exec("INSERT INTO KV_IMU (FILMAT, CODMAT, CODCID, RESISS) VALUES ('001', '    1', '3550308', 4)");
    auto m = util->DadosImpostosMunicipais(&produto, 3550308);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->CodigoIBGE, 3550308);
    EXPECT_DOUBLE_EQ(m->AliqISSQN, 2.5);
}

// An integer argument is looked up as the nature's own code, a string as a CFOP.
TEST_F(LojaneImpostos, NaturesAndReturnReasons) {
    auto venda = util->DadosNatureza(51);
    ASSERT_NE(venda, nullptr);
    EXPECT_EQ(venda->Chave, "51");
    EXPECT_EQ(venda->TipNat, TEnumTipoNatureza::TEnumTipoNatureza_Venda);
    EXPECT_TRUE(venda->Tribut);
    EXPECT_EQ(venda->NatDen, "5102");
    EXPECT_EQ(venda->NatFor, "6102");
    EXPECT_EQ(util->DadosNatureza(99), nullptr);

    // A CFOP in two natures gives the first row's; an empty kind reads as an empty code does.
    d.Exec("INSERT INTO TD_NAT (CODTAB, NATURE, NATDEN) VALUES (60, 'Primeira', 5405), (61, 'Segunda', 5405)");
    auto porCfop = util->DadosNatureza(std::string("5405"));
    ASSERT_NE(porCfop, nullptr);
    EXPECT_EQ(porCfop->Chave, "60");
    EXPECT_EQ(porCfop->TipNat, TEnum::TipoNaturezaFromStr(""));
    // 6102 is the NatFor of nature 51, so the CFOP search covers that column as well as NatDen.
    EXPECT_EQ(util->DadosNatureza(std::string("6102"))->Chave, "51");
    EXPECT_EQ(util->DadosNatureza(std::string("9999")), nullptr);

    auto entrada = util->DadosNaturezaEntrada(1152);
    ASSERT_NE(entrada, nullptr);
    EXPECT_EQ(entrada->TipNat, TEnumTipoNatureza::TEnumTipoNatureza_Compra);
    EXPECT_TRUE(entrada->Tribut && entrada->LanVen && entrada->Financ && entrada->MovEst);
    // An entry nature is found by the CFOP itself, and the same code fills both NatDen and NatFor.
    EXPECT_EQ(entrada->NatDen, "1152");
    EXPECT_EQ(entrada->NatFor, "1152");
    EXPECT_EQ(entrada->Nature, "Entrada por transferência");
    EXPECT_EQ(util->DadosNaturezaEntrada(1), nullptr);

    d.Exec("INSERT INTO TD_MUL (CODTAB, DESMUL) VALUES (2, 'Avariados')");
    // MULDEV 2 refers to the TD_MUL row above, which comes back as the nested DevolucaoEstoque
    // object.
    d.Exec("INSERT INTO TD_DEV (CODTAB, DESDEV, MULDEV, DEVICM) VALUES (5, 'Defeito', 2, 1)");
    auto dev = util->DadosMotivoDevolucao(5);
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(dev->Descricao, "Defeito");
    EXPECT_EQ(dev->CreditaICMS, 1);
    EXPECT_EQ(dev->DevolucaoEstoque->Codigo, 2);
    EXPECT_EQ(dev->DevolucaoEstoque->Descricao, "Avariados");
    EXPECT_EQ(util->DadosMotivoDevolucao(6), nullptr);
}

TEST_F(LojaneImpostos, SeriesByCodeAndByModel) {
    auto serie = util->GetSerie("1");
    ASSERT_NE(serie, nullptr);
    // The code is stored padded to two characters. Chave is the trimmed form and Serie the stored
    // one, and a search with a missing or a leading blank still matches.
    EXPECT_EQ(serie->Chave, "1");
    EXPECT_EQ(serie->Serie, "1 ");
    EXPECT_EQ(serie->SerieFiscal, "001");
    EXPECT_EQ(serie->Modelo, TEnumModeloDocumento::mdNFe);
    EXPECT_EQ(serie->QuantidadeItensDeProdutosPorNota, 990);
    EXPECT_TRUE(util->ExisteSerie(" 1"));
    EXPECT_EQ(util->GetModeloNota("C"), "65");
    EXPECT_EQ(util->GetSerExt("D"), "002");

    // A series that is not found is logged as well as answered with null or an empty string. The
    // log holds Windows-1252 bytes, so it is converted before the accented text is compared.
    const std::string log = DiretorioLog("") + NomeArquivoLog();
    EXPECT_EQ(util->GetSerie("ZZ"), nullptr);
    EXPECT_NE(Win1252ToUtf8(ReadFileBytes(log)).find("TLojaneUtilDAO.GetSerie - Série não encontrada ZZ"),
              std::string::npos);
    EXPECT_EQ(util->GetSerExt("ZZ"), "");
    EXPECT_NE(Win1252ToUtf8(ReadFileBytes(log))
                  .find("TLojaneUtilDAO.GetSerExt - Série Externa não encontrada para a Série ZZ"),
              std::string::npos);

    // Series D has the external number 002, yet it is found by "2", so leading zeros do not count
    // in the match.
    EXPECT_EQ(util->GetSeriePeloModeloSerieFiscal(TEnumModeloDocumento::mdNFe, "2")->Serie, "D ");
    // Without a fiscal series: the smallest active code of the model; an inactive one is found only by code.
    EXPECT_EQ(util->GetSeriePeloModelo(TEnumModeloDocumento::mdNFe)->Serie, "1 ");
    d.Exec("UPDATE TD_SER SET SERATI = 'F' WHERE CODSER = '1 '");
    EXPECT_EQ(util->GetSeriePeloModelo(TEnumModeloDocumento::mdNFe)->Serie, "D ");
    EXPECT_EQ(util->GetSeriePeloModeloSerieFiscal(TEnumModeloDocumento::mdNFe, "1"), nullptr);
    EXPECT_NE(util->GetSerie("1"), nullptr);
    EXPECT_EQ(util->GetSeriePeloModelo(TEnumModeloDocumento::mdCFeSAT), nullptr);

    // Series 1 is still inactive here. The branch's default series is returned all the same, so
    // these lookups do not filter on SERATI.
    EXPECT_EQ(util->GetSeriePadrao("001"), "1 ");
    EXPECT_EQ(util->GetSerieFilial("001")->Chave, "1");
    EXPECT_EQ(util->GetSerieFilial("009"), nullptr);
    EXPECT_EQ(util->GetSerieDevolucao("001"), "D ");
    EXPECT_EQ(util->GetSerieTransferencia()->Chave, "1");
}

TEST_F(LojaneImpostos, DefaultNatures) {
    EXPECT_EQ(util->GetNaturezaPadraoVenda()->Chave, "51");
    EXPECT_EQ(util->GetNaturezaPadraoSaidaTransferencia()->Chave, "52");
    EXPECT_EQ(util->GetNaturezaPadraoCreditoICMS(), nullptr);
    EXPECT_EQ(util->GetNaturezaPadraoImportacao(), nullptr);
    // The configuration is read again on the next call: the same object that just gave null now
    // finds nature 51.
    d.Exec("UPDATE KV_CFG SET NATIMP = '51'");
    EXPECT_EQ(util->GetNaturezaPadraoImportacao()->Chave, "51");

    auto entrada = util->GetNaturezaPadraoEntradaTransferencia();
    ASSERT_NE(entrada, nullptr);
    EXPECT_EQ(entrada->TipNat, TEnumTipoNatureza::TEnumTipoNatureza_EntradaViaTransferencia);
    // Points the setting at a code that yields no nature; the result is null and not an exception.
    d.Exec("UPDATE KV_CFG SET TRANSFER_CODCFO = 2");
    EXPECT_EQ(util->GetNaturezaPadraoEntradaTransferencia(), nullptr);
}

} // namespace
