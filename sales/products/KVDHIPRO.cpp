/*
 * Supplies the product history with its data: sale prices, purchases, competitor prices, change
 * logs, average cost and the charts by period. AbreProduto finds the product by its reference,
 * Chave takes the four-part key from that open row, and the key then goes to the methods that
 * close, bind and reopen one dataset each, or two in MontaGraficos. Texts that never vary are set
 * once in the constructor, while those of average cost and charts are rebuilt at each call because
 * they depend on the options. Rows stay open in the datasets for the caller to read until the next
 * opening or FechaConsultas.
 */
#include "sales/products/KVDHIPRO.h"

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUPosicaoEstoque.h"
#include "sales/shell/RegistroFormularios.h"
#include "shared/db/KVUSQLAD.h"

#include <cmath>
#include <memory>

namespace {

// Binds the cell key to parameters whose names may carry a prefix, so one statement can hold the
// key twice. Prefix "P" stops after FILMAT and CODMAT, because the TL_PRO half of the log query is
// filtered by product alone and has no PCODCOR or PCODTAM.
void DefineChave(TDbDataSet& pQuery, const TChaveHistorico& c, const std::string& pPrefixo = "") {
    pQuery.ParamByName(pPrefixo + "FILMAT").SetAsString(c.FILMAT);
    pQuery.ParamByName(pPrefixo + "CODMAT").SetAsString(c.CODMAT);
    if (pPrefixo != "P") {
        pQuery.ParamByName(pPrefixo + "CODCOR").SetAsString(c.CODCOR);
        pQuery.ParamByName(pPrefixo + "CODTAM").SetAsString(c.CODTAM);
    }
}

// The period label and its sort group of a movement date, by presentation.
struct TPeriodo {
    // Both are SQL expressions over MOV.DATMOV, not values; they are pasted into the SELECT list
    // and again into GROUP BY.
    std::string Titulo, Grupo;
};

// Titulo is what the user reads and Grupo is what the rows are sorted by. They differ because the
// labels do not sort by time as text: "01/02/2024" comes before "31/01/2024", whereas "20240131"
// comes before "20240201".
TPeriodo Periodo(int pApresentacao) {
    const bool pg = vendalo::GetTipoBancoSQL() == vendalo::tbPostgreSQL;
    switch (pApresentacao) {
    case 1: {
        // TO_CHAR with 'D' gives the day's number in its week, from 1 to 7. For day 4 the shifts
        // below are 1 - 4 = -3 and 7 - 4 = 3, so the label names the first and last day of that
        // week.
        const std::string dia = "CAST(TO_CHAR(MOV.DATMOV, 'D') AS INTEGER)";
        return {"TO_CHAR(ADD_DAY(MOV.DATMOV, 1 - " + dia + "), 'DD/MM') || ' à ' || TO_CHAR(ADD_DAY(MOV.DATMOV, 7 - " +
                    dia + "), 'DD/MM/YYYY')",
                "TO_CHAR( ADD_DAY(MOV.DATMOV,PrimeiroDiaAno(MOV.DATMOV)), 'YYYYWW')"};
    }
    // Daily presentation: label and group hold the same day, the group with the year first.
    case 2:
        return {"TO_CHAR(MOV.DATMOV, 'DD/MM/YYYY')", "TO_CHAR(MOV.DATMOV, 'YYYYMMDD')"};
    // Every value other than 1 and 2 ends here, so an unexpected presentation is shown by month.
    default:
        // the month's name as a Brazilian login gives it, whatever the server's locale
        return {pg ? "MesAbreviado(MOV.DATMOV) || TO_CHAR(MOV.DATMOV, '/YYYY')" : "TO_CHAR(MOV.DATMOV, 'MON/YYYY')",
                "TO_CHAR(MOV.DATMOV, 'YYYYMM')"};
    }
}

} // namespace

