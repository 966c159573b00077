/*
 * Reads the open installments of a sale and records a promised payment date on the customer's
 * charge calls in KV_SUP, with KV_COB linking installments to calls. The two public queries stay
 * open between calls, while the other statements use local ones. LeCobranca leaves its row in
 * qrDin_Cob, and InserirChamado takes the person responsible, description and address from there,
 * so it must run first. Inserircobranca needs an open call to link to, either an existing one or
 * one just made by InserirChamado.
 */
#include "sales/dialogs/kvddatpro.h"

#include "platform/db/TDbField.h"
#include "platform/db/TDbParam.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace {

// Appended after an AND in statements that read KV_SUP alone, hence no table alias. LeCobranca
// spells out the same condition with the SUP prefix, so the two must change together.
// InserirChamado writes PERFIL 'C' and SITUAC 'N', which makes a new call count as open at once.
const char* const kChamadoAberto = "PERFIL = 'C' AND SITUAC IN ('A', 'N')";

// Ends before the WHERE so that LeCobranca can add more joins. The sale's own billing address
// comes first; the customer's first address by FILEND and NUMEND fills in what is null. The joins
// ON 1 = 1 keep the installment when there is no configuration row or address, and their LIMIT 1
// keeps them from multiplying it.
const char* const kCobranca =
    "SELECT VEN.FILCLI, VEN.CODCLI, VEN.CODFIL AS VEN_CODFIL, CFG.COB_FIL_GERENTE, CFG.COB_COD_GERENTE,"
    " 'Cobranca de ' || CLI.NOMCLI || CASE WHEN CLI.FLGTIP = 0 THEN ' ' || CLI.ULTNOM END AS NOME,"
    " COALESCE(VEN.FILCOB, EN.FILEND) AS FILEND, COALESCE(VEN.ENDCOB, EN.NUMEND) AS NUMEND,"
    " REC.DATVEN, REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR, REC.FLGEST"
    " FROM KV_VEN VEN"
    " JOIN KV_REC REC ON REC.CODFIL = VEN.CODFIL AND REC.SEQUEN = VEN.SEQUEN"
    " JOIN KV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI"
    " LEFT JOIN (SELECT COB_FIL_GERENTE, COB_COD_GERENTE FROM KV_CFG LIMIT 1) CFG ON 1 = 1"
    " LEFT JOIN LATERAL (SELECT E.FILEND, E.NUMEND FROM KV_END E WHERE E.FILCLI = VEN.FILCLI"
    " AND E.CODCLI = VEN.CODCLI ORDER BY E.FILEND, E.NUMEND LIMIT 1) EN ON 1 = 1";

} // namespace

TdmDataPromessa::TdmDataPromessa(TDbConnection* pConexao)
    : qrDocumento(pConexao), qrDin_Cob(pConexao), conexao_(pConexao) {
    // DATPRO and SETAR are not stored columns: each row starts with today as the promised date and
    // 'T' as SETAR. Installments with PAGAME filled are left out even when FLGEST is 'A'.
    qrDocumento.SQL().SetText(
        "SELECT VEN.CODFIL, VEN.SEQUEN, VEN.NUMNOT, VEN.NUMECF, VEN.CODSER, REC.NUMPAR, REC.SUBPAR, REC.DATVEN,"
        " REC.FLGEST, REC.VLRPAR, CAST(CURRENT_DATE AS TIMESTAMP) AS DATPRO, 'T' AS SETAR"
        " FROM KV_VEN VEN JOIN KV_REC REC ON REC.CODFIL = VEN.CODFIL AND REC.SEQUEN = VEN.SEQUEN"
        " WHERE VEN.CODFIL = :PCODFIL AND VEN.SEQUEN = :PSEQUEN AND REC.FLGEST = 'A' AND REC.PAGAME IS NULL"
        " ORDER BY REC.NUMPAR, REC.SUBPAR");
}

void TdmDataPromessa::AbreDocumento(const std::string& pCodFil, const std::string& pSequen) {
    qrDocumento.Close();
    qrDocumento.ParamByName("PCODFIL").SetAsString(pCodFil);
    qrDocumento.ParamByName("PSEQUEN").SetAsString(pSequen);
    qrDocumento.Open();
}

