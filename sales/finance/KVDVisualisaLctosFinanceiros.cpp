/*
 * Shows the financial postings of one document and their net result per account, and can first run
 * the database's AtualizaFinanceiro for it. Fontes turns the document's origin into a list of
 * views with conditions; Une writes one part per source and joins them, with ParteLancamentos for
 * the detail rows and ParteResultados for the debit and credit rows that AbreResultados nets. Both
 * queries are rewritten at each opening, so the parameters are bound after the text is in place.
 * The two totals add up the rows of qrResultados and therefore need AbreResultados to have run.
 */
#include "sales/finance/KVDVisualisaLctosFinanceiros.h"

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dialogs/ConexaoGeral.h"
#include "sales/finance/KVFAtualizaFinanc.h"
#include "sales/finance/OrigensLancamento.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/RegistroFormularios.h"

#include <memory>

namespace {

// A source of postings: the view (a name of the origins' table) and its condition on the document.
struct TFonte {
    const TOrigemLancamento* Origem;
    std::string Juncao; // joined to the view, before the conditions
    std::string Condicao;
    bool Agrupada = false; // the documents' source of the results, grouped by account
};

constexpr const char* kDocumento = "FIN.CODFIL = :CODFIL AND FIN.SEQUEN = :SEQUEN";
// Here :CODFIL and :SEQUEN hold the key of the payment document (FILDOP, SEQDOP), and the subquery
// leads back to the CODFIL and SEQUEN of its TV_PGT rows.
constexpr const char* kPagamentosDoDocumento =
    "(FIN.CODFIL, FIN.SEQUEN) IN (SELECT PGT.CODFIL, PGT.SEQUEN FROM TV_PGT PGT"
    " WHERE PGT.FILDOP = :CODFIL AND PGT.SEQDOP = :SEQUEN)";

// Step 2: the sources of the origin; COM, PAG and DOP read the purchase, its payments and their documents.
std::vector<TFonte> Fontes(const TOrigemLancamento& pOrigem) {
    if (pOrigem.Fontes == TFontesLancamento::Propria)
        return {{&pOrigem, "", kDocumento}};
    const TOrigemLancamento& com = OrigemLancamento("COM");
    const TOrigemLancamento& pag = OrigemLancamento("PAG");
    const TOrigemLancamento& dop = OrigemLancamento("DOP");
    const bool documento = pOrigem.Fontes == TFontesLancamento::Documento;
    // COALESCE keeps postings whose TIPLAN is NULL: a bare NULL <> 'NAO' is unknown in SQL and
    // would drop them.
    const std::string naoMostra = " AND COALESCE(FIN.TIPLAN, ' ') <> 'NAO'";
    const std::string faturadas = documento
                                      ? "(FAT.CODFIL, FAT.SEQFAT) IN (SELECT PGT.CODFIL, PGT.SEQUEN FROM TV_PGT PGT"
                                        " WHERE PGT.FILDOP = :CODFIL AND PGT.SEQDOP = :SEQUEN)"
                                      : "FAT.CODFIL = :CODFIL AND FAT.SEQFAT = :SEQUEN";
    const std::string compra = documento ? kPagamentosDoDocumento : kDocumento;
    const std::string documentos = documento
                                       ? kDocumento
                                       : "(FIN.CODFIL, FIN.SEQUEN) IN (SELECT PGT.FILDOP, PGT.SEQDOP FROM TV_PGT PGT"
                                         " WHERE PGT.CODFIL = :CODFIL AND PGT.SEQUEN = :SEQUEN)";
    // COM appears twice. For a purchase with SEQUEN 10, the first entry brings the postings of
    // purchases 11 and 12 whose SEQFAT is 10, and the second those of 10 itself. The SEQFAT <>
    // SEQUEN test keeps 10 out of the first; as UNION ALL removes no duplicates, its postings
    // would otherwise count twice when its own SEQFAT is 10.
    return {
        {&com, " INNER JOIN TV_CMP FAT ON FAT.CODFIL = FIN.CODFIL AND FAT.SEQUEN = FIN.SEQUEN",
         "FAT.SEQFAT <> FAT.SEQUEN AND " + faturadas + naoMostra},
        {&com, "", compra + naoMostra},
        {&pag, "", compra + naoMostra},
        {&dop, "", documentos + naoMostra, true},
    };
}

// The kind texts of the sources, one pair of parameters per origin.
std::string ParametroTipo(const TOrigemLancamento& pOrigem, bool pNumerario) {
    return std::string(pNumerario ? ":TIPN_" : ":TIPO_") + pOrigem.Origem;
}

void DefineTipos(TDbDataSet& pQuery, const std::vector<TFonte>& pFontes) {
    for (const TFonte& f : pFontes) {
        // substr(1) drops the colon, which belongs to the SQL text and not to the parameter name:
        // :TIPO_COM is bound as TIPO_COM. COM, listed twice by Fontes, is simply set twice to the
        // same text.
        pQuery.ParamByName(ParametroTipo(*f.Origem, false).substr(1)).SetAsString(f.Origem->Tipo);
        pQuery.ParamByName(ParametroTipo(*f.Origem, true).substr(1)).SetAsString(f.Origem->TipoNumerario);
    }
}

// Both account joins are inner, so a posting whose account or contra account has no KV_CTA row of
// the same type is left out. Juncao goes last because it refers to the FIN alias.
std::string Origem(const TFonte& pFonte) {
    return std::string(" FROM ") + pFonte.Origem->Visao +
           " FIN"
           " INNER JOIN KV_CTA CTA ON CTA.CODFIL = FIN.FILCTA AND CTA.SEQUEN = FIN.SEQCTA AND CTA.TIPCTA = FIN.TIPCTA"
           " INNER JOIN KV_CTA CRT ON CRT.CODFIL = FIN.FILCRT AND CRT.SEQUEN = FIN.SEQCRT AND CRT.TIPCTA = FIN.TIPCRT" +
           pFonte.Juncao;
}

// KV_CFG is joined on 1 = 1 to put its customer key beside each posting; the left join keeps the
// postings when it is empty, and a second row in it would repeat them. TIPCTA N selects the TIPN_
// text, other types the TIPO_ one. CODINT for COM, 01, 123, instalment 1 and no SUBPAR is
// COM-01-123-1-.
std::string ParteLancamentos(const TFonte& pFonte) {
    return "SELECT FIN.ORIGEM,"
           " CAST(COD_TITCTA(FIN.FILCTA, FIN.SEQCTA, FIN.TIPCTA) AS VARCHAR(255)) AS CONTA,"
           " CAST(COD_TITCTA(FIN.FILCRT, FIN.SEQCRT, FIN.TIPCRT) AS VARCHAR(255)) AS CONTRA,"
           " FIN.NUMPAR, FIN.SUBPAR, FIN.DATLAN, FIN.VLRLAN, FIN.VLRCRT,"
           " FIN.FILCLI || '/' || FIN.CODCLI AS CODCLI,"
           " CASE WHEN FIN.ORIGEM = 'DOP' AND FIN.FILCLI = CFG.VC_FILCLI THEN 'DIVERSOS' ELSE CLI.NOMCLI END AS NOMCLI,"
           " CASE WHEN FIN.ORIGEM = 'DOP' AND FIN.CODCLI = CFG.VC_CODCLI THEN 'DIVERSOS' ELSE CLI.ULTNOM END AS ULTNOM,"
           " ESTRUTURADECONTAS(FIN.FILCTA, FIN.SEQCTA) AS EST_CONTA,"
           " ESTRUTURADECONTAS(FIN.FILCRT, FIN.SEQCRT) AS EST_CONTRA,"
           " COMPLEMENTODADOSFINANCEIROS(FIN.ORIGEM, FIN.CODFIL, FIN.SEQUEN, CAST(FIN.NUMPAR AS VARCHAR), FIN.SUBPAR, "
           "3)"
           " AS DOCUME,"
           " CAST(CASE WHEN FIN.TIPCTA = 'N' THEN " +
           ParametroTipo(*pFonte.Origem, true) + " ELSE " + ParametroTipo(*pFonte.Origem, false) +
           " END AS VARCHAR(20)) AS TIPLAN,"
           " FIN.ORIGEM || '-' || FIN.CODFIL || '-' || FIN.SEQUEN || '-' || COALESCE(CAST(FIN.NUMPAR AS VARCHAR), '')"
           " || '-' || COALESCE(FIN.SUBPAR, '') AS CODINT, FIN.ATU_EM" +
           Origem(pFonte) +
           " LEFT JOIN KV_CFG CFG ON 1 = 1"
           " LEFT JOIN KV_CLI CLI ON CLI.FILCLI = FIN.FILCLI AND CLI.CODCLI = FIN.CODCLI"
           " WHERE FIN.FLGFLX = 'R' AND " +
           pFonte.Condicao;
}

// Step 4: the debit and the credit rows of a source.
std::string ParteResultados(const TFonte& pFonte) {
    const std::string onde = Origem(pFonte) + " WHERE FIN.FLGFLX = 'R' AND " + pFonte.Condicao;
    // Grouped by document and account, MIN takes one value in place of a sum: two postings of 100
    // of one document on the same account count as 100, not 200. If they differ, the smallest is
    // taken.
    if (pFonte.Agrupada) {
        const std::string grupo = " GROUP BY FIN.CODFIL, FIN.SEQUEN, CTA.CODFIL, CTA.SEQUEN, CTA.TITCTA";
        return "SELECT COD_TITCTA(CTA.CODFIL, CTA.SEQUEN, MIN(FIN.TIPCTA)) AS CONTA, MIN(FIN.VLRLAN) AS DE, 0 AS PARA,"
               " MIN(FIN.DATLAN) AS DATLAN" +
               onde + grupo +
               " UNION ALL SELECT CAST(CTA.TITCTA AS VARCHAR) AS CONTA, 0 AS DE,"
               " CASE WHEN MIN(FIN.TIPCTA) = 'N' AND MIN(FIN.TIPCRT) = 'N' THEN -MIN(FIN.VLRLAN) ELSE MIN(FIN.VLRLAN)"
               " END AS PARA, MIN(FIN.DATLAN) AS DATLAN" +
               onde + grupo;
    }
    // Each posting yields two rows, its value in DE for the account and in PARA for the contra
    // account. When both are of type N the PARA value is negated: 100 becomes DE 100 and PARA
    // -100.
    return "SELECT COD_TITCTA(FIN.FILCTA, FIN.SEQCTA, FIN.TIPCTA) AS CONTA, FIN.VLRLAN AS DE, 0 AS PARA, FIN.DATLAN" +
           onde +
           " UNION ALL SELECT COD_TITCTA(FIN.FILCRT, FIN.SEQCRT, FIN.TIPCRT) AS CONTA, 0 AS DE,"
           " CASE WHEN FIN.TIPCTA = 'N' AND FIN.TIPCRT = 'N' THEN -FIN.VLRLAN ELSE FIN.VLRLAN END AS PARA, FIN.DATLAN" +
           onde;
}

std::string Une(const std::vector<TFonte>& pFontes, std::string (*pParte)(const TFonte&)) {
    // Parts are matched by column position, so pParte has to return the same columns in the same
    // order for each source. UNION ALL keeps identical rows, which the sums depend on.
    std::string sql;
    for (const TFonte& f : pFontes)
        sql += (sql.empty() ? "" : " UNION ALL ") + pParte(f);
    return sql;
}

void DefineDocumento(TDbDataSet& pQuery, const TDocumentoFinanceiro& pDoc) {
    pQuery.ParamByName("CODFIL").SetAsString(pDoc.CodFil);
    pQuery.ParamByName("SEQUEN").SetAsString(pDoc.Sequen);
}

// Leaves the cursor on the first row, not where it was; a closed query gives 0.
double Soma(TDbDataSet& pQuery, const char* pCampo) {
    double total = 0;
    if (!pQuery.Active())
        return total;
    pQuery.First();
    while (!pQuery.Eof()) {
        total += pQuery.FieldByName(pCampo).AsFloat();
        pQuery.Next();
    }
    pQuery.First();
    return total;
}

} // namespace