// A null connection falls back to the one of dmGeral. Conexao must stay declared before the
// datasets in the class: members are built in declaration order and each dataset receives it. No
// query is opened here.
TDmhispro::TDmhispro(TDbConnection* pConexao)
    : Conexao(pConexao ? pConexao : &dmGeral().Db), Produto(Conexao), Venda(Conexao), TLPre(Conexao),
      TLProTLGra(Conexao), Compras(Conexao), Concor(Conexao), qrDin_Saldo(Conexao), qrDin_CusMed(Conexao),
      qrDin_Grafico(Conexao), qrDin_Giro(Conexao), Filiais(Conexao), qr_Estoques(Conexao), qrKit(Conexao) {
    Produto.Name = "Produto";
    Venda.Name = "Venda";
    TLPre.Name = "TLPre";
    TLProTLGra.Name = "TLProTLGra";
    Compras.Name = "Compras";
    Concor.Name = "Concor";
    qrDin_Saldo.Name = "qrDin_Saldo";
    qrDin_CusMed.Name = "qrDin_CusMed";
    qrDin_Grafico.Name = "qrDin_Grafico";
    qrDin_Giro.Name = "qrDin_Giro";
    Filiais.Name = "Filiais";
    qr_Estoques.Name = "qr_Estoques";
    qrKit.Name = "qrKit";
    // The left joins keep a product without a brand or producer row in the result; with inner
    // joins AbreProduto would report such a product as not found.
    Produto.SQL().SetText("SELECT IPR.*, FAB.ULTNOM AS PRODUTOR, MAR.DESMAR AS MARCA\n"
                          "FROM TV_IPR IPR\n"
                          "LEFT JOIN KV_MAR MAR ON MAR.CODMAR = IPR.CODMAR\n"
                          // the brand's code is a number here, the partner's a blank-padded text
                          "LEFT JOIN KV_CLI FAB ON FAB.FILCLI = IPR.FILMAR\n"
                          "AND TRIM(FAB.CODCLI) = CAST(IPR.CODMAR AS VARCHAR(6))\n"
                          "WHERE IPR.REFPRO = :REFPRO");
    // A null SIGNAT fails the comparison and so counts as 'A'. Sorting by TABATV puts the 'A'
    // tables before the 'D' ones, each set by description.
    Venda.SQL().SetText("SELECT TPR.DESPRE AS TABELA, PRE.PRECOV AS PRECO, MOE.DESMOE AS MOEDA,\n"
                        "CASE WHEN TPR.SIGNAT < 0 THEN 'D' ELSE 'A' END AS TABATV, TPR.DESPRE\n"
                        "FROM KV_PRE PRE\n"
                        "INNER JOIN KV_TPR TPR ON TPR.CODFIL = PRE.FILPRE AND TPR.CODPRE = PRE.CODPRE\n"
                        "LEFT JOIN TD_MOE MOE ON MOE.CODTAB = PRE.CODMOE\n"
                        "WHERE PRE.FILMAT = :FILMAT AND PRE.CODMAT = :CODMAT AND PRE.CODCOR = :CODCOR\n"
                        "AND PRE.CODTAM = :CODTAM\n"
                        "ORDER BY TABATV, DESPRE");
    // The log is reached through the price row, so entries whose KV_PRE row is gone do not appear.
    // The left join keeps entries whose user is not found, with an empty name.
    TLPre.SQL().SetText("SELECT USU.APEUSU, TL.DATOPE, TL.MSGLOG\n"
                        "FROM KV_PRE PRE\n"
                        "INNER JOIN TL_PRE TL ON TL.FILPRE = PRE.FILPRE AND TL.SEQPRE = PRE.SEQUEN\n"
                        "LEFT JOIN KV_USU USU ON USU.FILUSU = TL.FILUSU AND USU.CODUSU = TL.CODUSU\n"
                        "WHERE PRE.FILMAT = :FILMAT AND PRE.CODMAT = :CODMAT AND PRE.CODCOR = :CODCOR\n"
                        "AND PRE.CODTAM = :CODTAM\n"
                        "AND TL.DATOPE BETWEEN :DATINI AND :DATFIM\n"
                        "ORDER BY TL.DATOPE DESC");
    // Cell log and product log are merged in time order, oldest first; UNION ALL also keeps
    // entries that are equal in both. Each UID column has its own COALESCE because, where joining
    // text with NULL gives NULL, a single empty column would wipe out the whole message.
    TLProTLGra.SQL().SetText(
        "SELECT USU.APEUSU, TAB.DATOPE,\n"
        "TAB.MSGLOG || CASE WHEN UID.CODUID IS NULL THEN '' ELSE\n"
        "' [Usuarios SO: ' || COALESCE(UID.USEROS, '') || '] [Estação: ' || COALESCE(UID.NOMMAQ, '') ||\n"
        "'] [Versão da Base de Dados: ' || COALESCE(CAST(UID.VERBAS AS VARCHAR(20)), '') ||\n"
        "'] [Versão do Sistema: ' || COALESCE(UID.VERSIS, '') || '] [Módulo: ' || COALESCE(UID.NOMSIS, '') || ']'\n"
        "END AS MSGLOG\n"
        "FROM (SELECT GRA.FILUSU, GRA.CODUSU, GRA.DATOPE, GRA.MSGLOG, GRA.CODUID FROM TL_GRA GRA\n"
        "      WHERE GRA.FILMAT = :GFILMAT AND GRA.CODMAT = :GCODMAT AND GRA.CODCOR = :GCODCOR\n"
        "      AND GRA.CODTAM = :GCODTAM AND GRA.DATOPE BETWEEN :INIDAT AND :FIMDAT\n"
        "      UNION ALL\n"
        "      SELECT PRO.FILUSU, PRO.CODUSU, PRO.DATOPE, PRO.MSGLOG, PRO.CODUID FROM TL_PRO PRO\n"
        "      WHERE PRO.FILMAT = :PFILMAT AND PRO.CODMAT = :PCODMAT AND PRO.DATOPE BETWEEN :INIDAT AND :FIMDAT) TAB\n"
        "LEFT JOIN KV_USU USU ON USU.FILUSU = TAB.FILUSU AND USU.CODUSU = TAB.CODUSU\n"
        "LEFT JOIN KV_UID UID ON UID.CODUID = TAB.CODUID\n"
        "ORDER BY TAB.DATOPE");
    // The second half adds items of outgoing documents whose nature has type 'I', and matches the
    // first by position, so a column added to one half needs its partner in the other. ABS makes
    // the signs positive: quantity -5 and value -50 give 5 at a unit value of 10. COALESCE on
    // FINNFE keeps rows where it is null, which a bare <> would drop. The leading blanks in '
    // 0' are part of the compared code.
    Compras.SQL().SetText(
        "SELECT TAB.* FROM (\n"
        "SELECT ICO.COM_DATOPE AS DATA, ICO.QTDMOV AS QTDE, ICO.VLRMOV/ICO.QTDMOV AS VALOR,\n"
        "ROUND(ICO.VLR_CM/COALESCE(ICO.QTD_CM,1),4) AS VLRUNI_CM, ROUND(ICO.VLRCMG/COALESCE(ICO.QTD_CM,1),4) AS "
        "VLRUNI_CMG,\n"
        "ICO.CUSREP AS CUSTO, ICO.FREFIS, ICO.CUSFRE\n"
        "FROM KV_ICO ICO\n"
        "INNER JOIN TV_CMP COM ON COM.CODFIL = ICO.CODFIL AND COM.SEQUEN = ICO.SEQUEN\n"
        "WHERE ICO.SITMOV = 'N' AND ICO.FILMAT = :FILMAT AND ICO.CODMAT = :CODMAT AND ICO.CODCOR = :CODCOR\n"
        "AND ICO.CODTAM = :CODTAM AND ICO.COM_DATOPE BETWEEN :DATINI AND :DATFIM\n"
        "AND COM.CODFOR <> '     0' AND COALESCE(COM.FINNFE,'0') <> '2'\n"
        "UNION ALL\n"
        "SELECT IVE.VEN_DATHOR, ABS(IVE.QTDMOV), ABS(IVE.VLRMOV)/ABS(IVE.QTDMOV),\n"
        "ROUND(IVE.VLR_CM/COALESCE(IVE.QTD_CM,1),4), ROUND(IVE.VLRCMG/COALESCE(IVE.QTD_CM,1),4),\n"
        "IVE.CUSREP_FREFIS, 0, 0\n"
        "FROM KV_IVE IVE\n"
        "INNER JOIN TV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN\n"
        "INNER JOIN TD_NAT DNAT ON DNAT.CODTAB = VEN.CODNAT\n"
        "WHERE IVE.SITMOV = 'N' AND IVE.FILMAT = :FILMAT AND IVE.CODMAT = :CODMAT AND IVE.CODCOR = :CODCOR\n"
        "AND IVE.CODTAM = :CODTAM AND IVE.VEN_DATHOR BETWEEN :DATINI AND :DATFIM\n"
        "AND VEN.CODCLI <> '     0' AND DNAT.TIPNAT = 'I') TAB\n"
        "ORDER BY TAB.DATA DESC");
    // Both differences are percentages over the second price. If nvlz passes the prices through,
    // PREATU 110 against PREANT 100 gives 110 * 100 / 100 - 100 = 10, and our PRECOV 99 against
    // PREATU 110 gives -10, meaning we are cheaper.
    Concor.SQL().SetText("SELECT DCNC.NOMCNC AS NOME, TPR.DESPRE AS TABELA, CNC.PREATU AS PRECOATUAL,\n"
                         "CNC.DATATU AS DATAATUAL, CNC.PREANT AS PRECOANTERIOR, CNC.DATANT AS DATAANTERIOR,\n"
                         "(nvlz(CNC.PREATU,null) * 100 / nvlz(CNC.PREANT,null)) - 100 AS DIFCOLETA,\n"
                         "(nvlz(PRE.PRECOV,null) * 100 / nvlz(CNC.PREATU,null)) - 100 AS DIFNOSSOS\n"
                         "FROM TD_CNC DCNC\n"
                         "INNER JOIN KV_CNC CNC ON CNC.CODCNC = DCNC.CODTAB\n"
                         "INNER JOIN KV_PRE PRE ON PRE.FILPRE = CNC.CODFIL AND PRE.SEQUEN = CNC.SEQUEN\n"
                         "INNER JOIN KV_TPR TPR ON TPR.CODFIL = PRE.FILPRE AND TPR.CODPRE = PRE.CODPRE\n"
                         "WHERE PRE.FILMAT = :FILMAT AND PRE.CODMAT = :CODMAT AND PRE.CODCOR = :CODCOR\n"
                         "AND PRE.CODTAM = :CODTAM\n"
                         "ORDER BY DCNC.NOMCNC, TPR.DESPRE");
    Filiais.SQL().SetText("SELECT *\nFROM TD_FIL");
    qr_Estoques.SQL().SetText("SELECT CODTAB, DESMUL FROM TD_MUL");
    // Any row means the reference belongs to a kit. Only the column is trimmed, so the parameter
    // has to arrive without padding.
    qrKit.SQL().SetText("SELECT GRA.FILMAT FROM KV_GRA GRA\n"
                        "INNER JOIN KV_KIT KIT ON KIT.FILMAT = GRA.FILMAT AND KIT.CODMAT = GRA.CODMAT\n"
                        "AND KIT.CODCOR = GRA.CODCOR AND KIT.CODTAM = GRA.CODTAM\n"
                        "WHERE TRIM(GRA.REFPRO) = :REFPRO");
}