bool TdmDataPromessa::LeCobranca(const TPromessa& p, bool pVinculado) {
    // The text is rebuilt on each call because the link joins must stand between the base joins
    // and the WHERE. With pVinculado they are inner joins, so an installment without a link to an
    // open call gives no row and the result is false.
    std::string sql = kCobranca;
    if (pVinculado)
        sql += " JOIN KV_COB COB ON COB.FILREC = REC.CODFIL AND COB.SEQREC = REC.SEQUEN AND COB.NUMPAR = REC.NUMPAR"
               " AND COB.SUBPAR = REC.SUBPAR"
               " JOIN KV_SUP SUP ON SUP.CODFIL = COB.FILSUP AND SUP.SEQUEN = COB.SEQSUP AND SUP.PERFIL = 'C'"
               " AND SUP.SITUAC IN ('A', 'N')";
    sql += " WHERE VEN.CODFIL = :CODFIL AND VEN.SEQUEN = :SEQUEN AND REC.NUMPAR = :NUMPAR AND REC.SUBPAR = :SUBPAR";
    qrDin_Cob.Close();
    qrDin_Cob.SQL().SetText(sql);
    qrDin_Cob.ParamByName("CODFIL").SetAsString(p.CodFil);
    qrDin_Cob.ParamByName("SEQUEN").SetAsString(p.Sequen);
    // The number arrives as text: " 3" becomes 3, and text that is no number becomes 0 and so
    // looks for installment 0.
    qrDin_Cob.ParamByName("NUMPAR").SetAsInteger(StrToIntDef(Trim(p.NumPar), 0));
    qrDin_Cob.ParamByName("SUBPAR").SetAsString(p.SubPar);
    qrDin_Cob.Open();
    return !qrDin_Cob.IsEmpty();
}

bool TdmDataPromessa::TemChamadoAberto(const TPromessa& p) {
    TDbQuery q(conexao_);
    // COUNT gives one row even when nothing matches, so N can be read without an emptiness test.
    // The calls are matched by customer alone, whatever installments they are linked to.
    q.SQL().SetText(std::string("SELECT COUNT(*) AS N FROM KV_SUP WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI AND ") +
                    kChamadoAberto);
    q.ParamByName("FILCLI").SetAsString(p.FilCli);
    q.ParamByName("CODCLI").SetAsString(p.CodCli);
    q.Open();
    return q.FieldByName("N").AsInteger() > 0;
}

void TdmDataPromessa::AlteraTodosChamados(const TPromessa& p) {
    TDbQuery q(conexao_);
    // One statement moves the date on all open calls of the customer, in every branch. With none
    // open it changes no row and raises no error.
    q.SQL().SetText(std::string("UPDATE KV_SUP SET DATPRO = :DATPRO WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI AND ") +
                    kChamadoAberto);
    q.ParamByName("DATPRO").SetAsDate(p.DatPro);
    q.ParamByName("FILCLI").SetAsString(p.FilCli);
    q.ParamByName("CODCLI").SetAsString(p.CodCli);
    q.ExecSQL();
}

void TdmDataPromessa::AlteraUltimoChamado(const TPromessa& p) {
    TDbQuery q(conexao_);
    // Only the first row matters: it gives the lowest branch with an open call. With open calls
    // 001/0000000005, 001/0000000009 and 002/0000000012 the branch is 001, and the update below
    // changes 001/0000000009, although 002 holds a higher sequence.
    q.SQL().SetText(std::string("SELECT CODFIL FROM KV_SUP WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI AND ") +
                    kChamadoAberto + " ORDER BY CODFIL, SEQUEN");
    q.ParamByName("FILCLI").SetAsString(p.FilCli);
    q.ParamByName("CODCLI").SetAsString(p.CodCli);
    q.Open();
    const std::string filial = q.FieldByName("CODFIL").AsString();
    q.Close();
    TDbQuery u(conexao_);
    u.SQL().SetText(std::string("UPDATE KV_SUP SET DATPRO = :DATPRO WHERE CODFIL = :CODFIL AND SEQUEN = ("
                                "SELECT MAX(SEQUEN) FROM KV_SUP WHERE CODFIL = :CODFIL AND FILCLI = :FILCLI"
                                " AND CODCLI = :CODCLI AND ") +
                    kChamadoAberto + ")");
    u.ParamByName("DATPRO").SetAsDate(p.DatPro);
    u.ParamByName("CODFIL").SetAsString(filial);
    u.ParamByName("FILCLI").SetAsString(p.FilCli);
    u.ParamByName("CODCLI").SetAsString(p.CodCli);
    u.ExecSQL();
}

