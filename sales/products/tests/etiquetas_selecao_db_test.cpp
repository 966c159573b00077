// The label rows' statements on the demo rows of the labels: every mode opens, values only as parameters, the
// label quantity per mode and quantity choice, the two purchases of one reference, the validity lines.
#include "platform/rtl/TDateTime.h"
#include "sales/products/KVDETQPR.h"
#include "sales/products/tests/ProdutosTesteBanco.h"
#include "shared/db/KVUSQLAD.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using korvel::test::ProdutosBanco;

// The purchases' rows as one DISTINCT over the grouped source and every join, each look-up joined to the grouped
// rows: the rows the purchases' selection must give. The marks take the lines of the switches.
constexpr const char* kCompraSobreTodasAsJuncoes = R"(SELECT DISTINCT IPR.REFPRO,
  PRES.QTDETI,
  MAR.DESMAR, CL1.CLASS1, CL2.CLASS2, CL3.CLASS3, CL4.CLASS4, DEP.DESDEP, PRES.PRECOV,
  PRES.CODTAM AS TAM, MOE.DESMOE,
  CASE IPR.FATCON WHEN 0 THEN 1 ELSE IPR.FATCON END AS FATCON,
  CAST(RPAD(FormataLocalizacao(SAL.LOCAL1, SAL.LOCAL2, SAL.LOCAL3, IPR.LOCALI),40,' ') AS VARCHAR(40)) AS LOCALI,
  PRES.NUMITE,
  (SELECT MIN(CPM2.PRECPM) FROM KV_CPM CPM2 WHERE CPM2.FILPRE = PRES.FILPRE AND CPM2.SEQPRE = PRES.SEQUEN AND agora() BETWEEN CPM2.DATINI AND CPM2.DATFIM{PROMOCAO}) AS PRECOP,
  0 AS VLRUNT,
  COM.CODFIL, COM.SEQUEN AS SEQCOM, ' ' AS SEQVEN, ' ' AS NUMECF, COM.NUMNOT, COM.CODSER,
  PRES.PRECOV2,
  CAST((SELECT MIN(EAN.CODEAN) FROM KV_EAN EAN WHERE EAN.FILMAT = IPR.FILMAT AND EAN.CODMAT = IPR.CODMAT AND EAN.CODCOR = IPR.CODCOR AND EAN.CODTAM = IPR.CODTAM) AS VARCHAR(20)) AS CODEAN,
  IPR.*, CLI.*, ENE.*, SPC.*, PCLI.*, PPRO.*, PEND.*, USU.*