TdmVisualisaLctosFinanceiros::TdmVisualisaLctosFinanceiros(TDbConnection* pConexao) : conexao_(pConexao) {
    qrInconsis.SQL().Add("SELECT COUNT(*) AS QTD FROM TL_FIN WHERE ORIGEM=:ORIGEM AND FILORI=:FILORI AND SEQORI=:SEQORI"
                         " AND FLGEST='I'");
}

TDbConnection& TdmVisualisaLctosFinanceiros::Conexao() {
    TDbConnection& c = ConexaoGeral(conexao_);
    for (TDataSet* d : DataSets())
        static_cast<TDbDataSet*>(d)->SetConnection(&c);
    return c;
}

void TdmVisualisaLctosFinanceiros::AtualizaLancamentos(const TDocumentoFinanceiro& pDoc) {
    TDbConnection& c = Conexao();
    // Checked before the transaction starts, so there is nothing to roll back when the update is
    // refused.
    if (!TfrmAtualizaFinanc::VerificaContasChequeTroco(&c)) {
        ExibeMensagem("Conta de cheque-troco não informada para alguma filial.\r\n"
                      "Verifique no KVConfig em: Outros > Filiais > Contas > Outros\r\n"
                      "Não será feito a Atualização Financeira",
                      "Aviso", TTipoMensagem::Erro);
        return;
    }
    try {
        c.StartTransaction();
        TDbQuery q(&c);
        q.SQL().Add(vendalo::SqlExpressaoBanco("AtualizaFinanceiro(:ORIGEM, :CODFIL, :SEQUEN)"));
        q.ParamByName("ORIGEM").SetAsString(pDoc.Origem);
        q.ParamByName("CODFIL").SetAsString(pDoc.CodFil);
        q.ParamByName("SEQUEN").SetAsString(pDoc.Sequen);
        q.ExecSQL();
        c.Commit();
    } catch (const std::exception& e) {
        // StartTransaction itself may have failed, leaving nothing to roll back. The error is
        // shown and not raised again, so the caller goes on and gets no sign of whether the update
        // was done.
        if (c.InTransaction())
            c.Rollback();
        ExibeMensagem(std::string("Erro atualizando financeiro. Erro: ") + e.what(), "Aviso", TTipoMensagem::Erro);
    }
}

