// Blocks U, A and B, the header copies, and the blocks whose builders live elsewhere.
#include "fiscal/dataaccess/signatures/KVUConfereAssinatura.h"
#include "fiscal/paf/generator/KVURegistrosFiscora.h"
#include "fiscal/paf/generator/KVURegistrosFiscora_comum.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TrimView.h"

#include <cmath>
#include <unordered_map>

using registrosfiscora::TConexaoPropria;

namespace {

// The columns of a view row's access register under its prefix ("UID_DECF_").
struct TCamposAcesso {
    // Addresses of field objects that belong to the query, so a TCamposAcesso must not outlive it;
    // the code relies on these objects staying in place while the cursor moves.
    const TDbField *CodUid, *UserOs, *DatOpe, *NomMaq, *VerBas, *VerSis, *NomSis, *SessionId, *CodEmp, *Assina;

    // The prefix goes in front of each column name, so "UID_LID_" reads "UID_LID_CODUID",
    // "UID_LID_USEROS" and so on. One constructor thus serves the three access registers of the
    // view.
    TCamposAcesso(TDbQuery& q, const std::string& p)
        : CodUid(&q.FieldByName(p + "CODUID")), UserOs(&q.FieldByName(p + "USEROS")),
          DatOpe(&q.FieldByName(p + "DATOPE")), NomMaq(&q.FieldByName(p + "NOMMAQ")),
          VerBas(&q.FieldByName(p + "VERBAS")), VerSis(&q.FieldByName(p + "VERSIS")),
          NomSis(&q.FieldByName(p + "NOMSIS")), SessionId(&q.FieldByName(p + "SESSION_ID")),
          CodEmp(&q.FieldByName(p + "CODEMP")), Assina(&q.FieldByName(p + "ASSINA")) {}

    // Copies the values of the row under the cursor into the structure that the signature checks
    // take, so it has to be called again for each row.
    TAcessoAssinatura Le() const {
        TAcessoAssinatura a;
        a.CodUid = CodUid->AsInteger();
        a.UserOs = UserOs->AsString();
        a.DatOpe = DatOpe->AsDateTime();
        a.NomMaq = NomMaq->AsString();
        a.VerBas = VerBas->AsInteger();
        a.VerSis = VerSis->AsString();
        a.NomSis = NomSis->AsString();
        a.SessionId = SessionId->AsInteger();
        a.CodEmp = CodEmp->AsString();
        a.Assina = Assina->AsString();
        return a;
    }
};

// The view's columns, found once.
struct TColunasA2 {
    // These six decide the listed record: three choose its type, the others give its date, means
    // of payment and amount. The columns further down feed the signature checks in Valida.
    const TDbField *DATOPE, *TIPDOC, *CODSER, *TIPOPE, *MEIO_PAGAMENTO, *VLROPE;
    // One access register for each of the three signed rows joined in a view row.
    TCamposAcesso UidDecf, UidLid, UidOpe;
    const TDbField *DECF_FILECF, *DECF_NUMECF, *DECF_SERECF, *DECF_ECFMFA, *DECF_ECFTIP, *DECF_MARECF, *DECF_MODECF,
        *DECF_VSWECF, *DECF_DSWECF, *DECF_CODORI, *DECF_ASSINA;
    const TDbField *LID_CODFIL, *LID_NUMECF, *LID_TIPDOC, *LID_TRN_ID, *LID_CONCCF, *LID_CONCOO, *LID_CONGNF,
        *LID_CONCDC, *LID_CONGRG, *LID_DATHOR, *LID_DATFIS, *LID_ASSINA;
    const TDbField *OPE_CODFIL, *OPE_NUMECF, *OPE_FILREC, *OPE_SEQREC, *OPE_FILCCC, *OPE_SEQCCC, *OPE_FILCHR,
        *OPE_SEQCHR, *OPE_FILFIN, *OPE_SEQFIN, *OPE_FILTEF, *OPE_SEQTEF, *OPE_FILDOP, *OPE_SEQDOP, *OPE_DOCTRO,
        *OPE_FILUSU, *OPE_CODUSU, *OPE_TRN_ID, *OPE_CARTAO, *OPE_OUTROS, *OPE_CAMBIO, *OPE_VLROPE, *OPE_ASSINA;