FROM (SELECT PRE.FILPRE, PRE.SEQUEN, PRE.CODPRE, ICO.FILMAT, ICO.CODMAT, ICO.CODCOR, ICO.CODTAM, PRE.CODMOE, MAX(PRE.PRECOV) AS PRECOV,
  CASE WHEN :QTD = 0 THEN CASE WHEN ISNULL(CAST(:MARCADOR AS VARCHAR(1))) = 'T' THEN GETMIN(SUM(COALESCE(ICO.QTDCOM,0)), SUM(COALESCE(SAL.QTDEST,0)+COALESCE(SAL.RESERV,0))) ELSE SUM(COALESCE(SAL.QTDEST,0)+COALESCE(SAL.RESERV,0)) END ELSE CAST(:QTD AS NUMERIC) END AS QTDETI,
  MAX(ICO.NUMITE) AS NUMITE, MAX(COM.CODFIL) AS FILCOM, MAX(COM.SEQUEN) AS SEQCOM,
  PRE2.FILPRE AS FILPRE2,PRE2.CODPRE AS CODPRE2,MAX(PRE2.PRECOV) AS PRECOV2
  FROM KV_ICO ICO
  LEFT JOIN KV_SAL SAL ON SAL.FILMAT = ICO.FILMAT AND SAL.CODMAT = ICO.CODMAT AND SAL.CODCOR = ICO.CODCOR AND SAL.CODTAM = ICO.CODTAM AND ICO.CODFIL = SAL.CODFIL AND ICO.CODMUL = SAL.CODMUL
  INNER JOIN KV_PRE PRE ON PRE.FILMAT = ICO.FILMAT AND PRE.CODMAT = ICO.CODMAT AND PRE.CODCOR = ICO.CODCOR AND PRE.CODTAM = ICO.CODTAM
  INNER JOIN KV_PRE PRE2 ON PRE2.FILMAT = ICO.FILMAT AND PRE2.CODMAT = ICO.CODMAT AND PRE2.CODCOR = ICO.CODCOR AND PRE2.CODTAM = ICO.CODTAM
  INNER JOIN TV_CMP COM ON ICO.CODFIL = COM.CODFIL AND ICO.SEQUEN = COM.SEQUEN
  WHERE ICO.SITMOV != 'C' AND ICO.LANEST = 'S'
{ORIGEM}
  AND ICO.COM_DATOPE BETWEEN :DATINI AND :DATFIM
  AND PRE.FILPRE = :T1FIL AND PRE.CODPRE = :T1COD AND PRE2.FILPRE = :T2FIL AND PRE2.CODPRE = :T2COD
  AND COM.FLGEST != 'C' AND COALESCE(COM.FINNFE,'0') <> '2'
  GROUP BY PRE.FILPRE,PRE.SEQUEN,PRE.CODPRE,COM.CODFIL,COM.SEQUEN,ICO.FILMAT,ICO.CODMAT,ICO.CODCOR,ICO.CODTAM,PRE.CODMOE,
  PRE2.FILPRE,PRE2.CODPRE) PRES
INNER JOIN TV_IPR_FAST IPR ON IPR.FILMAT = PRES.FILMAT AND IPR.CODMAT = PRES.CODMAT AND IPR.CODCOR = PRES.CODCOR AND IPR.CODTAM = PRES.CODTAM
LEFT JOIN TV_CMP COM ON COM.CODFIL = PRES.FILCOM AND COM.SEQUEN = PRES.SEQCOM
LEFT JOIN KV_CLI CLI ON CLI.FILCLI = COM.FILFOR AND CLI.CODCLI = COM.CODFOR
LEFT JOIN KV_END ENE ON ENE.FILCLI = CLI.FILCLI AND ENE.CODCLI = CLI.CODCLI AND ENE.NUMEND = COM.NUMEND
LEFT JOIN KV_SPC SPC ON SPC.FILCLI = CLI.FILCLI AND SPC.CODCLI = CLI.CODCLI
LEFT JOIN TP_CLI PCLI ON PCLI.FILCLI = CLI.FILCLI AND PCLI.CODCLI = CLI.CODCLI
LEFT JOIN TP_END PEND ON PEND.FILCLI = CLI.FILCLI AND PEND.CODCLI = CLI.CODCLI AND PEND.CODFIL = ENE.FILEND AND PEND.NUMEND = ENE.NUMEND
LEFT JOIN KV_USU USU ON USU.FILUSU = COM.FILUSU AND USU.CODUSU = COM.CODUSU
LEFT JOIN KV_CLI CL0 ON IPR.FILMAR = CL0.FILCLI AND LTRIM(CL0.CODCLI, ' 0') = CAST(IPR.CODMAR AS VARCHAR(6))
LEFT JOIN TD_CL1 CL1 ON IPR.CLASS1 = CAST(CL1.CODTAB AS VARCHAR(30))
LEFT JOIN TD_CL2 CL2 ON IPR.CLASS2 = CAST(CL2.CODTAB AS VARCHAR(30))
LEFT JOIN TD_CL3 CL3 ON IPR.CLASS3 = CAST(CL3.CODTAB AS VARCHAR(30))
LEFT JOIN TD_CL4 CL4 ON IPR.CLASS4 = CAST(CL4.CODTAB AS VARCHAR(30))
LEFT JOIN TD_DEP DEP ON IPR.DEPART = CAST(DEP.CODTAB AS VARCHAR(30))
LEFT JOIN TD_MOE MOE ON MOE.CODTAB = PRES.CODMOE
LEFT JOIN KV_MAR MAR ON IPR.FILMAR = MAR.FILMAR AND IPR.CODMAR = MAR.CODMAR AND IPR.ITEMAR = MAR.ITEMAR AND IPR.TIPMAR = MAR.TIPMAR
LEFT JOIN KV_SAL SAL ON SAL.CODFIL = :FILLOG AND SAL.FILMAT = IPR.FILMAT AND SAL.CODMAT = IPR.CODMAT AND SAL.CODCOR = IPR.CODCOR AND SAL.CODTAM = IPR.CODTAM AND SAL.CODMUL = 0
LEFT JOIN KV_CPM CPM ON CPM.FILPRE = PRES.FILPRE AND CPM.SEQPRE = PRES.SEQUEN
LEFT JOIN TP_PRO PPRO ON PPRO.FILMAT = IPR.FILMAT AND PPRO.CODMAT = IPR.CODMAT
{JUNCAO}
WHERE IPR.SIGNAT >=0
{CONDICOES}
)";