// The row is left open on purpose, since Chave reads from it.
bool TDmhispro::AbreProduto(const std::string& pReferencia) {
    Produto.Close();
    Produto.ParamByName("REFPRO").SetAsString(pReferencia);
    Produto.Open();
    return !Produto.IsEmpty();
}

// Reads the current row of Produto, so call it only after AbreProduto has returned true. The
// strings are copies and outlive a later reopening.
TChaveHistorico TDmhispro::Chave() {
    TDataSet& p = Produto;
    return {p.FieldByName("FILMAT").AsString(), p.FieldByName("CODMAT").AsString(), p.FieldByName("CODCOR").AsString(),
            p.FieldByName("CODTAM").AsString()};
}

void TDmhispro::AbreVenda(const TChaveHistorico& pChave) {
    Venda.Close();
    DefineChave(Venda, pChave);
    Venda.Open();
}

// The bounds are bound with their time of day and BETWEEN includes both. An end of 10 March at
// 00:00 leaves out a purchase made that day at 14:00, so the caller has to pass the end of the
// day.
void TDmhispro::AbreCompras(const TChaveHistorico& pChave, TDateTime pInicio, TDateTime pFim) {
    Compras.Close();
    DefineChave(Compras, pChave);
    Compras.ParamByName("DATINI").SetAsDateTime(pInicio);
    Compras.ParamByName("DATFIM").SetAsDateTime(pFim);
    Compras.Open();
}