bool TdmVisualisaLctosFinanceiros::AbreLancamentos(const TDocumentoFinanceiro& pDoc) {
    Conexao();
    const std::vector<TFonte> fontes = Fontes(OrigemLancamento(pDoc.Origem));
    qrLancamentos.Close();
    qrLancamentos.SQL().Clear();
    qrLancamentos.SQL().Add(Une(fontes, ParteLancamentos));
    DefineDocumento(qrLancamentos, pDoc);
    DefineTipos(qrLancamentos, fontes);
    qrLancamentos.Open();
    for (const char* campo : {"VLRLAN", "VLRCRT"})
        DefineFormatoCampo(qrLancamentos.FieldByName(campo), 14, 4, true, 4);
    if (qrLancamentos.IsEmpty()) {
        ExibeMensagem("Este documento não possui lançamento financeiro! Verifique!", "Atenção", TTipoMensagem::Aviso);
        qrLancamentos.Close();
        return false;
    }
    return true;
}

void TdmVisualisaLctosFinanceiros::AbreObservacao(const TDocumentoFinanceiro& pDoc) {
    Conexao();
    const TOrigemLancamento& origem = OrigemLancamento(pDoc.Origem);
    qrObservacao.Close();
    qrObservacao.SQL().Clear();
    // The selected expression depends on the parameters alone; the view decides only whether a row
    // comes back, and LIMIT 1 stops each matching posting from repeating the same text.
    qrObservacao.SQL().Add(
        std::string("SELECT COMPLEMENTODADOSFINANCEIROS(:ORIGEM, :CODFIL, :SEQUEN, :NUMPAR, :SUBPAR, 1)"
                    " AS OBSERV FROM ") +
        origem.Visao + " FIN WHERE " + kDocumento);
    // A blank instalment adds no condition and so matches any; a non-blank one must be a whole
    // number for the cast to work.
    if (!Trim(pDoc.NumPar).empty())
        qrObservacao.SQL().Add(" AND FIN.NUMPAR = CAST(:NUMPAR AS INTEGER)");
    if (!Trim(pDoc.SubPar).empty())
        qrObservacao.SQL().Add(" AND TRIM(FIN.SUBPAR) = TRIM(:SUBPAR)");
    qrObservacao.SQL().Add(" LIMIT 1");
    qrObservacao.ParamByName("ORIGEM").SetAsString(pDoc.Origem);
    DefineDocumento(qrObservacao, pDoc);
    // NUMPAR and SUBPAR are bound even when their conditions were left out, because the SELECT
    // list names both.
    qrObservacao.ParamByName("NUMPAR").SetAsString(Trim(pDoc.NumPar));
    qrObservacao.ParamByName("SUBPAR").SetAsString(pDoc.SubPar);
    qrObservacao.Open();
}