// Fills one mark of a statement. The text comes in by value, so the shared constant stays whole
// and each case starts from a fresh copy. Only the first occurrence is replaced, and the mark must
// be there: find would otherwise give npos and replace would throw std::out_of_range.
std::string Marca(std::string pTexto, const std::string& pMarca, const std::string& pLinhas) {
    pTexto.replace(pTexto.find(pMarca), pMarca.size(), pLinhas);
    return pTexto;
}

// The column names, then every row as the text of its columns, the rows sorted.
std::vector<std::string> Conteudo(TDbQuery& q) {
    // The names are gathered in column order, so two results compare equal only when their columns
    // also have the same names in the same order.
    std::string nomes;
    for (int i = 0; i < q.FieldCount(); ++i)
        nomes += q.Fields(i).FieldName() + "|";
    std::vector<std::string> linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        std::string linha;
        // A null is written as <null>, so that a column null in one statement and blank in the
        // other shows up as a difference. The bar after each value keeps neighbouring columns
        // apart: "1" and "23" do not read like "12" and "3".
        for (int i = 0; i < q.FieldCount(); ++i)
            linha += (q.Fields(i).IsNull() ? std::string("<null>") : q.Fields(i).AsString()) + "|";
        linhas.push_back(linha);
    }
    // Neither of the compared statements fixes a row order, so the rows are sorted here.
    // Duplicates are kept, which lets a comparison notice a row that comes back twice.
    std::sort(linhas.begin(), linhas.end());
    // The names go in after the sort, so they stay first. The result therefore has one entry more
    // than the query has rows, and a size of 1 means no rows.
    linhas.insert(linhas.begin(), nomes);
    return linhas;
}

class EtiquetasSelecao : public ProdutosBanco {
protected:
    // The base fixture is set up first because the demo rows are loaded through Exec, on the
    // database it prepares.
    void SetUp() override {
        ProdutosBanco::SetUp();
        Exec("SELECT carrega_demo_etiquetas()");
    }

    // The inputs a user leaves at the screen's defaults: today, both price tables 001/1, "Informada" 0.
    static TFiltrosEtiquetas Padrao(int pModo) {
        TFiltrosEtiquetas f;
        f.Modo = pModo;
        f.FilialLogin = "001";
        f.FilialTabela1 = f.FilialTabela2 = "001";
        f.CodigoTabela1 = f.CodigoTabela2 = 1;
        // The whole part of a TDateTime is the day and the fraction its time, so floor gives today
        // at midnight.
        const double hoje = std::floor(Now().Val);
        f.Inicio = TDateTime(hoje);
        // The end is one millisecond before the next midnight: 86399.999 of the day's 86400
        // seconds. The period is compared with BETWEEN, which includes both ends, so midnight of
        // tomorrow must stay outside.
        f.Fim = TDateTime(hoje + 86399.999 / 86400.0);
        return f;
    }