    // PAF_A2 builds this after opening the query and once for all its rows, so the loop reads
    // columns through pointers and does no lookup by name.
    explicit TColunasA2(TDbQuery& q) : UidDecf(q, "UID_DECF_"), UidLid(q, "UID_LID_"), UidOpe(q, "UID_OPE_") {
        auto f = [&q](const char* n) { return &q.FieldByName(n); };
        DATOPE = f("DATOPE");
        TIPDOC = f("TIPDOC");
        CODSER = f("CODSER");
        TIPOPE = f("TIPOPE");
        MEIO_PAGAMENTO = f("MEIO_PAGAMENTO");
        VLROPE = f("VLROPE");
        DECF_FILECF = f("DECF_FILECF");
        DECF_NUMECF = f("DECF_NUMECF");
        DECF_SERECF = f("DECF_SERECF");
        DECF_ECFMFA = f("DECF_ECFMFA");
        DECF_ECFTIP = f("DECF_ECFTIP");
        DECF_MARECF = f("DECF_MARECF");
        DECF_MODECF = f("DECF_MODECF");
        DECF_VSWECF = f("DECF_VSWECF");
        DECF_DSWECF = f("DECF_DSWECF");
        DECF_CODORI = f("DECF_CODORI");
        DECF_ASSINA = f("DECF_ASSINA");
        LID_CODFIL = f("LID_CODFIL");
        LID_NUMECF = f("LID_NUMECF");
        LID_TIPDOC = f("LID_TIPDOC");
        LID_TRN_ID = f("LID_TRN_ID");
        LID_CONCCF = f("LID_CONCCF");
        LID_CONCOO = f("LID_CONCOO");
        LID_CONGNF = f("LID_CONGNF");
        LID_CONCDC = f("LID_CONCDC");
        LID_CONGRG = f("LID_CONGRG");
        LID_DATHOR = f("LID_DATHOR");
        LID_DATFIS = f("LID_DATFIS");
        LID_ASSINA = f("LID_ASSINA");
        OPE_CODFIL = f("OPE_CODFIL");
        OPE_NUMECF = f("OPE_NUMECF");
        OPE_FILREC = f("OPE_FILREC");
        OPE_SEQREC = f("OPE_SEQREC");
        OPE_FILCCC = f("OPE_FILCCC");
        OPE_SEQCCC = f("OPE_SEQCCC");
        OPE_FILCHR = f("OPE_FILCHR");
        OPE_SEQCHR = f("OPE_SEQCHR");
        OPE_FILFIN = f("OPE_FILFIN");
        OPE_SEQFIN = f("OPE_SEQFIN");
        OPE_FILTEF = f("OPE_FILTEF");
        OPE_SEQTEF = f("OPE_SEQTEF");
        OPE_FILDOP = f("OPE_FILDOP");
        OPE_SEQDOP = f("OPE_SEQDOP");
        OPE_DOCTRO = f("OPE_DOCTRO");
        OPE_FILUSU = f("OPE_FILUSU");
        OPE_CODUSU = f("OPE_CODUSU");
        OPE_TRN_ID = f("OPE_TRN_ID");
        OPE_CARTAO = f("OPE_CARTAO");
        OPE_OUTROS = f("OPE_OUTROS");
        OPE_CAMBIO = f("OPE_CAMBIO");
        OPE_VLROPE = f("OPE_VLROPE");
        OPE_ASSINA = f("OPE_ASSINA");
    }

