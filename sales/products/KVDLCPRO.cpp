/*
 * Builds the product search as one statement that yields products rather than their cells.
 * MontaPesquisaProduto works in two passes: it first adds the clauses whose criteria are in use,
 * then sets the values by name, and leaves the query closed for the caller to open. Criteria on
 * cells, sale codes, suppliers and stock are subqueries, so a product that matches them several
 * times is not repeated. The data module holds the data sets and gives some of them their fixed
 * statements.
 */
#include "sales/products/KVDLCPRO.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/RegistroFormularios.h"
#include "shared/db/KVUSQLAD.h"

#include <memory>

TdmAchaPro::TdmAchaPro(TDbConnection* pConexao)
    : qrDin_Produto(pConexao ? pConexao : &dmGeral().Db), CFG(pConexao ? pConexao : &dmGeral().Db),
      Marca(pConexao ? pConexao : &dmGeral().Db), Fornecedor(pConexao ? pConexao : &dmGeral().Db),
      qr_SaldoEstoque(pConexao ? pConexao : &dmGeral().Db), qr_SaldoPedix(pConexao ? pConexao : &dmGeral().Db),
      qrUsoGeral(pConexao ? pConexao : &dmGeral().Db) {
    qrDin_Produto.Name = "qrDin_Produto";
    CFG.Name = "CFG";
    Marca.Name = "Marca";
    Fornecedor.Name = "Fornecedor";
    qr_SaldoEstoque.Name = "qr_SaldoEstoque";
    qr_SaldoPedix.Name = "qr_SaldoPedix";
    qrUsoGeral.Name = "qrUsoGeral";
    // the result is never written back
    qrDin_Produto.SetCachedUpdates(true);
    CFG.SQL().SetText("select Class1, class2, class3, class4 \nfrom kv_cfg");
    Marca.SQL().SetText("SELECT NOMCLI\nFROM TV_MAR\nWHERE FILCLI = :FILMAR\nAND CODCLI = :CODMAR");
    Fornecedor.SQL().SetText("SELECT NOMCLI, ULTNOM FROM KV_CLI\nWHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
}

void RegistraModuloAchaPro() {
    GaranteModulo<TModuloDados<TdmAchaPro>>("TdmAchaPro");
}

TdmAchaPro& dmAchaPro() {
    return ModuloDados<TdmAchaPro>("TdmAchaPro");
}

void MontaPesquisaProduto(TDbDataSet& pQuery, const TCriteriosProduto& c, const TContextoProduto& x) {
    pQuery.Close();
    TSqlAdd sql(&pQuery.Query(), false);
    sql.ClearSQL();
    sql.Add("SELECT CAST('F' AS CHAR(1)) AS VIRTUAL, PRO.FILMAT, PRO.CODMAT, PRO.DESMAT, PRO.ESPMAT, CLI.NOMCLI, "
            "CLI.ULTNOM,");
    sql.Add("MAR.DESMAR AS MARCA, PRO.SIGNAT, DGRA.NOMGRA, PRO.REFBAS,");
    // One code stands for the product: a join to KV_EAN would repeat the row for each code. It is
    // the lowest one, so a search by another code still shows this one.
    sql.Add("(SELECT CAST(MIN(EAN.CODEAN) AS VARCHAR(20)) FROM KV_EAN EAN");
    sql.Add("  WHERE EAN.FILMAT = PRO.FILMAT AND EAN.CODMAT = PRO.CODMAT) AS CODEAN");
    sql.Add("FROM KV_PRO PRO INNER JOIN TD_GRA DGRA ON PRO.CODGRA = DGRA.CODTAB");
    // the producer is the partner whose code is the brand code (a number here, a padded text there)
    sql.Add("LEFT JOIN KV_CLI CLI ON PRO.FILMAR = CLI.FILCLI");
    // LTRIM with a set of characters strips leading blanks and zeros, so "000123" equals brand
    // code 123 once that is cast to text.
    sql.Add("AND LTRIM(CLI.CODCLI, ' 0') = CAST(PRO.CODMAR AS VARCHAR(6))");
    sql.Add("LEFT JOIN KV_MAR MAR ON PRO.ITEMAR = MAR.ITEMAR");
    sql.Add("AND PRO.FILMAR = MAR.FILMAR");
    sql.Add("AND PRO.CODMAR = MAR.CODMAR");
    // The product named in KV_CFG is kept out of the result. A null FILMAT_AUX is read as '000',
    // because NOT IN may give no definite answer against a null.
    sql.Add(" where (PRO.FILMAT, PRO.CODMAT) not in ");
    sql.Add("(select Coalesce(FILMAT_AUX, '000'), CODMAT_AUX from KV_CFG)");
    sql.Add("   AND PRO.DESMAT LIKE :DESMAT_INI", !c.NomeInicia.empty());
    sql.Add("   AND PRO.DESMAT LIKE :DESMAT_CON", !c.NomeContem.empty());
    sql.Add("   AND PRO.ESPMAT LIKE :ESPMAT_INI", !c.EspInicia.empty());
    sql.Add("   AND PRO.ESPMAT LIKE :ESPMAT_CON", !c.EspContem.empty());
    sql.Add("   AND PRO.FILMAR = :FILMAR AND PRO.CODMAR = :CODMAR", c.Produtor);
    sql.Add("   AND PRO.DEPART = :DEPART", !c.Depart.empty());
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        sql.Add("   AND PRO.CLASS" + n + " = :CLASS" + n, !c.Classes[i].empty());
    }
    // Products without a KV_MAR row survive the outer join but fail this test, as null matches no
    // pattern.
    sql.Add("   AND MAR.DESMAR LIKE :MARCA_INI", !c.MarcaInicia.empty());
    sql.Add("   AND MAR.DESMAR LIKE :MARCA_CON", !c.MarcaContem.empty());
    sql.Add("   AND PRO.REFBAS LIKE :REFBAS", c.ReferenciaBasica);
    // Any Situacao other than 1 or 2 adds neither clause.
    sql.Add("   AND PRO.SIGNAT >= 0", c.Situacao == 1);
    sql.Add("   AND PRO.SIGNAT  < 0", c.Situacao == 2);
    sql.Add("   AND PRO.FILCLA = :FILCLA AND PRO.SEQCLA = :SEQCLA", c.Classificacao);
    sql.Add("   AND PRO.CODLPC = :CODLPC", c.Controlado);
    // With both flags on, the two clauses contradict each other and nothing is found.
    sql.Add("   AND PRO.TIPPRO <> '1'", x.ExcluiTipo1);
    sql.Add("   AND PRO.TIPPRO =  '1'", x.SomenteTipo1);
    const bool palavras = !c.Palavras.empty(), divisao = !c.Divisao.empty(), subdivisao = !c.Subdivisao.empty();
    // Reference, division and subdivision have to meet in the same cell: a product with the
    // division in one cell and the subdivision in another is not found. Sharing one subquery is
    // what ties them together.
    if (c.ReferenciaGrade || palavras || divisao || subdivisao) {
        sql.Add("   AND (PRO.FILMAT, PRO.CODMAT)");
        sql.Add("    IN (SELECT GRA.FILMAT, GRA.CODMAT");
        sql.Add("FROM KV_GRA GRA");
        sql.Add("INNER JOIN KV_DIV DIV ON GRA.CODCOR = DIV.CODITE", divisao);
        sql.Add("INNER JOIN KV_SUB SUB ON GRA.CODTAM = SUB.CODITE", subdivisao);
        sql.Add("WHERE 1=1");
        sql.Add("AND GRA.REFPRO = :REFPRO", c.ReferenciaGrade);
        if (palavras) {
            const std::string funcao = "produtos_nomes(:MODO_GRAFIA, :PALAVRAS)";
            sql.Add("AND (GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM) IN");
            // the names function answers products: every cell of a product found is in
            sql.Add("(SELECT G.FILMAT, G.CODMAT, G.CODCOR, G.CODTAM FROM KV_GRA G WHERE (G.FILMAT, G.CODMAT) IN");
            // Oracle reads a function's rows through TABLE(...); otherwise the function stands
            // directly in FROM.
            sql.Add(" (SELECT FILMAT, CODMAT FROM " + (x.Oracle ? "TABLE(" + funcao + ")" : funcao) + "))");
        }
        sql.Add("AND DIV.NOMEXT LIKE :NOMDIV", divisao);
        sql.Add("AND SUB.NOMEXT LIKE :NOMSUB", subdivisao);
        sql.Add(")");
    }
    if (c.ReferenciaVenda) {
        sql.Add("   AND (PRO.FILMAT, PRO.CODMAT) IN (SELECT EAN.FILMAT, EAN.CODMAT");
        sql.Add("FROM KV_EAN EAN WHERE 1=1");
        sql.Add("AND EAN.CODEAN = :CODEAN)");
    }
    if (c.Fornecedor) {
        sql.Add("   AND (PRO.FILMAT, PRO.CODMAT) IN (SELECT PXF.FILMAT, PXF.CODMAT");
        sql.Add("FROM KV_PXF PXF WHERE 1=1");
        sql.Add("AND PXF.FILFOR = :FILFOR AND PXF.CODFOR = :CODFOR)");
    }
    // One KV_SAL row with a positive balance in the login branch is enough; balances are not
    // summed, so 5 and -8 still pass.
    if (c.EstoquePositivo) {
        sql.Add("   AND EXISTS (SELECT 1 AS OK");
        sql.Add("FROM KV_SAL SAL");
        sql.Add("WHERE SAL.FILMAT=PRO.FILMAT");
        sql.Add("AND SAL.CODMAT=PRO.CODMAT");
        sql.Add("AND SAL.CODFIL = :FILLOG");
        sql.Add("AND SAL.CODMUL=0");
        sql.Add("AND SAL.QTDEST>0)");
    }
    sql.Add(" ORDER BY PRO.DESMAT, PRO.ESPMAT, DGRA.NOMGRA");
    // The values are set whether or not their clause was added, so SetParam has to accept a name
    // the text lacks.
    sql.SetParam("DESMAT_INI", c.NomeInicia + "%");
    sql.SetParam("DESMAT_CON", "%" + c.NomeContem + "%");
    sql.SetParam("ESPMAT_INI", c.EspInicia + "%");
    sql.SetParam("ESPMAT_CON", "%" + c.EspContem + "%");
    sql.SetParam("FILMAR", c.FilMar);
    // CODMAR is compared as a number: " 042 " becomes 42, and a text that is no number becomes 0.
    sql.SetParam("CODMAR", StrToIntDef(Trim(c.CodMar), 0));
    sql.SetParam("DEPART", c.Depart);
    for (int i = 0; i < 4; ++i)
        sql.SetParam("CLASS" + std::to_string(i + 1), c.Classes[i]);
    sql.SetParam("MARCA_INI", c.MarcaInicia + "%");
    sql.SetParam("MARCA_CON", "%" + c.MarcaContem + "%");
    sql.SetParam("REFBAS", c.RefBas);
    sql.SetParam("FILCLA", c.FilCla);
    sql.SetParam("SEQCLA", c.SeqCla);
    sql.SetParam("CODLPC", StrToIntDef(Trim(c.CodLpc), 0));
    sql.SetParam("REFPRO", c.Referencia);
    sql.SetParam("MODO_GRAFIA", c.IgnoraGrafia ? 1 : 0);
    sql.SetParam("PALAVRAS", c.Palavras);
    // Unlike the names, these patterns get no % here: without a wildcard in the text, LIKE asks
    // for the whole name.
    sql.SetParam("NOMDIV", c.Divisao);
    sql.SetParam("NOMSUB", c.Subdivisao);
    sql.SetParam("CODEAN", c.RefEan);
    sql.SetParam("FILFOR", c.FilFor);
    sql.SetParam("CODFOR", c.CodFor);
    sql.SetParam("FILLOG", x.FilialLogin);
}