    // The rows of a selection: reference (and document, in mode 0) to QTDETI.
    std::multimap<std::string, double> Abre(const TFiltrosEtiquetas& f, std::string* pTexto = nullptr) {
        // Builds the statement for the filters directly in the data set's own query, opens it and
        // collects the rows. The map's key is the reference alone, and it is a multimap because
        // one reference can come from several documents: two purchases of REG-BR-M give two
        // entries.
        TDbDataSet d(&dmGeral().Db);
        TSqlAdd sql(&d.Query(), false);
        MontaSelecaoEtiquetas(sql, f);
        // The text is copied before the opening, so a caller can still examine it when the
        // statement fails to open.
        if (pTexto)
            *pTexto = d.SQL().Text();
        d.Open();
        std::multimap<std::string, double> linhas;
        for (d.First(); !d.Eof(); d.Next())
            linhas.emplace(d.FieldByName("REFPRO").AsString(), d.FieldByName("QTDETI").AsFloat());
        return linhas;
    }
};

TEST_F(EtiquetasSelecao, EveryModeOpensAndTypedValuesStayOutOfTheText) {
    // A quote would end an SQL literal, two dashes would start a comment and the percent sign is a
    // LIKE wildcard, so this value alters any statement it is pasted into.
    const std::string hostil = "X'%--";
    // The loop counts on the mode constants being consecutive, from meCompra as 0 to meNenhuma as
    // 6.
    for (int modo = meCompra; modo <= meNenhuma; ++modo) {
        SCOPED_TRACE(modo);
        TFiltrosEtiquetas f = Padrao(modo);
        f.Filial = "001";
        f.NomeInicia = f.NomeContem = f.EspecificacaoInicia = f.EspecificacaoContem = hostil;
        f.MarcaInicia = f.MarcaContem = f.ReferenciaBasica = hostil;
        f.FilialProdutor = "001";
        f.CodigoProdutor = hostil;
        f.Departamento = f.Classe[0] = f.Classe[3] = hostil;
        f.FilialProduto = "001";
        f.CodigoProduto = hostil;
        f.CompraNumero = f.CompraSerie = f.CompraFornecedor = hostil;
        f.NfNumero = f.NfSerie = hostil;
        f.DavNumero = hostil;
        f.FilialPromocao = "001";
        f.Formato = "1";
        f.TipoReferencia = 1;
        // This entry differs from the other filters: it is a finished SQL condition, not a typed
        // value, and is expected in the text as it stands.
        f.Validade = {"CPM3.DATINI >= TO_DATE('01/01/2026','DD/MM/YYYY')"};
        std::string texto;
        EXPECT_NO_THROW(Abre(f, &texto));
        // The two searches cover both halves of the value. Doubling the quote would not hide a
        // pasted value either, as X''%-- still contains X'.
        EXPECT_EQ(texto.find("X'"), std::string::npos) << texto;
        EXPECT_EQ(texto.find("%--"), std::string::npos);
        // the typical inputs of each mode find rows (mode 6 none without a product)
        TFiltrosEtiquetas t = Padrao(modo);
        // The second pass starts from fresh defaults, since the filters of the first would leave
        // hardly a row to find. It shows that a mode which opens also selects something.
        if (modo == meCadastro)
            t.ReferenciaBasica = "REG";
        // The number is given with its leading zeros, as kv_orc holds it in numped.
        if (modo == meDav)
            t.DavNumero = "00001234";
        const auto linhas = Abre(t);
        EXPECT_EQ(linhas.empty(), modo == meNenhuma) << modo;
    }
}