    // The printer, fiscal-document and cash-operation rows, in this order; the first failure decides.
    bool Valida() const {
        // The arguments go by position and most are text, so two swapped columns would still
        // compile and change what is checked. Keep their order in step with the function's
        // declaration.
        if (!ConfereAssinaturaTD_ECF(UidDecf.Le(), DECF_ASSINA->AsString(), DECF_FILECF->AsString(),
                                     DECF_NUMECF->AsString(), DECF_SERECF->AsString(), DECF_ECFMFA->AsString(),
                                     DECF_ECFTIP->AsString(), DECF_MARECF->AsString(), DECF_MODECF->AsString(),
                                     DECF_VSWECF->AsString(), DECF_DSWECF->AsDateTime(), DECF_CODORI->AsString()))
            return false;
        // The order here is not that of the members: LID_TIPDOC follows the four counters, and
        // LID_CONGRG stands between the two dates.
        if (!ConfereAssinaturaKV_LID(UidLid.Le(), LID_ASSINA->AsString(), LID_CODFIL->AsString(),
                                     LID_NUMECF->AsString(), LID_TRN_ID->AsInt64(), LID_CONCCF->AsInteger(),
                                     LID_CONCOO->AsInteger(), LID_CONGNF->AsInteger(), LID_CONCDC->AsInteger(),
                                     LID_TIPDOC->AsString(), LID_DATHOR->AsDateTime(), LID_CONGRG->AsInteger(),
                                     LID_DATFIS->AsDateTime()))
            return false;
        // Reached when the two checks above have passed, so this result is the result of the whole
        // view row.
        return ConfereAssinaturaKV_OPE(
            UidOpe.Le(), OPE_ASSINA->AsString(), OPE_CODFIL->AsString(), OPE_NUMECF->AsString(), OPE_TRN_ID->AsInt64(),
            OPE_VLROPE->AsFloat(), OPE_FILREC->AsString(), OPE_SEQREC->AsString(), OPE_FILCCC->AsString(),
            OPE_SEQCCC->AsString(), OPE_FILCHR->AsString(), OPE_SEQCHR->AsString(), OPE_FILFIN->AsString(),
            OPE_SEQFIN->AsString(), OPE_FILTEF->AsString(), OPE_SEQTEF->AsString(), OPE_CARTAO->AsInteger(),
            OPE_OUTROS->AsInteger(), OPE_CAMBIO->AsInteger(), OPE_FILDOP->AsString(), OPE_SEQDOP->AsString(),
            OPE_DOCTRO->AsString(), OPE_FILUSU->AsString(), OPE_CODUSU->AsString());
    }
};

// "1" fiscal coupon, "2" non-fiscal voucher, "3" other fiscal document; empty: the row is not listed.
char TipoDocumentoA2(std::string_view pTipDoc, std::string_view pCodSer, std::string_view pTipOpe) {
    // The series splits the sales: "RV", "CF", "VEN" gives '1', and the same with another series
    // gives '3'. An "RV" row of another operation matches neither test and ends in the last
    // return.
    if (pTipDoc == "RV" && pTipOpe == "VEN")
        return pCodSer == "CF" ? '1' : '3';
    // Series and operation play no part for "CN".
    if (pTipDoc == "CN")
        return '2';
    // The null character stands for no type; PAF_A2 tests for it and passes over the row.
    return '\0';
}

} // namespace

