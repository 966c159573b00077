/*
 * Serves the batch search with its SQL and its results. The constructor gives the fixed statements
 * their text, while the text of qrLotes is composed afresh from the filter on every AbreLotes. The
 * opening methods close their data set, bind the values and open it again, so a new call replaces
 * the previous rows, which callers read from the public data set. ReferenciaCelula differs: it
 * hands back a string and leaves its data set closed.
 */
#include "sales/products/KVDLCLOT.h"

#include "platform/rtl/StrUtils.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/RegistroFormularios.h"
#include "shared/db/KVUSQLAD.h"

#include <cmath>
#include <memory>

namespace {

// The three sort choices, in the dialog's order.
constexpr const char* kOrdens[] = {"BATCH.FILFOR, BATCH.CODFOR, IPR.REFPRO, BATCH.NUMLOT",
                                   "IPR.REFPRO, BATCH.FILFOR, BATCH.CODFOR",
                                   "BATCH.FILFOR, BATCH.CODFOR, BATCH.NUMLOT"};

// A text of blanks alone counts as no filter. AbreLotes asks this both when it adds a clause and
// when it binds its value, so the two stay in step.
bool Preenchido(const std::string& s) {
    return !Trim(s).empty();
}

} // namespace

// Conexao is declared before the data sets in the class, so it is already initialised when they
// take it; moving it below them would hand them an unset pointer. Without pConexao it is the
// connection of dmGeral().
TdmAchaLot::TdmAchaLot(TDbConnection* pConexao)
    : Conexao(pConexao ? pConexao : &dmGeral().Db), qrLotesCelula(Conexao), qrCelula(Conexao), qrLotes(Conexao),
      qrSaldo(Conexao), qrReferencia(Conexao), qrFornecedor(Conexao) {
    qrLotesCelula.Name = "qrLotesCelula";
    qrCelula.Name = "qrCelula";
    qrLotes.Name = "qrLotes";
    qrSaldo.Name = "qrSaldo";
    qrReferencia.Name = "qrReferencia";
    qrFornecedor.Name = "qrFornecedor";
    // the stock cell: the same product and colour, in the size that keeps a packaged size's stock (the view's
    // CODSAL, from the cell's sub-grade)
    qrLotesCelula.SQL().SetText(
        "SELECT BATCH.CODFIL, BATCH.SEQUEN, BATCH.FILFOR, BATCH.CODFOR, IPR2.REFPRO, BATCH.NUMLOT, BATCH.PERABA,\n"
        "VFOR.NOMCLI, VFOR.ULTNOM, BATCH.FLGPON\n"
        "FROM TV_IPR IPR\n"
        "INNER JOIN TV_IPR IPR2 ON IPR2.FILMAT = IPR.FILMAT AND IPR2.CODMAT = IPR.CODMAT AND IPR2.CODCOR = IPR.CODCOR\n"
        "AND IPR2.CODTAM = COALESCE(IPR.CODSAL, IPR.CODTAM)\n"
        "INNER JOIN KV_LOT BATCH ON BATCH.FILMAT = IPR2.FILMAT AND BATCH.CODMAT = IPR2.CODMAT\n"
        "AND BATCH.CODCOR = IPR2.CODCOR AND BATCH.CODTAM = IPR2.CODTAM\n"
        "LEFT JOIN TV_FOR VFOR ON VFOR.FILCLI = BATCH.FILFOR AND VFOR.CODCLI = BATCH.CODFOR\n"
        "WHERE IPR.FILMAT = :FILMAT AND IPR.CODMAT = :CODMAT AND IPR.CODCOR = :CODCOR AND IPR.CODTAM = :CODTAM\n"
        "AND BATCH.LOTATI = 'T' AND BATCH.NUMLOT = :NUMLOT\n"
        "ORDER BY BATCH.FILFOR, BATCH.CODFOR, BATCH.CODFIL, BATCH.SEQUEN");
    qrCelula.SQL().SetText("SELECT IPR.REFPRO FROM TV_IPR IPR\n"
                           "WHERE IPR.FILMAT = :FILMAT AND IPR.CODMAT = :CODMAT AND IPR.CODCOR = :CODCOR\n"
                           "AND IPR.CODTAM = :CODTAM");
    qrSaldo.SQL().SetText("SELECT SLT.CODFIL, MUL.DESMUL, SLT.QTDEST, SLT.RESERV\n"
                          "FROM TV_SLT SLT\n"
                          "INNER JOIN TD_MUL MUL ON MUL.CODTAB = SLT.CODMUL\n"
                          "WHERE SLT.FILLOT = :FILLOT AND SLT.SEQLOT = :SEQLOT AND SLT.QTDEST <> 0\n"
                          "ORDER BY SLT.CODFIL");
    // A null CODSAL leaves the cell itself: size 10 with CODSAL 2 gives the descriptions of size
    // 2, with no CODSAL those of size 10.
    qrReferencia.SQL().SetText(
        "SELECT IPR2.REFPRO, IPR2.DESMAT, IPR2.ESPMAT, IPR2.NOMDIV, IPR2.NOMSUB\n"
        "FROM TV_IPR IPR\n"
        "INNER JOIN TV_IPR IPR2 ON IPR2.FILMAT = IPR.FILMAT AND IPR2.CODMAT = IPR.CODMAT AND IPR2.CODCOR = IPR.CODCOR\n"
        "AND IPR2.CODTAM = COALESCE(IPR.CODSAL, IPR.CODTAM)\n"
        "WHERE IPR.REFPRO = :REFPRO");
    qrFornecedor.SQL().SetText("SELECT NOMCLI, ULTNOM FROM KV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
}

// More than one row can come back, as neither supplier nor branch is part of the search. The outer
// join to TV_FOR keeps a batch whose supplier is not in that view.
void TdmAchaLot::AbreLotesCelula(const std::string& pFilMat, const std::string& pCodMat, const std::string& pCodCor,
                                 const std::string& pCodTam, const std::string& pNumLot) {
    qrLotesCelula.Close();
    qrLotesCelula.ParamByName("FILMAT").SetAsString(pFilMat);
    qrLotesCelula.ParamByName("CODMAT").SetAsString(pCodMat);
    qrLotesCelula.ParamByName("CODCOR").SetAsString(pCodCor);
    qrLotesCelula.ParamByName("CODTAM").SetAsString(pCodTam);
    qrLotesCelula.ParamByName("NUMLOT").SetAsString(pNumLot);
    qrLotesCelula.Open();
}

std::string TdmAchaLot::ReferenciaCelula(const std::string& pFilMat, const std::string& pCodMat,
                                         const std::string& pCodCor, const std::string& pCodTam) {
    qrCelula.Close();
    qrCelula.ParamByName("FILMAT").SetAsString(pFilMat);
    qrCelula.ParamByName("CODMAT").SetAsString(pCodMat);
    qrCelula.ParamByName("CODCOR").SetAsString(pCodCor);
    qrCelula.ParamByName("CODTAM").SetAsString(pCodTam);
    qrCelula.Open();
    // The value is copied out before Close, which ends the access to the row.
    const std::string r = qrCelula.IsEmpty() ? std::string() : qrCelula.FieldByName("REFPRO").AsString();
    qrCelula.Close();
    return r;
}

void TdmAchaLot::AbreLotes(const TFiltroLote& f) {
    qrLotes.Close();
    TSqlAdd sql(&qrLotes.Query(), true);
    sql.ClearSQL();
    sql.Add("SELECT TAB.* FROM (");
    // A batch with three KV_ICO rows comes out of the joins below three times. DISTINCT folds
    // these into one row, which works because no column of KV_ICO or KV_COM is selected; adding
    // one could bring the repeats back.
    sql.Add("SELECT DISTINCT IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT, IPR.NOMDIV, IPR.NOMSUB, BATCH.CODFIL, BATCH.SEQUEN,");
    sql.Add("BATCH.FILFOR, BATCH.CODFOR, BATCH.NUMLOT, BATCH.DATVAL, BATCH.TONALI, BATCH.TAMANH, BATCH.FLGPON,");
    sql.Add("BATCH.PERABA, VFOR.NOMCLI AS NOMFOR, VFOR.ULTNOM AS ULTNOMFOR, BATCH.LOTATI");
    sql.Add("FROM KV_LOT BATCH");
    sql.Add("INNER JOIN TV_IPR IPR ON IPR.FILMAT = BATCH.FILMAT AND IPR.CODMAT = BATCH.CODMAT");
    sql.Add("AND IPR.CODCOR = BATCH.CODCOR AND IPR.CODTAM = BATCH.CODTAM");
    sql.Add("INNER JOIN TV_FOR VFOR ON VFOR.FILCLI = BATCH.FILFOR AND VFOR.CODCLI = BATCH.CODFOR");
    // Outer joins, so that a batch without such rows still appears; a filter on a COM column then
    // drops it, because null equals nothing.
    sql.Add("LEFT JOIN KV_ICO ICO ON ICO.FILLOT = BATCH.CODFIL AND ICO.SEQLOT = BATCH.SEQUEN");
    sql.Add("LEFT JOIN KV_COM COM ON COM.CODFIL = ICO.CODFIL AND COM.SEQUEN = ICO.SEQUEN");
    sql.Add("WHERE 1=1");
    sql.Add("AND IPR.REFPRO = :REFPRO", Preenchido(f.Referencia));
    const bool fornecedor = Preenchido(f.FilFor) && Preenchido(f.CodFor);
    sql.Add("AND BATCH.FILFOR = :FILFOR AND BATCH.CODFOR = :CODFOR", fornecedor);
    sql.Add("AND BATCH.NUMLOT = :NUMLOT", Preenchido(f.NumLot));
    sql.Add("AND COM.CODSER = :CODSER", Preenchido(f.Serie));
    sql.Add("AND COM.SUBSER = :SUBSER", Preenchido(f.SubSerie));
    sql.Add("AND COM.NUMNOT = :NUMNOT", Preenchido(f.NumNota));
    sql.Add("AND BATCH.DATVAL BETWEEN :DATINI AND :DATFIM", f.Validade);
    // The balance is the total over all the batch's TV_SLT rows: 5 and -5 give 0 and the batch is
    // left out. COALESCE makes a batch with no row count as 0 too.
    sql.Add("AND (SELECT COALESCE(SUM(SLT.QTDEST), 0) FROM TV_SLT SLT"
            " WHERE SLT.FILLOT = BATCH.CODFIL AND SLT.SEQLOT = BATCH.SEQUEN) > 0",
            f.SomenteSaldoPositivo);
    sql.Add("AND BATCH.LOTATI = 'T'", !f.LotesInativos);
    // An Ordem outside 0 to 2, such as -1 or 3, falls back to the first order. With DISTINCT the
    // sort columns have to be in the select list, as those of kOrdens are.
    sql.Add(std::string("ORDER BY ") + kOrdens[f.Ordem >= 0 && f.Ordem < 3 ? f.Ordem : 0]);
    sql.Add(") TAB");
    sql.MoveToQuery();
    if (Preenchido(f.Referencia))
        sql.SetParam("REFPRO", Trim(f.Referencia));
    if (fornecedor) {
        sql.SetParam("FILFOR", f.FilFor);
        sql.SetParam("CODFOR", f.CodFor);
    }
    if (Preenchido(f.NumLot))
        sql.SetParam("NUMLOT", Trim(f.NumLot));
    if (Preenchido(f.Serie))
        sql.SetParam("CODSER", f.Serie);
    if (Preenchido(f.SubSerie))
        sql.SetParam("SUBSER", f.SubSerie);
    if (Preenchido(f.NumNota))
        sql.SetParam("NUMNOT", f.NumNota);
    if (f.Validade) {
        // Whole days, both ends included: the fraction of a TDateTime is the time of day, so an
        // initial 100.6 becomes 100.0, and a final 101.25 becomes 101 + 86399/86400, which is
        // 23:59:59 of that day.
        sql.SetParam("DATINI", TDateTime(std::floor(f.Inicial.Val)));
        sql.SetParam("DATFIM", TDateTime(std::floor(f.Final.Val) + 86399.0 / 86400.0));
    }
    qrLotes.Open();
}

void TdmAchaLot::AbreSaldo(const std::string& pFilLot, const std::string& pSeqLot) {
    qrSaldo.Close();
    qrSaldo.ParamByName("FILLOT").SetAsString(pFilLot);
    qrSaldo.ParamByName("SEQLOT").SetAsString(pSeqLot);
    qrSaldo.Open();
    DefineFormatoCampo(qrSaldo.FieldByName("QTDEST"), 12, 4, true, 0);
    DefineFormatoCampo(qrSaldo.FieldByName("RESERV"), 12, 4, true, 0);
}

// Leaves the data set open so that the caller can read the descriptions; the reference is bound as
// given, without trimming.
bool TdmAchaLot::AbreReferencia(const std::string& pReferencia) {
    qrReferencia.Close();
    qrReferencia.ParamByName("REFPRO").SetAsString(pReferencia);
    qrReferencia.Open();
    return !qrReferencia.IsEmpty();
}

bool TdmAchaLot::AbreFornecedor(const std::string& pFilCli, const std::string& pCodCli) {
    qrFornecedor.Close();
    qrFornecedor.ParamByName("FILCLI").SetAsString(pFilCli);
    qrFornecedor.ParamByName("CODCLI").SetAsString(pCodCli);
    qrFornecedor.Open();
    return !qrFornecedor.IsEmpty();
}

void RegistraModuloAchaLot() {
    GaranteModulo<TModuloDados<TdmAchaLot>>("TdmAchaLot");
}

// The name has to match the one given in RegistraModuloAchaLot, as the module is looked up by it.
TdmAchaLot& dmAchaLot() {
    return ModuloDados<TdmAchaLot>("TdmAchaLot");
}