TEST_F(EtiquetasSelecao, LabelQuantityPerModeAndQuantityChoice) {
    // One line of the table is a mode, the quantity choice and the quantities expected for one
    // reference, in ascending order because the test sorts what it finds. For REG-BR-M with
    // purchases of 6 and 2 and a stock of 3, "Informada" 0 gives min(6, 3) = 3 and min(2, 3) = 2,
    // so {2, 3}. "Menor valor" 5 leaves the stock out: min(5, 6) = 5 and min(5, 2) = 2, so {2, 5}.
    // For REG-PR-M the stock choice gives 10 + 1 = 11.
    struct Caso {
        const char* Prova;
        int Modo, Q;
        bool Comprada, Informada;
        const char* Marcador;
        const char* Referencia;
        std::vector<double> Esperado;
    };
    // REG-BR-M: bought 6 and 2 in two purchases, stock 3; REG-PR-M: bought 4, stock 10 + 1 reserved, sold 2
    const Caso casos[] = {
        {"mode 0, Informada 0: the smaller of purchased and stock", meCompra, 0, false, true, "", "REG-BR-M", {2, 3}},
        {"mode 0, Informada 5: 5", meCompra, 5, false, true, "", "REG-BR-M", {5, 5}},
        {"mode 0, Menor valor 5: at most 5 and the purchased", meCompra, 5, false, false, "", "REG-BR-M", {2, 5}},
        {"mode 0, Comprada: the purchased quantity", meCompra, 0, true, true, "", "REG-BR-M", {2, 6}},
        {"mode 0, Até saldo: stock plus reserved", meCompra, 0, false, false, "0", "REG-PR-M", {11}},
        {"mode 3, Até saldo: stock plus reserved", meVenda, 0, false, false, "0", "REG-PR-M", {11}},
        {"mode 3, Informada 0: the smaller of sold and stock", meVenda, 0, false, true, "", "REG-PR-M", {2}},
        {"mode 1, 0: stock whatever the marker", meReajusteProgramado, 0, false, true, "", "REG-BR-M", {3}},
        {"mode 2, 0 with the marker: stock", meReajusteEfetivado, 0, false, false, "0", "REG-PR-M", {11}},
        {"mode 4: the DAV items' quantity", meDav, 7, false, true, "", "REG-BR-M", {2}},
        {"mode 5, 0: 1", meCadastro, 0, false, true, "", "REG-BR-M", {1}},
        {"mode 5, 4: 4", meCadastro, 4, false, true, "", "REG-BR-M", {4}},
        {"mode 6: 1", meNenhuma, 5, false, true, "", "REG-BR-M", {1}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Prova);
        TFiltrosEtiquetas f = Padrao(c.Modo);
        f.Quantidade = c.Q;
        f.Comprada = c.Comprada;
        f.Informada = c.Informada;
        f.MarcadorEstoque = c.Marcador;
        // Modes 5 and 6 have no document or period to start from, so the product is named for
        // them. The comparison relies on meCadastro and meNenhuma being the last two modes.
        if (c.Modo >= meCadastro) {
            f.FilialProduto = "001";
            f.CodigoProduto = "000880";
        }
        if (c.Modo == meDav)
            f.DavNumero = "00001234";
        const auto linhas = Abre(f);
        std::vector<double> q;
        // The selection also returns other references, so only the entries of the tested one are
        // taken.
        for (auto [i, fim] = linhas.equal_range(c.Referencia); i != fim; ++i)
            q.push_back(i->second);
        // Entries with equal keys stand in the order the rows arrived, which the statement does
        // not fix; sorting makes them comparable with the expected list.
        std::sort(q.begin(), q.end());
        EXPECT_EQ(q, c.Esperado);
    }
}