// Returns the header record and hands its CNPJ back through pCNPJ as well, so that the caller has
// it without reading the record.
TRegistroU1 TRegistrosFiscora::PAF_U1(std::string& pCNPJ, bool pEvidencia_Tabelas_DAV) {
    return ComPrefixo("ERRO ao gerar relatório Registro U1:", [&] {
        TRegistroU1 u1;
        {
            // The inner block limits the life of the connection: the query goes first, then the
            // clone with its transaction, both before VerificaTabelas runs.
            TConexaoPropria clone(fDBLojane);
            auto q = clone.Query();
            q->SQL().Add("SELECT FIL.CGCFIL, FIL.IE_FIL, FIL.RAZSOC, FIL.INSMUN, FIL.UFLOJA FROM TD_FIL FIL"
                         " WHERE FIL.CODFIL = :CODFIL");
            q->ParamByName("CODFIL").SetAsString(fFilial);
            q->Open();
            // An unknown branch is no error here: the record keeps its initial values and the
            // steps below still run.
            if (!q->IsEmpty()) {
                u1.RAZAOSOCIAL = q->FieldByName("RAZSOC").AsString();
                u1.CNPJ = q->FieldByName("CGCFIL").AsString();
                u1.IE = q->FieldByName("IE_FIL").AsString();
                u1.IM = q->FieldByName("INSMUN").AsString();
                u1.UF = q->FieldByName("UFLOJA").AsString();
            }
        }
        // Stands outside the test above, so the caller's value is replaced even when no branch row
        // was found.
        pCNPJ = u1.CNPJ;
        // VerificaTabelas is on the left so that it runs whatever the flag says; with the operands
        // swapped, a true flag would skip the call. Either one being true marks the record.
        u1.InclusaoExclusao = VerificaTabelas(TTabelasEvidencia().set()) || pEvidencia_Tabelas_DAV;
        return u1;
    });
}

// Gives a fresh record with the six header fields of the one received; PAF_B and PAF_D build their
// first records from it. The copy goes field by field, so a field added to TRegistroX1 reaches
// those blocks only if it is added here too.
TRegistroX1 TRegistrosFiscora::PAF_X1(const TRegistroX1& pRegistroX1) {
    return ComPrefixo("ERRO ao gerar Objeto do Bloco X:", [&] {
        TRegistroX1 x1;
        x1.UF = pRegistroX1.UF;
        x1.CNPJ = pRegistroX1.CNPJ;
        x1.IE = pRegistroX1.IE;
        x1.IM = pRegistroX1.IM;
        x1.RAZAOSOCIAL = pRegistroX1.RAZAOSOCIAL;
        x1.InclusaoExclusao = pRegistroX1.InclusaoExclusao;
        return x1;
    });
}