void TdmDataPromessa::InserirChamado(const TPromessa& p) {
    TDbQuery q(conexao_);
    // SEQUEN is not among the columns, so its value is left to the database and not returned here;
    // Inserircobranca finds the call again by a query of its own.
    q.SQL().SetText("INSERT INTO KV_SUP (FILCLI, CODCLI, CODFIL, DATREG, MODULO, VERSAO, SITUAC, FILRES, CODRES,"
                    " FLGCOB, CODPRI, TIPSUP, TIPCWS, CODFUN, PERFIL, DESSUP, FILEND, NUMEND, DATPRO)"
                    " VALUES (:FILCLI, :CODCLI, :CODFIL, AGORA(), 0, '-X-', 'N', :FILRES, :CODRES, 'S', 1, 0, 'A', 0,"
                    " 'C', :DESSUP, :FILEND, :NUMEND, :DATPRO)");
    q.ParamByName("FILCLI").SetAsString(p.FilCli);
    q.ParamByName("CODCLI").SetAsString(p.CodCli);
    q.ParamByName("CODFIL").SetAsString(p.Filial);
    q.ParamByName("FILRES").SetAsString(qrDin_Cob.FieldByName("COB_FIL_GERENTE").AsString());
    q.ParamByName("CODRES").SetAsString(qrDin_Cob.FieldByName("COB_COD_GERENTE").AsString());
    q.ParamByName("DESSUP").SetAsString(qrDin_Cob.FieldByName("NOME").AsString());
    q.ParamByName("FILEND").SetAsString(qrDin_Cob.FieldByName("FILEND").AsString());
    // Null when neither the sale nor the customer has an address number; the call then stores NULL
    // instead of an address 0.
    if (qrDin_Cob.FieldByName("NUMEND").IsNull())
        q.ParamByName("NUMEND").Clear();
    else
        q.ParamByName("NUMEND").SetAsInteger(qrDin_Cob.FieldByName("NUMEND").AsInteger());
    q.ParamByName("DATPRO").SetAsDate(p.DatPro);
    q.ExecSQL();
}

void TdmDataPromessa::Inserircobranca(const TPromessa& p) {
    TDbQuery q(conexao_);
    // Branch and sequence are joined into one text so that a single MAX returns both parts of the
    // same call. The branch weighs first: between 001/0000000009 and 002/0000000004 the key is
    // 0020000000004. MAX over no rows is NULL, which arrives as an empty key and stops the method.
    q.SQL().SetText(std::string("SELECT MAX(CODFIL || SEQUEN) AS CHAVE FROM KV_SUP WHERE FILCLI = :FILCLI"
                                " AND CODCLI = :CODCLI AND ") +
                    kChamadoAberto);
    q.ParamByName("FILCLI").SetAsString(p.FilCli);
    q.ParamByName("CODCLI").SetAsString(p.CodCli);
    q.Open();
    const std::string chave = q.FieldByName("CHAVE").AsString();
    q.Close();
    if (chave.empty())
        throw Exception("Nenhum chamado de cobrança aberto para o cliente.");
    TDbQuery rec(conexao_);
    // Reads the installment again with FLGEST 'A', so that one no longer open is refused. Both
    // checks come before the insert, so a failure in either leaves no link row.
    rec.SQL().SetText("SELECT REC.CODFIL, REC.SEQUEN FROM KV_REC REC WHERE REC.CODFIL = :CODFIL"
                      " AND REC.SEQUEN = :SEQUEN AND REC.NUMPAR = :NUMPAR AND REC.SUBPAR = :SUBPAR"
                      " AND REC.FLGEST = 'A'");
    rec.ParamByName("CODFIL").SetAsString(p.CodFil);
    rec.ParamByName("SEQUEN").SetAsString(p.Sequen);
    rec.ParamByName("NUMPAR").SetAsInteger(StrToIntDef(Trim(p.NumPar), 0));
    rec.ParamByName("SUBPAR").SetAsString(p.SubPar);
    rec.Open();
    if (rec.IsEmpty())
        throw Exception("Parcela em aberto não encontrada.");
    TDbQuery ins(conexao_);
    ins.SQL().SetText("INSERT INTO KV_COB (FILCLI, CODCLI, FILREC, SEQREC, NUMPAR, SUBPAR, CODFIL, DATVEN, FILSUP,"
                      " SEQSUP) VALUES (:FILCLI, :CODCLI, :FILREC, :SEQREC, :NUMPAR, :SUBPAR, :CODFIL, :DATVEN,"
                      " :FILSUP, :SEQSUP)");
    ins.ParamByName("FILCLI").SetAsString(p.FilCli);
    ins.ParamByName("CODCLI").SetAsString(p.CodCli);
    ins.ParamByName("FILREC").SetAsString(rec.FieldByName("CODFIL").AsString());
    ins.ParamByName("SEQREC").SetAsString(rec.FieldByName("SEQUEN").AsString());
    ins.ParamByName("NUMPAR").SetAsInteger(StrToIntDef(Trim(p.NumPar), 0));
    ins.ParamByName("SUBPAR").SetAsString(p.SubPar);
    ins.ParamByName("CODFIL").SetAsString(p.Filial);
    ins.ParamByName("DATVEN").SetAsDateTime(p.DatVen);
    // Copy counts from 1: "0010000000042" splits into branch "001" and sequence "0000000042". This
    // relies on CODFIL being exactly three characters wide.
    ins.ParamByName("FILSUP").SetAsString(Copy(chave, 1, 3));
    ins.ParamByName("SEQSUP").SetAsString(Copy(chave, 4, 10));
    ins.ExecSQL();
}

void TdmDataPromessa::FechaConsultas() {
    qrDocumento.Close();
    qrDin_Cob.Close();
}