TEST_F(EtiquetasSelecao, ALabelRowCarriesTheCustomersFreeFieldsOnceEach) {
    TFiltrosEtiquetas f = Padrao(meDav);
    f.DavNumero = "00001234";
    // the DAV's customer with two addresses, its billing address the second
    Exec("INSERT INTO kv_end (filcli, codcli, filend, numend, endere) VALUES ('003', 'ETQ001', '003', 1, 'RUA UM'), "
         "('003', 'ETQ001', '003', 2, 'RUA DOIS')");
    // The second address becomes the billing one, which decides the answer further down: "Fundos"
    // is stored on address 2 and "Frente" on address 1.
    Exec("UPDATE kv_orc SET numfat = 2 WHERE codfil = '003' AND numped = '00001234'");
    // The rows are taken with both addresses already stored but before the free columns exist. Two
    // rows show that the second address alone multiplies nothing, and they are the measure for the
    // later selection.
    const auto antes = Abre(f);
    ASSERT_EQ(antes.size(), 2u);
    // The free fields are real columns added to the tables, so the selection is composed again
    // after this point in order to meet them.
    Exec("ALTER TABLE tp_cli ADD timfut VARCHAR(30)");
    Exec("ALTER TABLE tp_end ADD portar VARCHAR(30)");
    Exec("INSERT INTO tp_cli (filcli, codcli, timfut) VALUES ('003', 'ETQ001', 'Desportiva')");
    Exec("INSERT INTO tp_end (filcli, codcli, codfil, numend, portar) VALUES ('003', 'ETQ001', '003', 1, 'Frente'), "
         "('003', 'ETQ001', '003', 2, 'Fundos')");
    // The statement is opened here instead of through Abre because the free fields have to be read
    // from each row, and Abre returns only reference and quantity.
    TDbDataSet d(&dmGeral().Db);
    TSqlAdd sql(&d.Query(), false);
    MontaSelecaoEtiquetas(sql, f);
    d.Open();
    std::multimap<std::string, double> linhas;
    for (d.First(); !d.Eof(); d.Next()) {
        linhas.emplace(d.FieldByName("REFPRO").AsString(), d.FieldByName("QTDETI").AsFloat());
        EXPECT_EQ(d.FieldByName("TIMFUT").AsString(), "Desportiva");
        EXPECT_EQ(d.FieldByName("PORTAR").AsString(), "Fundos");
    }
    // Equal maps mean that joining the free-field tables neither added nor dropped a row, although
    // tp_end now holds two rows for this customer.
    EXPECT_EQ(linhas, antes);
}

TEST_F(EtiquetasSelecao, ValidityLinesPromotionBranchAndBranchRestriction) {
    // The same filters are tightened step by step, so each expectation includes the switches set
    // before it.
    TFiltrosEtiquetas f = Padrao(meCadastro);
    f.ReferenciaBasica = "REG";
    // The upper limit carries a time of 23:59:59, as a bare date would mean midnight and leave out
    // the last day of the month.
    const std::string janeiro = "(CPM3.DATINI >= TO_DATE('01/01/2026','DD/MM/YYYY') AND CPM3.DATINI <= "
                                "TO_DATE('31/01/2026 23:59:59','DD/MM/YYYY HH24:MI:SS'))";
    f.Validade = {janeiro};
    EXPECT_EQ(Abre(f).count("REG-BR-M"), 1u);
    // June's promotion lies outside January: "Exceto" lets the cell qualify
    f.ExcetoValidade = true;
    EXPECT_EQ(Abre(f).count("REG-BR-M"), 1u);
    // only January's promotion is of no branch: with "Sem Filial Cadastrada" and "Exceto" nothing of BR-M is left
    f.SemFilialPromocao = true;
    EXPECT_EQ(Abre(f).count("REG-BR-M"), 0u);
    // no branch restriction composes no branch condition
    TFiltrosEtiquetas g = Padrao(meCompra);
    std::string texto;
    Abre(g, &texto);
    EXPECT_EQ(texto.find(":FILIAL"), std::string::npos);
    // A branch without purchases: the parameter must now appear in the text, and the selection
    // must come back empty, which shows that the condition also takes effect.
    g.Filial = "002";
    Abre(g, &texto);
    EXPECT_NE(texto.find(":FILIAL"), std::string::npos);
    EXPECT_TRUE(Abre(g).empty());
}