void TDmhispro::AbreConcor(const TChaveHistorico& pChave) {
    Concor.Close();
    DefineChave(Concor, pChave);
    Concor.Open();
}

// As in AbreCompras, the time of day in pInicio and pFim counts.
void TDmhispro::AbreTLPre(const TChaveHistorico& pChave, TDateTime pInicio, TDateTime pFim) {
    TLPre.Close();
    DefineChave(TLPre, pChave);
    TLPre.ParamByName("DATINI").SetAsDateTime(pInicio);
    TLPre.ParamByName("DATFIM").SetAsDateTime(pFim);
    TLPre.Open();
}

// The key is bound once for each half of the union, while the two dates share their names across
// both halves and are set once.
void TDmhispro::AbreTLProTLGra(const TChaveHistorico& pChave, TDateTime pInicio, TDateTime pFim) {
    TLProTLGra.Close();
    DefineChave(TLProTLGra, pChave, "G");
    DefineChave(TLProTLGra, pChave, "P");
    TLProTLGra.ParamByName("INIDAT").SetAsDateTime(pInicio);
    TLProTLGra.ParamByName("FIMDAT").SetAsDateTime(pFim);
    TLProTLGra.Open();
}

// Runs the database function once per branch. The list of branches is read through the module's
// own Conexao and the calculation through pConexao, which may be another connection.
void TDmhispro::RecalculaCustoMedio(TDbConnection& pConexao, const TChaveHistorico& pChave) {
    Filiais.Close();
    Filiais.Open();
    TDbQuery calcula(&pConexao);
    // The function is called by opening a query; only its effect matters, as the returned value is
    // never read.
    calcula.SQL().SetText(vendalo::SqlExpressaoBanco("CALCULACUSTOMEDIO(:CODFIL, :FILMAT, :CODMAT, :CODCOR, :CODTAM)"));
    pConexao.StartTransaction();
    try {
        for (Filiais.First(); !Filiais.Eof(); Filiais.Next()) {
            // The query is reused for all branches and must be closed before it takes the next
            // branch's values.
            calcula.Close();
            calcula.ParamByName("CODFIL").SetAsString(Filiais.FieldByName("CODFIL").AsString());
            calcula.ParamByName("FILMAT").SetAsString(pChave.FILMAT);
            calcula.ParamByName("CODMAT").SetAsString(pChave.CODMAT);
            calcula.ParamByName("CODCOR").SetAsString(pChave.CODCOR);
            calcula.ParamByName("CODTAM").SetAsString(pChave.CODTAM);
            calcula.Open();
        }
        pConexao.Commit();
    } catch (...) {
        // The error may come from Commit itself, when the transaction may already have ended, so
        // Rollback is called only while one is still open.
        if (pConexao.InTransaction())
            pConexao.Rollback();
        throw;
    }
}