void TdmVisualisaLctosFinanceiros::AbreResultados(const TDocumentoFinanceiro& pDoc) {
    Conexao();
    const std::vector<TFonte> fontes = Fontes(OrigemLancamento(pDoc.Origem));
    // An account fills one column only. DE 100 with no PARA gives LANCAMENTO 100; PARA 100 with no
    // DE gives CONTRALANCAMENTO 100. With both, the sum goes to CONTRALANCAMENTO: DE 100 and PARA
    // -40 give 60, while DE 100 and PARA -100 give 0 and HAVING drops the account.
    const std::string lancamento = "CASE WHEN SUM(A.PARA) <> 0 THEN 0 ELSE SUM(A.DE) END";
    const std::string contra = "CASE WHEN SUM(A.PARA) <> 0 THEN SUM(A.PARA + A.DE) ELSE 0 END";
    qrResultados.Close();
    qrResultados.SQL().Clear();
    qrResultados.SQL().Add("SELECT A.CONTA, " + lancamento + " AS LANCAMENTO, " + contra +
                           " AS CONTRALANCAMENTO FROM (" + Une(fontes, ParteResultados) +
                           ") A GROUP BY A.CONTA HAVING " + lancamento + " - " + contra +
                           " <> 0 ORDER BY MIN(A.DATLAN), A.CONTA");
    DefineDocumento(qrResultados, pDoc);
    qrResultados.Open();
    for (const char* campo : {"LANCAMENTO", "CONTRALANCAMENTO"})
        DefineFormatoCampo(qrResultados.FieldByName(campo), 14, 4, true, 4);
}