// Folds the view's rows into one record per day, means of payment and document type, adding the
// amounts and joining the signature results. Records are appended to pLista in the order in which
// their keys first turn up.
void TRegistrosFiscora::PAF_A2(TRegistroA2List& pLista) {
    ComPrefixo("ERRO ao gerar relatório Registro A2:", [&] {
        // The period is worked out before the connection is cloned, so bad dates fail without
        // opening one, and under a message of their own.
        const std::string periodo = ComPrefixo("ERRO ao interpretar parâmetros de entrada:",
                                               [&] { return PeriodoPAF("DATFIS", fDataInicial, fDataFinal); });
        TConexaoPropria clone(fDBLojane);
        auto q = clone.Query();
        // The period filters on DATFIS while the records are grouped by DATOPE. The sort decides
        // the order of the list, because a record is made at the first row of its key.
        q->SQL().Add("SELECT * FROM TV_REGISTROSFISCORA_A2 WHERE CODFIL = :CODFIL AND " + periodo +
                     " ORDER BY DATOPE, TIPDOC, CODSER, TIPOPE, MEIO_PAGAMENTO");
        q->ParamByName("CODFIL").SetAsString(fFilial);
        q->SetReadOnly(true);
        q->Open();
        if (q->IsEmpty())
            return;
        // Holds pointers into q's fields, so it is built after Open and used within the life of q.
        const TColunasA2 c(*q);
        // The record of a day, means and type, as the list would find it first.
        struct TChave {
            // The whole part of the date-time; the time of day is left out of the key.
            int64_t Dia;
            std::string Meio;
            char Tipo;
            bool operator==(const TChave& o) const { return Dia == o.Dia && Meio == o.Meio && Tipo == o.Tipo; }
        };
        // Mixes the three parts of the key. Two keys with the same hash cost time but are not
        // merged, because operator== compares all three.
        struct THash {
            size_t operator()(const TChave& k) const {
                return std::hash<int64_t>{}(k.Dia) ^ (std::hash<std::string>{}(k.Meio) * 31) ^
                       static_cast<size_t>(k.Tipo);
            }
        };
        // The map borrows the records and pLista owns them. This needs a list whose records stay
        // at their address while New adds others.
        std::unordered_map<TChave, TRegistroA2*, THash> porChave;
        for (; !q->Eof(); q->Next()) {
            // The three codes are trimmed so that blanks around them in the view do not spoil the
            // comparisons with "RV", "CF" or "VEN".
            const char tipo =
                TipoDocumentoA2(TrimView(c.TIPDOC->Text()), TrimView(c.CODSER->Text()), TrimView(c.TIPOPE->Text()));
            // Comes before the signature check, so a row that is not listed costs no check and
            // cannot turn a record invalid.
            if (tipo == '\0')
                continue;
            // Checked for each listed row, also for one that is merely added to an existing
            // record.
            const bool valido = c.Valida();
            const TDateTime datope = c.DATOPE->AsDateTime();
            // A date-time of 45000.75 gives day 45000, so sales at different hours of one day fall
            // into the same record.
            TChave chave{static_cast<int64_t>(std::floor(datope.Val)), std::string(TrimView(c.MEIO_PAGAMENTO->Text())),
                         tipo};
            // Each amount becomes a Currency before it is added, so the sum does not run in
            // floating point.
            const Currency valor(c.VLROPE->AsFloat());
            auto achado = porChave.find(chave);
            if (achado != porChave.end()) {
                TRegistroA2& a2 = *achado->second;
                a2.VL += valor;
                // Once false the flag stays false: rows that check true, false, true leave the
                // record invalid.
                if (a2.RegistroValido)
                    a2.RegistroValido = valido;
                continue;
            }
            TRegistroA2& a2 = pLista.New();
            // Keeps the time of the row that made the record. As rows come sorted by DATOPE, that
            // is the earliest listed one: with rows at 08:10 and 15:30, DT holds 08:10.
            a2.DT = datope;
            a2.MEIO_PGTO = chave.Meio;
            // The parentheses matter: they give one character, where braces would build a string
            // of two.
            a2.TIPO_DOC = std::string(1, tipo);
            a2.VL = valor;
            a2.RegistroValido = valido;
            // Comes last because it moves the key away, and MEIO_PGTO above still needed the text
            // in it.
            porChave.emplace(std::move(chave), &a2);
        }
    });
}