// Compares the composed purchase statement with the plain one above, which joins everything and
// removes repeats with DISTINCT. The data below is chosen so that several joins match more than
// once; a rewrite of the selection that loses or repeats rows then gives a different list.
TEST_F(EtiquetasSelecao, PurchasesGiveTheRowsOfTheDistinctStatementOverEveryJoin) {
    // the producer found twice by its trimmed code, the supplier with two addresses of one number and its credit
    // row, a promotion of BR-M valid now beside its two others, a second EAN, a brand, a class and a department
    Exec("UPDATE kv_pro SET filmar = '001', codmar = 7, itemar = '1', tipmar = 'M', class1 = '5', depart = '4'"
         " WHERE codmat = '000880'");
    Exec("INSERT INTO kv_mar (codmar, desmar, filmar, itemar, tipmar) VALUES (7, 'MALHAS SUL', '001', '1', 'M')");
    // LTRIM strips the zeros, so '000007' and '7' both match brand code 7 and the producer join
    // doubles the rows. No producer column is selected, so DISTINCT folds them back into one.
    Exec("INSERT INTO kv_cli (filcli, codcli, nomcli) VALUES ('001', '000007', 'Malhas Sul'), ('001', '7', 'Sul'),"
         " ('001', '000400', 'Fornecedor')");
    Exec("UPDATE kv_com SET numend = 1 WHERE sequen IN ('ETQ1', 'ETQ2')");
    // Both addresses have number 1 and the join does not compare filend, so each purchase of this
    // supplier matches twice. Here the address columns are selected and differ, so both rows must
    // remain.
    Exec("INSERT INTO kv_end (filcli, codcli, filend, numend, endere) VALUES ('001', '000400', '001', 1, 'Rua A'),"
         " ('001', '000400', '003', 1, 'Rua B')");
    Exec("INSERT INTO kv_spc (filcli, codcli) VALUES ('001', '000400')");
    // The validity runs from a day before to a day after agora(), so this price can count for
    // PRECOP whenever the test runs.
    Exec("INSERT INTO kv_cpm (codfil, sequen, filmat, codmat, codcor, codtam, datini, datfim, precpm, filpro, filpre,"
         " seqpre) VALUES ('001', 'ETQP3', '001', '000880', 'BR', 'M', agora() - interval '1 day',"
         " agora() + interval '1 day', 17.5, '001', '001', 'ETQB2')");
    // The EAN is read as a MIN in a subselect, so a second code must not add a row; the lower
    // 7890000008801 stays the one shown.
    Exec("INSERT INTO kv_ean (codean, filmat, codmat, codcor, codtam) VALUES ('7890000008818', '001', '000880', 'BR',"
         " 'M')");
    Exec("INSERT INTO td_cl1 (codtab, class1) VALUES (5, 'Verão') ON CONFLICT DO NOTHING");
    Exec("INSERT INTO td_dep (codtab, desdep) VALUES (4, 'Moda') ON CONFLICT DO NOTHING");

    // Filtros drives the composed statement, while the four texts are the same filters written by
    // hand for the plain one. A change to one side needs the matching change to the other.
    struct Caso {
        const char* Prova;
        TFiltrosEtiquetas Filtros;
        std::string Origem, Juncao, Condicoes, Promocao;
    };
    std::vector<Caso> casos;
    casos.push_back({"the screen's defaults", Padrao(meCompra), "", "", "", ""});
    TFiltrosEtiquetas f = Padrao(meCompra);
    f.FilialPromocao = "001";
    f.Validade = {"CPM3.DATINI >= TO_DATE('01/01/2026','DD/MM/YYYY')"};
    f.NomeInicia = "Reg";
    f.FilialProdutor = "001";
    // Compared after LTRIM of zeros, so 0007 becomes 7 and meets the codmar stored above.
    f.CodigoProdutor = "0007";
    f.Classe[0] = "5";
    f.Departamento = "4";
    f.MarcaContem = "SUL";
    casos.push_back({"the promotion branch and the product filters", f, "", "",
                     "AND IPR.FILMAR = :FILMAR AND CAST(IPR.CODMAR AS VARCHAR(6)) = LTRIM(:CODMAR, ' 0')\n"
                     "AND IPR.DEPART = :DEPART\nAND IPR.CLASS1 = :CLASS1\nAND CPM.FILPRO = :FILPROMO\n"
                     "AND IPR.DESMAT LIKE :NOMINI\nAND MAR.DESMAR LIKE :MARCON\n"
                     "AND (IPR.filmat, IPR.codmat, IPR.codcor, IPR.codtam)\n"
                     "IN (select pre.filmat, pre.codmat, pre.codcor, pre.codtam\n"
                     "from kv_cpm cpm3 inner join kv_pre pre on cpm3.filpre = pre.filpre and cpm3.seqpre = pre.sequen\n"
                     "where  1=1\nAND CPM3.FILPRO = :FILPROMO\n"
                     " AND (CPM3.DATINI >= TO_DATE('01/01/2026','DD/MM/YYYY')) )\n",
                     " AND CPM2.FILPRO = :FILPROMO"});
    // Starts again from the defaults, so nothing of the previous case carries over.
    f = Padrao(meCompra);
    f.Filial = "003";
    f.Formato = "1";
    f.TipoReferencia = 1;
    f.CompraNumero = "5001";
    f.MarcadorEstoque = "0";
    casos.push_back({"the branch, the label format, the reference kind and a purchase number", f,
                     "  AND ICO.CODFIL = :FILIAL\n  AND COALESCE(SAL.CODFIL, :FILIAL) = :FILIAL\n"
                     "  AND COM.NUMNOT = :COMNUMNOT\n",
                     "INNER JOIN KV_PRO PROD ON PROD.FILMAT = IPR.FILMAT AND PROD.CODMAT = IPR.CODMAT"
                     " AND PROD.ETIQUE = CAST(:FORMATO AS INTEGER)\n",
                     "AND LENGTH(TRIM(IPR.REFPRO))  <> 13\n", ""});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Prova);
        TDbDataSet d(&dmGeral().Db);
        TSqlAdd sql(&d.Query(), false);
        MontaSelecaoEtiquetas(sql, c.Filtros);
        // The mark is replaced together with its line break, because the inserted lines bring
        // their own. {PROMOCAO} stands inside a line and is therefore replaced without one.
        std::string texto = Marca(kCompraSobreTodasAsJuncoes, "{ORIGEM}\n", c.Origem);
        texto = Marca(Marca(texto, "{JUNCAO}\n", c.Juncao), "{CONDICOES}\n", c.Condicoes);
        TDbQuery referencia(&dmGeral().Db);
        referencia.SQL().SetText(Marca(texto, "{PROMOCAO}", c.Promocao));
        // The values are copied by name from the composed query, so both statements run with
        // identical dates, patterns and codes. Every parameter in the hand-written lines must
        // therefore also exist in the composed statement, and the copy has to come before the
        // opening.
        for (int i = 0; i < referencia.Params().Count(); ++i)
            referencia.Params()[i] = d.Query().ParamByName(referencia.Params()[i].Name());
        d.Query().Open();
        referencia.Open();
        const std::vector<std::string> esperado = Conteudo(referencia);
        // The first entry is the column names, so more than one means at least one row. Without
        // this check two empty results would pass as equal.
        EXPECT_GT(esperado.size(), 1u);
        EXPECT_EQ(Conteudo(d.Query()), esperado);
    }
}

TEST_F(EtiquetasSelecao, SortingClausesOpenInTheirModes) {
    for (int modo : {meCompra, meDav, meCadastro})
        for (int codigo = 0; codigo <= 6; ++codigo) {
            SCOPED_TRACE(std::to_string(modo) + "/" + std::to_string(codigo));
            TFiltrosEtiquetas f = Padrao(modo);
            // No DAV number is given, and the rows are not looked at: the test shows only that
            // each sorting clause names columns its mode can sort by.
            f.ReferenciaBasica = "REG";
            TDbDataSet d(&dmGeral().Db);
            TSqlAdd sql(&d.Query(), false);
            MontaSelecaoEtiquetas(sql, f);
            // The sorting is added after the complete selection, since ORDER BY has to close the
            // statement.
            sql.Add(OrdenacaoEtiquetas(codigo, modo));
            EXPECT_NO_THROW(d.Open());
        }
    EXPECT_EQ(OrdenacaoEtiquetas(2, meVenda), "");
}

} // namespace
