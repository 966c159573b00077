/*
 * Chooses the questions a customer is to be asked, reads the options of each and stores the
 * answers. AbrePerguntas builds its statement from the contexts and the limit in KV_CFG and opens
 * it in qrDin_Perg; AbreOpcoes then opens the options of one question. Answers are edited as
 * cached rows in qrRespCli, so AbreRespostas has to come before the edits and GravaRespostas after
 * them; until then KV_RES is unchanged.
 */
#include "sales/customers/KVDRespQuest.h"

#include "platform/db/TDbConnection.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Sessao.h"

namespace {

// The list holds at most this many questions; an unset MAXPER does not restrict beyond it.
constexpr int kMaximoLista = 201;

// The repetition periods: PERIOD and the months after which a question that repeats is asked again.
constexpr struct {
    int Periodo;
    // SQL for a number of months, compared with MONTHS_BETWEEN. The first two turn days into a
    // fraction of the current month: when it has 30 days, 1/30*15 is 0.5.
    const char* Meses;
} kPeriodos[] = {
    {0, "1/TO_NUMBER(TO_CHAR(LAST_DAY(AGORA()),'DD'))*15"},
    {1, "1/TO_NUMBER(TO_CHAR(LAST_DAY(AGORA()),'DD'))*7"},
    {2, "1"},
    {3, "2"},
    {4, "3"},
    {5, "6"},
    {6, "12"},
};

} // namespace

// Members are initialised in the order of their declaration and conexao_ comes last, so each
// dataset repeats the test for null instead of reading conexao_, which has no value yet.
TdmRespQuest::TdmRespQuest(TDbConnection* pConexao)
    : qrCliente(pConexao ? pConexao : &dmGeral().Db), qrMaxPer(pConexao ? pConexao : &dmGeral().Db),
      qrDin_Perg(pConexao ? pConexao : &dmGeral().Db), qrResp(pConexao ? pConexao : &dmGeral().Db),
      qrRespCli(pConexao ? pConexao : &dmGeral().Db), updRespCli(pConexao ? pConexao : &dmGeral().Db),
      conexao_(pConexao ? pConexao : &dmGeral().Db) {
    qrCliente.SQL().SetText("SELECT COUNT(*) AS CONTA FROM KV_CLI WHERE FILCLI = :PFILCLI AND CODCLI = :PCODCLI");
    qrMaxPer.SQL().SetText("SELECT MAXPER FROM KV_CFG");
    // asked after every save of a customer: each text is planned once per session
    for (TDbDataSet* d : {&qrCliente, &qrMaxPer, &qrDin_Perg})
        d->SetAutoPrepare(true);
    qrResp.SQL().SetText("SELECT OPC.CODOPC, OPC.NOMOPC, OPC.COMENT, PER.FILPER, PER.CODPER, PER.PRIPER, PER.MULESC"
                         "  FROM KV_PER PER LEFT JOIN KV_OPC OPC ON OPC.FILPER = PER.FILPER AND OPC.CODPER = PER.CODPER"
                         " WHERE PER.FILPER = :PFILPER AND PER.CODPER = :PCODPER ORDER BY OPC.CODOPC");
    qrRespCli.SQL().SetText("SELECT * FROM KV_RES WHERE FILCLI = :PFILCLI AND CODCLI = :PCODCLI AND DATHOR = :PDATHOR");
    qrRespCli.SetCachedUpdates(true);
    updRespCli.InsertSQL().SetText(
        "INSERT INTO KV_RES (CODFIL, FILCLI, CODCLI, FILQUE, CODQUE, FILPER, CODPER, CODOPC, NUMIQU, DATHOR, COMENT)"
        " VALUES (:CODFIL, :FILCLI, :CODCLI, :FILQUE, :CODQUE, :FILPER, :CODPER, :CODOPC, :NUMIQU, :DATHOR, :COMENT)");
    updRespCli.DeleteSQL().SetText("DELETE FROM KV_RES WHERE FILCLI = :OLD_FILCLI AND CODCLI = :OLD_CODCLI"
                                   " AND FILPER = :OLD_FILPER AND CODPER = :OLD_CODPER AND CODOPC = :OLD_CODOPC"
                                   " AND DATHOR = :OLD_DATHOR");
    // Only COMENT is written back, with the row found by its key as read; a change to another
    // column of a stored answer does not reach KV_RES.
    updRespCli.ModifySQL().SetText("UPDATE KV_RES SET COMENT = :COMENT WHERE FILCLI = :OLD_FILCLI"
                                   " AND CODCLI = :OLD_CODCLI AND FILPER = :OLD_FILPER AND CODPER = :OLD_CODPER"
                                   " AND CODOPC = :OLD_CODOPC AND DATHOR = :OLD_DATHOR");
    updRespCli.SetDataSet(&qrRespCli);
    // Fills the CODFIL that the INSERT above expects, as soon as a row is added.
    qrRespCli.AfterInsert = [](TDataSet& d) { d.FieldByName("CODFIL").SetAsString(Sessao().FilialAtual); };
}