void TDmhispro::AbreCustoMedio(const std::string& pFilial, const TChaveHistorico& pChave, TDateTime pInicio,
                               TDateTime pFim, bool pConsolidado) {
    qrDin_CusMed.Close();
    // The text depends on pConsolidado and has to be in place before the parameters are bound.
    qrDin_CusMed.SQL().SetText(MontaSQLMovimentacaoCusto(pConsolidado, true));
    qrDin_CusMed.ParamByName("CODFIL").SetAsString(pFilial);
    DefineChave(qrDin_CusMed, pChave);
    // The whole part of a TDateTime is the day and the fraction its time, so 45000.75 becomes
    // 45000. Both bounds are cut to midnight.
    qrDin_CusMed.ParamByName("DATINI").SetAsDateTime(TDateTime(std::floor(pInicio.Val)));
    qrDin_CusMed.ParamByName("DATFIM").SetAsDateTime(TDateTime(std::floor(pFim.Val)));
    qrDin_CusMed.Open();
}

// Both queries share the period expressions, the filters and the bindings below, so their rows
// cover the same periods and can be matched by GRUPO.
void TDmhispro::MontaGraficos(const TChaveHistorico& pChave, const TOpcoesGrafico& o) {
    const TPeriodo p = Periodo(o.Apresentacao);
    // Zero counts as a stock type of its own; only negative values mean all types.
    const bool estoque = o.Estoque >= 0;
    // 1. and 3. the movements of the period per period (and stock type)
    auto filtros = [&](TSqlAdd& sql) {
        sql.Add("FROM TR_MOV MOV");
        sql.Add("INNER JOIN TD_MUL MUL ON MUL.CODTAB = MOV.CODMUL");
        // With no branch chosen the text has no :CODFIL, so parametros must skip it under the same
        // condition. The same pairing holds for :CODMUL.
        sql.Add(o.Filial.empty() ? "WHERE MOV.CODFIL IN (SELECT FIL.CODFIL FROM TD_FIL FIL)"
                                 : "WHERE MOV.CODFIL = :CODFIL");
        sql.Add("AND MOV.FILMAT = :FILMAT AND MOV.CODMAT = :CODMAT AND MOV.CODCOR = :CODCOR AND MOV.CODTAM = :CODTAM");
        sql.Add("AND MOV.CODMUL = :CODMUL", estoque);
        sql.Add("AND MOV.DATMOV BETWEEN :DATINI AND :DATFIM");
    };
    auto parametros = [&](TSqlAdd& sql) {
        sql.MoveToQuery();
        if (!o.Filial.empty())
            sql.SetParam("CODFIL", o.Filial);
        sql.SetParam("FILMAT", pChave.FILMAT);
        sql.SetParam("CODMAT", pChave.CODMAT);
        sql.SetParam("CODCOR", pChave.CODCOR);
        sql.SetParam("CODTAM", pChave.CODTAM);
        if (estoque)
            sql.SetParam("CODMUL", o.Estoque);
        // The start is cut to midnight to take in its whole day, while the end keeps the time the
        // caller gave.
        sql.SetParam("DATINI", TDateTime(std::floor(o.Inicio.Val)));
        sql.SetParam("DATFIM", o.Fim);
    };
    qrDin_Grafico.Close();
    {
        TSqlAdd sql(&qrDin_Grafico.Query(), true);
        sql.ClearSQL();
        // 4. the balance line adds every branch, whichever is chosen
        sql.Add("SELECT INT.TITULO, INT.GRUPO,");
        // The balance is taken at MAXDAT, the last movement date within the period. A period
        // without movements yields no row, hence no balance point.
        sql.Add(std::string("(SELECT SUM(SALDODAFILIAL(INT.MAXDAT, :FILMAT, :CODMAT, :CODCOR, :CODTAM, FIL.CODFIL") +
                (estoque ? ", :CODMUL" : "") + ")) FROM TD_FIL FIL) AS SALDO,");
        sql.Add("INT.VLRVEN, INT.VLRCOM, INT.QTDVEN, INT.QTDCOM, INT.DESMUL,");
        // One signed total becomes two columns that are never negative: VLROUT -30 gives 0 in
        // VLROUT_POS and 30 in VLROUT_NEG.
        sql.Add("CASE WHEN INT.VLROUT > 0 THEN INT.VLROUT ELSE 0 END AS VLROUT_POS,");
        sql.Add("CASE WHEN INT.VLROUT < 0 THEN ABS(INT.VLROUT) ELSE 0 END AS VLROUT_NEG,");
        sql.Add("CASE WHEN INT.QTDOUT > 0 THEN INT.QTDOUT ELSE 0 END AS QTDOUT_POS,");
        sql.Add("CASE WHEN INT.QTDOUT < 0 THEN ABS(INT.QTDOUT) ELSE 0 END AS QTDOUT_NEG");
        sql.Add("FROM (SELECT " + p.Titulo + " AS TITULO, " + p.Grupo + " AS GRUPO,");
        sql.Add("SUM(COALESCE(MOV.QTDVEN,0)) AS QTDVEN, SUM(COALESCE(MOV.VLRVEN,0)) AS VLRVEN,");
        sql.Add("SUM(COALESCE(MOV.QTDCOM,0)) AS QTDCOM, SUM(COALESCE(MOV.VLRCOM,0)) AS VLRCOM,");
        // Each term has its own COALESCE because NULL plus a number is NULL, and the row would
        // then be lost to the sum.
        sql.Add("SUM(COALESCE(MOV.QTDOUT,0)+COALESCE(MOV.VENFIS,0)) AS QTDOUT,");
        sql.Add("SUM(COALESCE(MOV.VLROUT,0)+COALESCE(MOV.VENFIN,0)) AS VLROUT,");
        sql.Add("MIN(MUL.DESMUL) AS DESMUL, MAX(MOV.DATMOV) AS MAXDAT");
        filtros(sql);
        // The grouping repeats the SELECT expressions exactly. CODMUL adds no rows here, as the
        // filter has already fixed it to one value.
        sql.Add("GROUP BY " + p.Titulo + ", " + p.Grupo + (estoque ? ", MOV.CODMUL" : "") + ") INT");
        sql.Add("ORDER BY GRUPO");
        parametros(sql);
    }
    qrDin_Grafico.Open();
    // 5.
    qrDin_Giro.Close();
    {
        TSqlAdd sql(&qrDin_Giro.Query(), true);
        sql.ClearSQL();
        sql.Add("SELECT INT.TITULO, INT.GRUPO, INT.DESMUL,");
        // Turnover runs between the first and last movement dates found, not the calendar limits:
        // movements on 3 and 27 March give 3 to 27 March.
        sql.Add("GiroEstoque(INT.MINDAT,INT.MAXDAT,INT.FILMAT,INT.CODMAT,INT.CODCOR,INT.CODTAM,NULL) AS VLRGIR");
        sql.Add("FROM (SELECT " + p.Titulo + " AS TITULO, " + p.Grupo + " AS GRUPO, MIN(MUL.DESMUL) AS DESMUL,");
        sql.Add("MIN(MOV.DATMOV) AS MINDAT, MAX(MOV.DATMOV) AS MAXDAT,");
        sql.Add("MOV.FILMAT, MOV.CODMAT, MOV.CODCOR, MOV.CODTAM");
        filtros(sql);
        sql.Add("GROUP BY " + p.Titulo + ", " + p.Grupo + ", MOV.FILMAT, MOV.CODMAT, MOV.CODCOR, MOV.CODTAM) INT");
        sql.Add("ORDER BY GRUPO");
        parametros(sql);
    }
    qrDin_Giro.Open();
}

// Produto is left out, so Chave still works afterwards, and so are Filiais, qr_Estoques and qrKit.
// A new dataset for a history page has to be added here as well as in DataSets.
void TDmhispro::FechaConsultas() {
    for (TDataSet* d :
         {static_cast<TDataSet*>(&Venda), static_cast<TDataSet*>(&TLPre), static_cast<TDataSet*>(&TLProTLGra),
          static_cast<TDataSet*>(&Compras), static_cast<TDataSet*>(&Concor), static_cast<TDataSet*>(&qrDin_Saldo),
          static_cast<TDataSet*>(&qrDin_CusMed), static_cast<TDataSet*>(&qrDin_Grafico),
          static_cast<TDataSet*>(&qrDin_Giro)})
        d->Close();
}

// The name is the key under which Dmhispro looks the module up, so both strings must stay equal.
void RegistraModuloHisPro() {
    GaranteModulo<TModuloDados<TDmhispro>>("TDmhispro");
}

TDmhispro& Dmhispro() {
    return ModuloDados<TDmhispro>("TDmhispro");
}