int TdmVisualisaLctosFinanceiros::ContaInconsistentes(const TDocumentoFinanceiro& pDoc) {
    Conexao();
    qrInconsis.Close();
    qrInconsis.ParamByName("ORIGEM").SetAsString(pDoc.Origem);
    qrInconsis.ParamByName("FILORI").SetAsString(pDoc.CodFil);
    qrInconsis.ParamByName("SEQORI").SetAsString(pDoc.Sequen);
    qrInconsis.Open();
    // COUNT(*) without GROUP BY returns one row even when nothing matches, so the field is read
    // without an empty check.
    const int quantidade = qrInconsis.FieldByName("QTD").AsInteger();
    qrInconsis.Close();
    return quantidade;
}

double TdmVisualisaLctosFinanceiros::TotalLancamento() {
    return Soma(qrResultados, "LANCAMENTO");
}

double TdmVisualisaLctosFinanceiros::TotalContraLancamento() {
    return Soma(qrResultados, "CONTRALANCAMENTO");
}

// qrInconsis is not closed here because ContaInconsistentes closes it after reading.
void TdmVisualisaLctosFinanceiros::Fecha() {
    qrLancamentos.Close();
    qrResultados.Close();
    qrObservacao.Close();
}

void RegistraModuloVisualisaLctosFinanceiros() {
    GaranteModulo<TModuloDados<TdmVisualisaLctosFinanceiros>>("TdmVisualisaLctosFinanceiros");
}

TdmVisualisaLctosFinanceiros& dmVisualisaLctosFinanceiros() {
    return ModuloDados<TdmVisualisaLctosFinanceiros>("TdmVisualisaLctosFinanceiros");
}