std::vector<TDataSet*> TdmRespQuest::DataSets() {
    return {&qrCliente, &qrMaxPer, &qrDin_Perg, &qrResp, &qrRespCli};
}

bool TdmRespQuest::ClienteExiste(const std::string& pFilCli, const std::string& pCodCli) {
    qrCliente.Close();
    qrCliente.ParamByName("PFILCLI").SetAsString(pFilCli);
    qrCliente.ParamByName("PCODCLI").SetAsString(pCodCli);
    qrCliente.Open();
    // COUNT yields a row even when no customer matches, so CONTA can be read without testing
    // IsEmpty.
    const bool existe = qrCliente.FieldByName("CONTA").AsInteger() > 0;
    qrCliente.Close();
    return existe;
}

int TdmRespQuest::MaximoPerguntas() {
    qrMaxPer.Close();
    qrMaxPer.Open();
    const int maximo =
        qrMaxPer.IsEmpty() || qrMaxPer.FieldByName("MAXPER").IsNull() ? 0 : qrMaxPer.FieldByName("MAXPER").AsInteger();
    qrMaxPer.Close();
    return maximo;
}

std::string TdmRespQuest::SQLPerguntas(const TContextosQuestionario& c, int pMaximo) {
    TStringList s;
    s.Add("SELECT QUE.FILQUE, QUE.CODQUE, QUE.TITQUE, QUE.REGMKT, QUE.REGVEN, QUE.REGPRE, QUE.REGCLI, QUE.REGSAC,");
    s.Add("       QUE.REGWOR, QUE.AVISTA, PER.FILPER, PER.CODPER, PER.TITPER, PER.MSGPER, PER.OBSPER, RES.FILCLI,");
    s.Add("       RES.CODCLI, QUE.PRIPER, PER.FORREP, PER.PRIPER AS PRIPER_PER, IQU.NUMIQV");
    s.Add("  FROM KV_PER PER");
    s.Add(" INNER JOIN KV_IQU IQU ON IQU.FILPER = PER.FILPER AND IQU.CODPER = PER.CODPER");
    s.Add(" INNER JOIN KV_QUE QUE ON QUE.FILQUE = IQU.FILQUE AND QUE.CODQUE = IQU.CODQUE");
    // Grouping leaves at most one row per question, so the join does not multiply the questions.
    // The customer is filtered inside the subquery: a question without an answer stays in the list
    // with null RES columns, which the repetition test below relies on.
    s.Add("  LEFT JOIN (SELECT TRUNC(MAX(DATHOR)) AS DATHOR, FILPER, CODPER, FILCLI, CODCLI");
    s.Add("               FROM KV_RES WHERE FILCLI = :PFILCLI AND CODCLI = :PCODCLI");
    s.Add("              GROUP BY FILPER, CODPER, FILCLI, CODCLI) RES");
    s.Add("    ON RES.FILPER = PER.FILPER AND RES.CODPER = PER.CODPER");
    s.Add("  LEFT JOIN KV_CFG CFG ON RES.FILCLI = CFG.VC_FILCLI AND RES.CODCLI = CFG.VC_CODCLI");
    s.Add("WHERE PER.SIGNAT >= 0");
    s.Add("  AND TRUNC(AGORA()) BETWEEN QUE.DATINI AND QUE.DATFIM");
    // Each context set to "T" adds a condition, so with REGVEN and REGCLI both set only a
    // questionnaire marked for both passes; with none set there is no filter.
    for (const auto& [valor, coluna] : {std::pair{&c.REGMKT, "REGMKT"},
                                        {&c.REGPRE, "REGPRE"},
                                        {&c.REGVEN, "REGVEN"},
                                        {&c.REGCLI, "REGCLI"},
                                        {&c.REGSAC, "REGSAC"},
                                        {&c.REGWOR, "REGWOR"}})
        if (Trim(*valor) == "T")
            s.Add(std::string("  AND QUE.") + coluna + " = 'T'");
    // A REPETE other than 1 or 2 is offered whatever was answered; 1 and 2 are offered while
    // unanswered, and 2 also once its period has passed.
    s.Add("  AND ((PER.REPETE NOT IN (1,2)) OR");
    s.Add("       (PER.REPETE IN (1,2) AND RES.FILPER IS NULL) OR");
    s.Add("       ((PER.REPETE = 2 AND RES.FILPER IS NOT NULL) AND");
    // the months passed since the last answer: from it to now, so that a past answer counts positive
    const size_t n = std::size(kPeriodos);
    // The last period closes three brackets: the group of periods, the REPETE = 2 branch and the
    // whole condition. A PERIOD that is not in the table matches no line, so an answered question
    // with it is not asked again.
    for (size_t i = 0; i < n; ++i)
        s.Add(std::string("       ") + (i == 0 ? "(" : "") + "(PER.PERIOD = " + std::to_string(kPeriodos[i].Periodo) +
              " AND MONTHS_BETWEEN(AGORA(),RES.DATHOR) > " + kPeriodos[i].Meses + ")" + (i + 1 < n ? " OR" : ")))"));
    s.Add("       AND ((QUE.AVISTA <> 'F') OR (QUE.AVISTA = 'F' AND CFG.VC_FILCLI IS NULL))");
    s.Add(vendalo::LimiteLinhasSQL(pMaximo, "O"));
    s.Add(" ORDER BY IQU.NUMIQV ASC, QUE.PRIPER DESC, PER.FORREP DESC, PER.PRIPER DESC");
    s.Add(vendalo::LimiteLinhasSQL(pMaximo, "P"));
    return s.Text();
}