// Lists the seal changes of the period's pumps and nozzles, one record per row of the query, with
// no merging as in PAF_A2.
void TRegistrosFiscora::PAF_B2(TRegistroB2List& pLista) {
    ComPrefixo("ERRO ao gerar relatório Registro B2:", [&] {
        // The column carries its table alias because the query below joins several tables.
        const std::string periodo = ComPrefixo("ERRO ao interpretar parâmetros de entrada:",
                                               [&] { return PeriodoPAF("LAC.DATAPL", fDataInicial, fDataFinal); });
        TConexaoPropria clone(fDBLojane);
        auto q = clone.Query();
        q->SQL().Add("SELECT FIL.CGCFIL, SUBSTR(TO_CHAR(BIC.SEQFIL), 1, 3) AS SEQFIL, BOM.NUMBOM, LAC.MOTAPL,");
        q->SQL().Add("       LAC.CNPRES, LAC.CPFTEC, LAC.DATAPL, SUBSTR(LAC.NUMLAC, 1, 15) AS NUMLAC, LAC.ENCINI,");
        // FILLAC and SEQLAC point to another row of the same table, the seal replaced by this one.
        // The subquery must find at most one row, so CODFIL and SEQUEN together have to identify a
        // seal; when it finds none, LACREM is null.
        q->SQL().Add("       LAC.ENCFIM, (SELECT SUBSTR(REM.NUMLAC, 1, 15) FROM KV_LAC REM");
        q->SQL().Add("                     WHERE REM.CODFIL = LAC.FILLAC AND REM.SEQUEN = LAC.SEQLAC) AS LACREM");
        q->SQL().Add("  FROM KV_LAC LAC");
        q->SQL().Add(" INNER JOIN TD_BIC BIC ON LAC.CODBIC = BIC.CODTAB");
        q->SQL().Add(" INNER JOIN TD_BOM BOM ON BIC.CODBOM = BOM.CODTAB");
        q->SQL().Add(" INNER JOIN TD_FIL FIL ON FIL.CODFIL = LAC.CODFIL");
        // The test on FILLAC keeps the rows that point to an earlier seal, without which there
        // would be no number to list as the one before.
        q->SQL().Add(" WHERE LAC.FILLAC IS NOT NULL AND LAC.TIPMAN = 'P' AND LAC.CODFIL = :CODFIL");
        q->SQL().Add("   AND " + periodo);
        // TRUNC drops the time, so within a day the rows go by pump and nozzle and not by hour.
        // The qualified BIC.SEQFIL sorts by the column itself, not by the three-character text
        // selected under that name.
        q->SQL().Add(" ORDER BY TRUNC(LAC.DATAPL), BOM.NUMBOM, BIC.SEQFIL");
        q->ParamByName("CODFIL").SetAsString(fFilial);
        q->Open();
        for (; !q->Eof(); q->Next()) {
            TRegistroB2& b2 = pLista.New();
            b2.BOMBA = q->FieldByName("NUMBOM").AsString();
            b2.BICO = q->FieldByName("SEQFIL").AsString();
            b2.DATA = q->FieldByName("DATAPL").AsDateTime();
            // The full date-time goes into both fields; neither is cut to its own part here.
            b2.HORA = b2.DATA;
            b2.MOTIVO = q->FieldByName("MOTAPL").AsString();
            b2.CNPJ_EMPRESA = q->FieldByName("CNPRES").AsString();
            b2.CPF_TECNICO = q->FieldByName("CPFTEC").AsString();
            // The number from the subquery is the old seal; the row's own NUMLAC is the new one.
            b2.NRO_LACRE_ANTES = q->FieldByName("LACREM").AsString();
            b2.NRO_LACRE_APOS = q->FieldByName("NUMLAC").AsString();
            b2.ENCERRANTE_ANTES = Currency(q->FieldByName("ENCINI").AsFloat());
            b2.ENCERRANTE_APOS = Currency(q->FieldByName("ENCFIM").AsFloat());
            b2.RegistroValido = true;
        }
    });
}

// pCNPJ is an output, filled by PAF_U1 on the way.
std::unique_ptr<TPAF_U> TRegistrosFiscora::PAF_U(std::string& pCNPJ, bool pEvidencia_Tabelas_DAV) {
    return ComPrefixo("ERRO ao gerar relatório Bloco U:", [&] {
        auto w = std::make_unique<TPAF_U>();
        w->RegistroU1() = PAF_U1(pCNPJ, pEvidencia_Tabelas_DAV);
        return w;
    });
}

std::unique_ptr<TPAF_A> TRegistrosFiscora::PAF_A() {
    return ComPrefixo("ERRO ao gerar relatório Bloco A:", [&] {
        auto w = std::make_unique<TPAF_A>();
        // The rows are written straight into the list that the block owns, so nothing is copied
        // afterwards.
        PAF_A2(w->RegistroA2());
        return w;
    });
}

std::unique_ptr<TPAF_B> TRegistrosFiscora::PAF_B(const TRegistroX1& pRegistroX1) {
    return ComPrefixo("ERRO ao gerar relatório Bloco B:", [&] {
        auto w = std::make_unique<TPAF_B>();
        // The cast assigns just the TRegistroX1 part of the record; whatever the B1 type adds to
        // it keeps its initial value.
        static_cast<TRegistroX1&>(w->RegistroB1()) = PAF_X1(pRegistroX1);
        PAF_B2(w->RegistroB2());
        return w;
    });
}