void TdmRespQuest::AbrePerguntas(const std::string& pFilCli, const std::string& pCodCli,
                                 const TContextosQuestionario& pContextos) {
    const int maximo = MaximoPerguntas();
    qrDin_Perg.Close();
    // A MAXPER of 10 limits the list to 10 rows; 0 or unset gives 201. The text is set before the
    // parameters are bound, as it is the text that brings them in.
    qrDin_Perg.SQL().SetText(SQLPerguntas(pContextos, maximo > 0 ? maximo : kMaximoLista));
    qrDin_Perg.ParamByName("PFILCLI").SetAsString(pFilCli);
    qrDin_Perg.ParamByName("PCODCLI").SetAsString(pCodCli);
    qrDin_Perg.Open();
}

void TdmRespQuest::AbreOpcoes(const std::string& pFilPer, const std::string& pCodPer) {
    qrResp.Close();
    qrResp.ParamByName("PFILPER").SetAsString(pFilPer);
    qrResp.ParamByName("PCODPER").SetAsString(pCodPer);
    qrResp.Open();
}

void TdmRespQuest::AbreRespostas(const std::string& pFilCli, const std::string& pCodCli, TDateTime pDatHor) {
    qrRespCli.Close();
    qrRespCli.ParamByName("PFILCLI").SetAsString(pFilCli);
    qrRespCli.ParamByName("PCODCLI").SetAsString(pCodCli);
    qrRespCli.ParamByName("PDATHOR").SetAsDateTime(pDatHor);
    qrRespCli.Open();
}

void TdmRespQuest::GravaRespostas() {
    TDbConnection& db = Conexao();
    // When the caller already has a transaction open, the answers join it, and commit and rollback
    // are left to the caller.
    const bool propria = !db.InTransaction();
    if (propria)
        db.StartTransaction();
    try {
        qrRespCli.ApplyUpdates();
        if (propria)
            db.Commit();
    } catch (...) {
        // InTransaction is asked again because a failed Commit may already have ended the
        // transaction.
        if (propria && db.InTransaction())
            db.Rollback();
        throw;
    }
    // Reached only when the writing succeeded; on an error the rethrow skips it, so the cached
    // changes are not marked as written.
    qrRespCli.CommitUpdates();
}

void RegistraModuloRespQuest() {
    GaranteModulo<TModuloDados<TdmRespQuest>>("TdmRespQuest");
}

TdmRespQuest& dmRespQuest() {
    return ModuloDados<TdmRespQuest>("TdmRespQuest");
}
