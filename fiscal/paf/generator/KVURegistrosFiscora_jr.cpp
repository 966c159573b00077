// Blocks J (fiscal documents and their items) and R (the fiscal printers: reductions Z and their totalisers,
// coupons and their items, other documents, means of payment), from the views TV_REGISTROSFISCORA_J1/_J2 and
// TV_MOVECF_R01 to _R07.
//
// The top builders (PAF_J1, PAF_R01) open a clone of the back-office connection; every lower builder queries on
// the session of its parent's query. A query's rows are all fetched when it opens, so the session is free again
// while the parent walks them, and the session never leaves the block's thread.
#include "fiscal/dataaccess/signatures/KVUAssinaturaTabela.h"
#include "fiscal/paf/generator/KVURegistrosFiscora.h"
#include "fiscal/paf/generator/KVURegistrosFiscora_comum.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TrimView.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/db/KVUFuncoesUniDAC.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

using registrosfiscora::TConexaoPropria;

namespace {

// The columns of an open query, found by name once.
class TCampos {
public:
    // Needs an open query, because it walks the fields of the result. The builders make one per
    // query, ahead of the row loop.
    explicit TCampos(TDbQuery& pQuery) {
        for (int i = 0; i < pQuery.FieldCount(); ++i) {
            TDbField& f = pQuery.Fields(i);
            // Names are stored in capitals, so lookups must be written in capitals too. If two
            // columns share a name, emplace keeps the first.
            FPorNome.emplace(UpperCase(f.FieldName()), &f);
        }
    }

    // Gives the column of that exact name; the value read through it is that of the row now under
    // the query's cursor.
    const TDbField& operator()(const std::string& pNome) const {
        auto achado = FPorNome.find(pNome);
        // A column that the view does not have stops the builder with its name in the message,
        // instead of handing on a null pointer.
        if (achado == FPorNome.end())
            throw EDbError("Campo '" + pNome + "' não encontrado");
        return *achado->second;
    }

private:
    // The fields belong to the query, so this map must not be used after the query is gone.
    std::unordered_map<std::string, const TDbField*> FPorNome;
};

// One signed table behind the rows of a view: its columns under its prefix ("DECF_"), its stored signature and
// its access row under "UID_" and the prefix.
class TConfereTabela {
public:
    // Takes the list of signed columns from the table's definition and finds each in the view.
    // With the prefix "DECF", a column SERECF is looked up as "DECF_SERECF" and the access row's
    // CODUID as "UID_DECF_CODUID".
    TConfereTabela(const TCampos& c, const char* pTabela, const std::string& pPrefixo)
        : FTabela(TabelaAssinada(pTabela)) {
        // Fails while the checker is being built, before any row is read with it.
        if (!FTabela)
            throw Exception(std::string("Tabela sem assinatura: ") + pTabela);
        const std::string p = pPrefixo + "_";
        // FCampos follows the order of the definition's columns; Confere depends on this, as it
        // uses one index for both.
        for (const TCampoAssinado& campo : FTabela->Campos)
            FCampos.push_back(&c(p + campo.Nome));
        FAssina = &c(p + "ASSINA");
        const std::string u = "UID_" + p;
        FCodUid = &c(u + "CODUID");
        FUserOs = &c(u + "USEROS");
        FDatOpe = &c(u + "DATOPE");
        FNomMaq = &c(u + "NOMMAQ");
        FVerBas = &c(u + "VERBAS");
        FVerSis = &c(u + "VERSIS");
        FNomSis = &c(u + "NOMSIS");
        FSessionId = &c(u + "SESSION_ID");
        FCodEmp = &c(u + "CODEMP");
        FUidAssina = &c(u + "ASSINA");
        // Both buffers get their size here and are then refilled in place for each row. FTextos
        // must not grow inside Confere, because the views in FValores point into its strings.
        FTextos.resize(FCampos.size());
        FValores.resize(FCampos.size());
    }

    // The signature of the current row.
    bool Confere() const {
        // Reads each signed column in the form its definition asks for, then the access row, and
        // hands both with the stored signature to the check. The values are those of the current
        // row, so a result holds for that row alone.
        for (size_t i = 0; i < FCampos.size(); ++i) {
            const TDbField& f = *FCampos[i];
            switch (FTabela->Campos[i].Forma) {
            case TFormaAssinatura::Texto:
                // The text is first kept in FTextos and then viewed from there, so that the view
                // still has an owner when ConfereAssinaturaTabela reads it below.
                FTextos[i] = f.AsString();
                FValores[i] = std::string_view(FTextos[i]);
                break;
            case TFormaAssinatura::Inteiro:
                // Widened so that both integer forms are held as a 64-bit value.
                FValores[i] = static_cast<std::int64_t>(f.AsInteger());
                break;
            case TFormaAssinatura::Inteiro64:
                FValores[i] = f.AsInt64();
                break;
            case TFormaAssinatura::DataHora:
                FValores[i] = f.AsDateTime();
                break;
            case TFormaAssinatura::Valor:
                FValores[i] = f.AsFloat();
                break;
            }
        }
        TAcessoAssinatura a;
        a.CodUid = FCodUid->AsInteger();
        a.UserOs = FUserOs->AsString();
        a.DatOpe = FDatOpe->AsDateTime();
        a.NomMaq = FNomMaq->AsString();
        a.VerBas = FVerBas->AsInteger();
        a.VerSis = FVerSis->AsString();
        a.NomSis = FNomSis->AsString();
        a.SessionId = FSessionId->AsInteger();
        a.CodEmp = FCodEmp->AsString();
        a.Assina = FUidAssina->AsString();
        return ConfereAssinaturaTabela(*FTabela, a, FAssina->AsString(), FValores);
    }

private:
    // Points to the definition that TabelaAssinada returned; this class does not free it.
    const TTabelaAssinada* FTabela;
    std::vector<const TDbField*> FCampos;
    const TDbField* FAssina;
    const TDbField *FCodUid, *FUserOs, *FDatOpe, *FNomMaq, *FVerBas, *FVerSis, *FNomSis, *FSessionId, *FCodEmp,
        *FUidAssina;
    // Work space that Confere reuses from row to row, mutable because Confere is const. Two
    // threads therefore cannot share one checker, although its only public call looks like a plain
    // read.
    mutable std::vector<std::string> FTextos;
    mutable std::vector<TValorAssinado> FValores;
};

// A query on the session of pPai, prepared once per session: the lower builders run the same text per parent.
std::unique_ptr<TDbQuery> ConsultaNaSessao(TDbQuery& pPai) {
    // Takes the connection of the parent query and so sees the same transaction; it opens none of
    // its own.
    auto q = TFuncoesUniDAC::CriaQuery(pPai.Connection());
    q->SetAutoPrepare(true);
    return q;
}

// The rows of one of a printer's views in the period, for the current printer row pImpressora, in pOrdem.
std::unique_ptr<TDbQuery> MovimentoDaImpressora(TDbQuery& pImpressora, const char* pView, const std::string& pPeriodo,
                                                const char* pOrdem) {
    // View, period and order are joined into the text, since names and conditions cannot be bound
    // as parameters; the branch and printer number are bound.
    auto q = ConsultaNaSessao(pImpressora);
    q->SQL().Add(std::string("SELECT * FROM ") + pView + " WHERE CODFIL = :CODFIL AND NUMECF = :NUMECF AND " +
                 pPeriodo + " ORDER BY " + pOrdem);
    // The printer query calls the branch FILECF and the movement views call it CODFIL, hence the
    // two names.
    q->ParamByName("CODFIL").SetAsString(pImpressora.FieldByName("FILECF").AsString());
    q->ParamByName("NUMECF").SetAsString(pImpressora.FieldByName("NUMECF").AsString());
    // The query comes back open on its first row, or empty; callers test IsEmpty before looking
    // for its columns.
    q->Open();
    return q;
}

// Keeps the sign of the column; Absoluto below is its counterpart for amounts listed without one.
Currency Valor(const TDbField& f) {
    return Currency(f.AsFloat());
}

// The sign goes before the conversion: -12.5 and 12.5 both give 12.5.
Currency Absoluto(const TDbField& f) {
    return Currency(std::fabs(f.AsFloat()));
}

// The string is built within the same expression as the view, while the text being viewed still
// exists.
std::string Aparado(const TDbField& f) {
    return std::string(TrimView(f.AsString()));
}

// Looks at the text as it stands: unlike in Contador, blanks are not trimmed, so a text of blanks
// is not empty.
bool Vazio(const TDbField& f) {
    return f.AsString().empty();
}

// A counter of a parent row as a number: empty is 0.
int Contador(const TDbField& f) {
    // The text needs a name of its own, because numero is just a view into it. A text of "0042 "
    // gives 42; blanks alone give 0 without reaching StrToInt.
    const std::string texto = f.AsString();
    const std::string_view numero = TrimView(texto);
    return numero.empty() ? 0 : StrToInt(numero);
}

// Decimal places of a quantity or unit value in block J: those of the amount, at least 2.
std::string CasasDecimaisJ(Currency pValor) {
    // A value with one decimal place gives "2", one with three gives "3".
    return std::to_string(std::max(2, CasasDecimais(pValor)));
}

} // namespace

// Block J.

std::unique_ptr<TRegistroJ2List> TRegistrosFiscora::PAF_J2(TDbQuery& pQuery) {
    // Lists the items of one document, the row on which the caller's query stands. An empty result
    // still gives a list and not a null pointer, which PAF_J1 relies on when it dereferences the
    // result.
    return ComPrefixo("ERRO ao gerar relatório Registro J2: ", [&] {
        auto lista = std::make_unique<TRegistroJ2List>();
        auto q = ConsultaNaSessao(pQuery);
        q->SQL().Add(
            "SELECT * FROM TV_REGISTROSFISCORA_J2 WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN ORDER BY NUMITE");
        // CODFIL and SEQUEN are the link between a J1 row and its items, so the J1 view has to
        // supply both columns.
        q->ParamByName("CODFIL").SetAsString(pQuery.FieldByName("CODFIL").AsString());
        q->ParamByName("SEQUEN").SetAsString(pQuery.FieldByName("SEQUEN").AsString());
        q->Open();
        if (q->IsEmpty())
            return lista;
        const TCampos c(*q);
        // Built once before the loop; each checker then follows the cursor by itself.
        const TConfereTabela ven(c, "KV_VEN", "VEN"), fil(c, "TD_FIL", "DFIL"), ive(c, "KV_IVE", "IVE"),
            pro(c, "KV_PRO", "PRO"), gra(c, "KV_GRA", "GRA"), med(c, "TD_MED", "DMED");
        for (; !q->Eof(); q->Next()) {
            TRegistroJ2& j2 = lista->New();
            j2.CNPJ = c("CGCFIL").AsString();
            j2.DATA_EMISSAO = c("DATOPE").AsDateTime();
            j2.NUMERO_ITEM = c("NUMITE").AsString();
            j2.CODIGO_PRODUTO = c("CODFIS").AsString();
            j2.DESCRICAO = c("DESMAT").AsString();
            j2.QUANTIDADE = Valor(c("QTDMOV"));
            j2.UNIDADE = c("MEDUNI").AsString();
            j2.VALOR_UNITARIO = Valor(c("VLRORI"));
            // Discount, increase and net value keep their signs in this block, while PAF_R05
            // strips them from the same columns.
            j2.DESCONTO_ITEM = Valor(c("VLRDES"));
            j2.ACRESCIMO_ITEM = Valor(c("VLRACR"));
            j2.VALOR_LIQUIDO = Valor(c("VLRMOV"));
            j2.TOTALIZADOR_PARCIAL = c("TOTALI").AsString();
            // Derived from the quantity just stored, so it has to come after that assignment; the
            // same goes for the unit value in the next line.
            j2.CASAS_DECIMAIS_QTDE = CasasDecimaisJ(j2.QUANTIDADE);
            j2.CASAS_DECIMAIS_VAL_UNIT = CasasDecimaisJ(j2.VALOR_UNITARIO);
            // Number and series are trimmed here just as in PAF_J1, so an item and its document
            // carry the same text.
            j2.NUMERO_NOTA = Aparado(c("NUMNOT"));
            j2.SERIE_NOTA = Aparado(c("CODSER"));
            j2.CHAVE_NF = c("CHAVEA").AsString();
            j2.TIPO_DOC = c("TIPDOC").AsString();
            // The six tables must all pass, and the first failure ends the checks. None is
            // optional here, unlike KV_OPE and KV_VEN in PAF_R07.
            j2.RegistroValido =
                ven.Confere() && fil.Confere() && ive.Confere() && pro.Confere() && gra.Confere() && med.Confere();
        }
        return lista;
    });
}

// Lists the fiscal documents of the branch in the period, and for each of them runs PAF_J2 to hang
// its items below it.
std::unique_ptr<TRegistroJ1List> TRegistrosFiscora::PAF_J1() {
    // Worked out ahead of the connection, so dates that cannot be read fail before a clone is
    // opened.
    const std::string periodo = ComPrefixo("ERRO ao interpretar parâmetros de entrada:",
                                           [&] { return PeriodoPAF("DATFIS", fDataInicial, fDataFinal); });
    // A failure to connect passes on without this builder's prefix.
    TConexaoPropria clone(fDBLojane);
    // The clone was made outside this call and outlives it; the query inside is gone before the
    // connection closes.
    return ComPrefixo("ERRO ao gerar relatório Registro J1: ", [&] {
        auto lista = std::make_unique<TRegistroJ1List>();
        auto q = clone.Query();
        q->SQL().Add("SELECT * FROM TV_REGISTROSFISCORA_J1 WHERE CODFIL = :CODFIL AND " + periodo +
                     " ORDER BY CODFIL, DATOPE, TIPDOC, CODSER, NUMNOT");
        q->ParamByName("CODFIL").SetAsString(fFilial);
        q->Open();
        if (q->IsEmpty())
            return lista;
        const TCampos c(*q);
        const TConfereTabela ven(c, "KV_VEN", "VEN"), cli(c, "KV_CLI", "CLI"), fil(c, "TD_FIL", "DFIL");
        for (; !q->Eof(); q->Next()) {
            TRegistroJ1& j1 = lista->New();
            j1.CNPJ = c("CGCFIL").AsString();
            j1.DATA_EMISSAO = c("DATOPE").AsDateTime();
            j1.SUBTOTAL = Valor(c("SUBTOT"));
            j1.DESC_SUBTOTAL = Valor(c("DESCON"));
            j1.INDICADOR_DESC = c("TIPDES").AsString();
            j1.ACRES_SUBTOTAL = Valor(c("ACRESC"));
            j1.INDICADOR_ACRES = c("TIPACR").AsString();
            j1.VALOR_LIQUIDO = Valor(c("VLRLIQ"));
            j1.INDICADOR_CANC = c("INDCAN").AsString();
            j1.VAL_CANC_ACRES = Valor(c("CAN_AD"));
            j1.ORDEM_APLIC_DES_ACRES = c("ORDDES").AsString();
            j1.NOME_CLIENTE = c("NOMCLI").AsString();
            j1.CPFCNPJ_CLIENTE = c("NUMDOC").AsString();
            j1.NUMERO_NOTA = Aparado(c("NUMNOT"));
            j1.SERIE_NOTA = Aparado(c("CODSER"));
            j1.CHAVE_NF = c("CHAVEA").AsString();
            j1.TIPO_DOC = c("TIPDOC").AsString();
            j1.RegistroValido = ven.Confere() && cli.Confere() && fil.Confere();
            // Runs one further query per document on this query's session. The contents are moved
            // out of the returned list, whose empty shell is then freed.
            j1.RegistroJ2 = std::move(*PAF_J2(*q));
        }
        return lista;
    });
}

std::unique_ptr<TPAF_J> TRegistrosFiscora::PAF_J() {
    return ComPrefixo("ERRO ao gerar relatório Bloco J: ", [&] {
        auto w = std::make_unique<TPAF_J>();
        // PAF_J1 returns a list in all its normal exits, so the result can be dereferenced without
        // a test.
        w->RegistroJ1() = std::move(*PAF_J1());
        return w;
    });
}

// Block R.

std::unique_ptr<TRegistroR07List> TRegistrosFiscora::PAF_R07(TDbQuery& pQuery, TRegistroR04* pRegR04,
                                                             TRegistroR06* pRegR06) {
    // Serves two parents: the payments of a coupon (PAF_R04 passes pRegR04) or of another document
    // (PAF_R06 passes pRegR06). Callers give one and null for the other, and that choice decides
    // both the list's owner and the filter below.
    return ComPrefixo("ERRO ao gerar relatório Registro R07:", [&] {
        auto lista = pRegR04 ? std::make_unique<TRegistroR07List>("R04", pRegR04)
                             : std::make_unique<TRegistroR07List>("R06", pRegR06);
        const std::string codfil = pQuery.FieldByName("CODFIL").AsString();
        const std::string numecf = pQuery.FieldByName("NUMECF").AsString();
        auto q = ConsultaNaSessao(pQuery);
        // The text still grows after the first parameters are bound, so the code relies on the
        // query keeping bound values when lines are added.
        q->SQL().Add("SELECT * FROM TV_MOVECF_R07 WHERE CODFIL = :CODFIL AND NUMECF = :NUMECF AND CONCOO = :CONCOO");
        q->ParamByName("CODFIL").SetAsString(codfil);
        q->ParamByName("NUMECF").SetAsString(numecf);
        // Read through Contador, so an empty counter in the parent row searches for 0 and does not
        // fail.
        q->ParamByName("CONCOO").SetAsInteger(Contador(pQuery.FieldByName("CONCOO")));
        if (pRegR04) {
            q->SQL().Add("   AND CONCCF = :CONCCF");
            // For a coupon the parent's NUMNOT is what the payments view calls CONCCF; PAF_R04
            // lists that same column as NUM_CONT.
            q->ParamByName("CONCCF").SetAsInteger(Contador(pQuery.FieldByName("NUMNOT")));
        } else if (const TDbField& gnf = pQuery.FieldByName("CONGNF"); !Vazio(gnf)) {
            // Narrows the search when the parent has a GNF; without one, branch, printer and COO
            // alone select the payments.
            q->SQL().Add("   AND CONGNF = :CONGNF");
            q->ParamByName("CONGNF").SetAsInteger(Contador(gnf));
        }
        q->SQL().Add("   AND CODSER IN ('CF', '--')");
        // Positive amounts pass for any operation, negative ones for the three named here, and
        // zero for none. A row of -10 with "VEN" is thus read, and is listed as 10 because
        // VL_PAGTO drops the sign.
        q->SQL().Add("   AND (VLROPE > 0 OR (VLROPE < 0 AND TIPOPE IN ('LAN_REFSAN', 'GRAVASLDCC', 'VEN')))");
        // Leaves out the rows that belong to neither a coupon nor a numbered non-fiscal document.
        q->SQL().Add("   AND (CONCCF IS NOT NULL OR CONGNF IS NOT NULL)");
        // Has to be the last line added, after the optional conditions.
        q->SQL().Add(" ORDER BY CODFIL, NUMECF, CONCOO, CONCCF, CONGNF, MEIO_PAGAMENTO");
        q->Open();
        if (q->IsEmpty())
            return lista;
        const TCampos c(*q);
        const TConfereTabela ope(c, "KV_OPE", "OPE"), ven(c, "KV_VEN", "VEN"), ecf(c, "TD_ECF", "DECF"),
            lid(c, "KV_LID", "LID");
        // KV_OPE and KV_VEN only when their rows are there; KV_LID only after TD_ECF.
        auto valido = [&](const TCampos& v, const TConfereTabela& pOpe, const TConfereTabela& pVen,
                          const TConfereTabela& pEcf, const TConfereTabela& pLid) {
            // An empty branch code means the view joined no such row, so there is nothing to check
            // and the part counts as passed.
            const bool okOpe = Vazio(v("OPE_CODFIL")) || pOpe.Confere();
            const bool okVen = Vazio(v("VEN_CODFIL")) || pVen.Confere();
            const bool okEcf = pEcf.Confere();
            return okEcf && pLid.Confere() && okOpe && okVen;
        };
        for (; !q->Eof(); q->Next()) {
            TRegistroR07& r07 = lista->New();
            r07.COO = c("CONCOO").AsInteger();
            r07.CCF = c("CONCCF").AsInteger();
            r07.GNF = c("CONGNF").AsInteger();
            r07.MP = c("MEIO_PAGAMENTO").AsString();
            r07.VL_PAGTO = Absoluto(c("VLROPE"));
            r07.IND_EST = c("FLG_ESTORNO").AsString();
            // The reversal amount is listed without sign as well, so IND_EST and not the sign
            // marks a reversal.
            r07.VL_EST = Absoluto(c("VLR_ESTORNO"));
            r07.RegistroValido = valido(c, ope, ven, ecf, lid);

            // Either pair is enough: OPE_FILREC with REC_CARTAO, or OPE_FILTEF with OPE_CARTAO.
            // The test asks whether the columns are filled, not what they hold.
            const bool cartao = (!c("OPE_FILREC").IsNull() && !c("REC_CARTAO").IsNull()) ||
                                (!c("OPE_FILTEF").IsNull() && !c("OPE_CARTAO").IsNull());
            // Other payments, and card payments that already have a GNF, are complete at this
            // point.
            if (!cartao || c("CONGNF").AsInteger() != 0)
                continue;
            // A card payment without GNF takes that of the credit or debit voucher the printer issued next.
            auto comprovante = ConsultaNaSessao(*q);
            // Asks for rows of amount zero, which the query above leaves out, so a voucher found
            // here is not also listed as a payment of its own.
            comprovante->SQL().Add("SELECT * FROM TV_MOVECF_R07 WHERE CODFIL = :CODFIL AND NUMECF = :NUMECF"
                                   "   AND CONCOO = :CONCOO AND CODSER = '--' AND TIPDOC = 'CC' AND VLROPE = 0"
                                   "   AND TIPOPE = 'DOCECF' ORDER BY CODFIL, NUMECF, CONCOO, CONCCF, CONGNF");
            comprovante->ParamByName("CODFIL").SetAsString(c("CODFIL").AsString());
            comprovante->ParamByName("NUMECF").SetAsString(c("NUMECF").AsString());
            // The voucher is looked for under the very next COO: a payment at COO 1041 takes its
            // GNF from a row at 1042.
            comprovante->ParamByName("CONCOO").SetAsInteger(c("CONCOO").AsInteger() + 1);
            comprovante->Open();
            // With no voucher the record stays as filled above, with a GNF of 0.
            if (comprovante->IsEmpty())
                continue;
            // The voucher comes from another query, so its columns and checkers have to be found
            // anew; c and its checkers stay on the payment row.
            const TCampos v(*comprovante);
            r07.GNF = v("CONGNF").AsInteger();
            // The record stays valid if both rows pass. When the payment row has already failed,
            // the voucher's checkers are not even built.
            if (r07.RegistroValido)
                r07.RegistroValido = valido(v, TConfereTabela(v, "KV_OPE", "OPE"), TConfereTabela(v, "KV_VEN", "VEN"),
                                            TConfereTabela(v, "TD_ECF", "DECF"), TConfereTabela(v, "KV_LID", "LID"));
        }
        return lista;
    });
}

// Lists the other documents of the printer on which pQuery stands, each with its payments.
std::unique_ptr<TRegistroR06List> TRegistrosFiscora::PAF_R06(TDbQuery& pQuery, const std::string& pPeriodo) {
    return ComPrefixo("ERRO ao gerar relatório Registro R06:", [&] {
        auto lista = std::make_unique<TRegistroR06List>();
        auto q = MovimentoDaImpressora(pQuery, "TV_MOVECF_R06", pPeriodo, "CODFIL, NUMECF, LID_CONCOO");
        if (q->IsEmpty())
            return lista;
        const TCampos c(*q);
        const TConfereTabela ope(c, "KV_OPE", "OPE"), cai(c, "TR_CAI", "RCAI"), ecf(c, "TD_ECF", "DECF"),
            lid(c, "KV_LID", "LID");
        for (; !q->Eof(); q->Next()) {
            TRegistroR06& r06 = lista->New();
            r06.NUM_USU = c("CODUSU").AsInteger();
            r06.COO = c("CONCOO").AsInteger();
            r06.GNF = c("CONGNF").AsInteger();
            r06.GRG = c("CONGRG").AsInteger();
            r06.CDC = c("CONCDC").AsInteger();
            r06.DENOM = c("TIPDOC").AsString();
            r06.DT_FIN = c("DATHOR").AsDateTime();
            // Date and time fields receive the same full date-time.
            r06.HR_FIN = r06.DT_FIN;
            // The cash operation and the cash closing are optional joins, passed when their branch
            // code is empty; the printer and the fiscal document are required.
            const bool okOpe = Vazio(c("OPE_CODFIL")) || ope.Confere();
            const bool okCai = Vazio(c("RCAI_CODFIL")) || cai.Confere();
            r06.RegistroValido = ecf.Confere() && lid.Confere() && okOpe && okCai;
            // PAF_R07 reads branch, printer, COO and GNF from the row on which q stands, so this
            // must happen before the loop moves on.
            r06.RegistroR07 = std::move(*PAF_R07(*q, nullptr, &r06));
        }
        return lista;
    });
}

// Lists the items of one coupon, found by the CODFIL and SEQUEN of the coupon row under the
// caller's cursor.
std::unique_ptr<TRegistroR05List> TRegistrosFiscora::PAF_R05(TDbQuery& pQuery) {
    return ComPrefixo("ERRO ao gerar relatório Registro R05:", [&] {
        auto lista = std::make_unique<TRegistroR05List>();
        auto q = ConsultaNaSessao(pQuery);
        q->SQL().Add("SELECT * FROM TV_MOVECF_R05 WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"
                     " ORDER BY CODFIL, NUMECF, NUMNOT, NUMITE");
        q->ParamByName("CODFIL").SetAsString(pQuery.FieldByName("CODFIL").AsString());
        q->ParamByName("SEQUEN").SetAsString(pQuery.FieldByName("SEQUEN").AsString());
        q->Open();
        if (q->IsEmpty())
            return lista;
        const TCampos c(*q);
        const TConfereTabela ecf(c, "TD_ECF", "DECF"), ive(c, "KV_IVE", "IVE"), pro(c, "KV_PRO", "PRO"),
            gra(c, "KV_GRA", "GRA"), ven(c, "KV_VEN", "VEN"), lid(c, "KV_LID", "LID"), med(c, "TD_MED", "DMED");
        for (; !q->Eof(); q->Next()) {
            TRegistroR05& r05 = lista->New();
            r05.NUM_ITEM = c("NUMITE").AsInteger();
            r05.COD_ITEM = c("CODFIS").AsString();
            r05.DESC_ITEM = c("DESMAT").AsString();
            r05.QTDE_ITEM = Valor(c("QTDMOV"));
            r05.UN_MED = c("MEDUNI").AsString();
            r05.VL_UNIT = Valor(c("VLRORI"));
            // Discount, increase and total are listed without sign, as are the cancelled amounts
            // below; the quantities and the unit value go through Valor and keep theirs.
            r05.DESCTO_ITEM = Absoluto(c("VLRDES"));
            r05.ACRES_ITEM = Absoluto(c("VLRACR"));
            r05.VL_TOT_ITEM = Absoluto(c("VLRMOV"));
            r05.COD_TOT_PARC = c("TOTALI").AsString();
            r05.IND_CANC = c("INDCAN").AsString();
            r05.QTDE_CANC = Valor(c("QTDCAN"));
            r05.VL_CANC = Absoluto(c("VL_CAN"));
            r05.VL_CANC_ACRES = Absoluto(c("VLACAN"));
            r05.IAT = c("ARRTRU").AsString();
            r05.IPPT = c("IIPTPR").AsString();
            // The decimal places come from the view, whereas block J works them out from the
            // amounts.
            r05.QTDE_DECIMAL = c("DECQTD").AsInteger();
            r05.VL_DECIMAL = c("DEC_VL").AsInteger();
            r05.NUM_CONT = c("NUMNOT").AsInteger();
            // An item needs seven signed rows to pass. The checks run from left to right and stop
            // at the first that fails.
            r05.RegistroValido = ecf.Confere() && ive.Confere() && pro.Confere() && gra.Confere() && ven.Confere() &&
                                 lid.Confere() && med.Confere();
        }
        return lista;
    });
}

std::unique_ptr<TRegistroR04List> TRegistrosFiscora::PAF_R04(TDbQuery& pQuery, const std::string& pPeriodo) {
    // One text for both nested layers below, so the two add the same prefix to an error.
    static constexpr const char* Prefixo = "ERRO ao gerar relatório Registro R04:";
    return ComPrefixo(Prefixo, [&] {
        return ComPrefixo(Prefixo, [&] {
            auto lista = std::make_unique<TRegistroR04List>();
            // The period is the text built once in PAF_R01, so each movement view read with it
            // must have the column DATFIS.
            auto q = MovimentoDaImpressora(pQuery, "TV_MOVECF_R04", pPeriodo, "CODFIL, NUMECF, LID_CONCOO");
            if (q->IsEmpty())
                return lista;
            const TCampos c(*q);
            const TConfereTabela ecf(c, "TD_ECF", "DECF"), ven(c, "KV_VEN", "VEN"), lid(c, "KV_LID", "LID"),
                cli(c, "KV_CLI", "CLI");
            for (; !q->Eof(); q->Next()) {
                TRegistroR04& r04 = lista->New();
                r04.NUM_USU = c("CODUSU").AsInteger();
                // The coupon number shown here is also what PAF_R07 uses to find the coupon's
                // payments.
                r04.NUM_CONT = c("NUMNOT").AsInteger();
                r04.COO = c("CONCOO").AsInteger();
                r04.DT_INI = c("DATHOR").AsDateTime();
                r04.SUB_DOCTO = Valor(c("SUBTOT"));
                // The subtotal's discount and increase are listed with the sign they have in the
                // view; the type columns beside them go out as text.
                r04.SUB_DESCTO = Valor(c("DESCON"));
                r04.TP_DESCTO = c("TIPDES").AsString();
                r04.SUB_ACRES = Valor(c("ACRESC"));
                r04.TP_ACRES = c("TIPACR").AsString();
                r04.VL_TOT = Valor(c("VLRLIQ"));
                r04.CANC = c("INDCAN").AsString();
                r04.VL_CA = Valor(c("CAN_AD"));
                r04.ORDEM_DA = c("ORDDES").AsString();
                r04.NOME_CLI = c("NOMCLI").AsString();
                r04.CNPJ_CPF = c("NUMDOC").AsString();
                r04.RegistroValido = ecf.Confere() && ven.Confere() && lid.Confere() && cli.Confere();
                // Items and payments are each read by one query per coupon, both keyed by the row
                // on which q still stands.
                r04.RegistroR05 = std::move(*PAF_R05(*q));
                r04.RegistroR07 = std::move(*PAF_R07(*q, &r04, nullptr));
            }
            return lista;
        });
    });
}

// Lists the totalisers of one reduction Z, the row on which PAF_R02's query stands.
std::unique_ptr<TRegistroR03List> TRegistrosFiscora::PAF_R03(TDbQuery& pQuery) {
    return ComPrefixo("ERRO ao gerar relatório Registro R03:", [&] {
        return ComPrefixo("ERRO ao gerar relatório Registro RegR03:", [&] {
            auto lista = std::make_unique<TRegistroR03List>();
            auto q = ConsultaNaSessao(pQuery);
            q->SQL().Add("SELECT * FROM TV_MOVECF_R03 WHERE CODFIL = :CODFIL AND NUMECF = :NUMECF AND CNT_RZ = :CNT_RZ"
                         " ORDER BY CODFIL, NUMECF, CNT_RZ, TOTALI");
            q->ParamByName("CODFIL").SetAsString(pQuery.FieldByName("CODFIL").AsString());
            q->ParamByName("NUMECF").SetAsString(pQuery.FieldByName("NUMECF").AsString());
            // The three keys pick exactly one reduction; the counter is read as text in the parent
            // row and bound as a number.
            q->ParamByName("CNT_RZ").SetAsInteger(Contador(pQuery.FieldByName("CNT_RZ")));
            q->Open();
            if (q->IsEmpty())
                return lista;
            const TCampos c(*q);
            // Two tables with like names are checked: TD_ECF under "DECF_" and KV_ECF under
            // "ECF_". Mixing up the prefixes would look for columns of the wrong table.
            const TConfereTabela ecf(c, "TD_ECF", "DECF"), tot(c, "KV_ECF", "ECF");
            for (; !q->Eof(); q->Next()) {
                TRegistroR03& r03 = lista->New();
                r03.TOT_PARCIAL = c("TOTALI").AsString();
                r03.VL_ACUM = Valor(c("VLRDIG"));
                r03.RegistroValido = ecf.Confere() && tot.Confere();
            }
            return lista;
        });
    });
}

// Lists the reductions Z of one printer in the period, each with its totalisers from PAF_R03.
std::unique_ptr<TRegistroR02List> TRegistrosFiscora::PAF_R02(TDbQuery& pQuery, const std::string& pPeriodo) {
    return ComPrefixo("ERRO ao gerar relatório Registro R02:", [&] {
        return ComPrefixo("ERRO ao ler dados para Registro R02:", [&] {
            auto lista = std::make_unique<TRegistroR02List>();
            auto q = MovimentoDaImpressora(pQuery, "TV_MOVECF_R02", pPeriodo, "CODFIL, NUMECF, CNT_RZ");
            if (q->IsEmpty())
                return lista;
            const TCampos c(*q);
            const TConfereTabela cai(c, "TR_CAI", "RCAI"), ecf(c, "TD_ECF", "DECF"), rz(c, "TR_ECF", "RECF");
            for (; !q->Eof(); q->Next()) {
                TRegistroR02& r02 = lista->New();
                r02.NUM_USU = c("CODUSU").AsInteger();
                r02.CRZ = c("CNT_RZ").AsInteger();
                r02.COO = c("CUPFIM").AsInteger();
                r02.CRO = c("CNT_RO").AsInteger();
                r02.DT_MOV = c("DATOPE").AsDateTime();
                r02.DT_EMI = c("DATFEC").AsDateTime();
                // Takes the value from DT_EMI, so the line above has to run first.
                r02.HR_EMI = r02.DT_EMI;
                r02.VL_VBD = Absoluto(c("VL_VBD"));
                r02.PAR_ECF = c("DISSQN").AsString();
                // The cash closing's row only with a user.
                const bool okCai = Vazio(c("CODUSU")) || cai.Confere();
                r02.RegistroValido = okCai && ecf.Confere() && rz.Confere();
                // Runs on the session of q while q stays on this reduction, whose CNT_RZ selects
                // the totalisers.
                r02.RegistroR03 = std::move(*PAF_R03(*q));
            }
            return lista;
        });
    });
}

// Top of block R: walks the branch's printers and builds the whole tree below each one on a single
// cloned connection, so all its queries share one transaction.
std::unique_ptr<TRegistroR01List> TRegistrosFiscora::PAF_R01() {
    return ComPrefixo("ERRO ao gerar relatório Registro R01:", [&] {
        const std::string periodo = ComPrefixo("ERRO ao interpretar parâmetros de entrada:",
                                               [&] { return PeriodoPAF("DATFIS", fDataInicial, fDataFinal); });
        // Stands before the try, so a failure to connect does not get the text about reading
        // movements.
        TConexaoPropria clone(fDBLojane);
        auto lista = std::make_unique<TRegistroR01List>();
        try {
            auto ecfs = clone.Query();
            // Takes the printers of the branch that have at least one row in TR_ECF; the others
            // get no record, whatever documents they issued.
            ecfs->SQL().Add("SELECT ECF.FILECF, ECF.NUMECF FROM TD_ECF ECF WHERE ECF.FILECF = :FILECF AND EXISTS"
                            " (SELECT 1 FROM TR_ECF RZ WHERE RZ.CODFIL = ECF.FILECF AND RZ.NUMECF = ECF.NUMECF)");
            ecfs->ParamByName("FILECF").SetAsString(fFilial);
            ecfs->Open();
            for (; !ecfs->Eof(); ecfs->Next()) {
                auto q = clone.Query();
                q->SetAutoPrepare(true);
                q->SQL().Add("SELECT * FROM TV_MOVECF_R01 WHERE FILECF = :FILECF AND NUMECF = :NUMECF"
                             " ORDER BY FILECF, NUMECF");
                q->ParamByName("FILECF").SetAsString(ecfs->FieldByName("FILECF").AsString());
                q->ParamByName("NUMECF").SetAsString(ecfs->FieldByName("NUMECF").AsString());
                q->Open();
                // A printer that the view does not return is passed over and the loop goes on with
                // the next.
                if (q->IsEmpty())
                    continue;
                const TCampos c(*q);
                const TConfereTabela ecf(c, "TD_ECF", "DECF"), fil(c, "TD_FIL", "DFIL");
                for (; !q->Eof(); q->Next()) {
                    TRegistroR01& r01 = lista->New();
                    r01.NUM_FAB = c("SERECF").AsString();
                    r01.MF_ADICIONAL = c("ECFMFA").AsString();
                    r01.TIPO_ECF = c("ECFTIP").AsString();
                    r01.MARCA_ECF = c("MARECF").AsString();
                    r01.MODELO_ECF = c("MODECF").AsString();
                    r01.VERSAO_SB = c("VSWECF").AsString();
                    r01.DT_INST_SB = c("DSWECF").AsDateTime();
                    r01.HR_INST_SB = r01.DT_INST_SB;
                    r01.NUM_SEQ_ECF = c("CODORI").AsInteger();
                    r01.CNPJ = c("CGCFIL").AsString();
                    r01.IE = c("IE_FIL").AsString();
                    // From here to ER_PAF_ECF the values come from this object and not from the
                    // row, so they are the same for each printer.
                    r01.CNPJ_SH = fDesenvCnpj;
                    r01.IE_SH = fDesenvIE;
                    r01.IM_SH = fDesenvIM;
                    r01.NOME_SH = fDesenvNome;
                    r01.NOME_PAF = fFiscoraNome;
                    r01.VER_PAF = fFiscoraVersao;
                    r01.COD_MD5 = fFiscoraMD5;
                    // The limits of the requested period, not the dates of the first and last
                    // movement found.
                    r01.DT_INI = fDataInicial;
                    r01.DT_FIN = fDataFinal;
                    r01.ER_PAF_ECF = fFiscoraVERSAOER;
                    r01.RegistroValido = ecf.Confere() && fil.Confere();
                    r01.InclusaoExclusao = false;
                    // The three lists are built while q stands on this printer, because
                    // MovimentoDaImpressora reads FILECF and NUMECF from it. The record takes over
                    // each list through its setter.
                    r01.SetRegistroR02(PAF_R02(*q, periodo));
                    r01.SetRegistroR04(PAF_R04(*q, periodo));
                    r01.SetRegistroR06(PAF_R06(*q, periodo));
                }
            }
        } catch (const std::exception& e) {
            // The original text is joined on without a separator, and the outer layer then adds
            // its own prefix. An error in any lower builder passes through here too.
            throw Exception(std::string("Erro ao ler Movimentacoes") + e.what());
        }
        return lista;
    });
}

std::unique_ptr<TPAF_R> TRegistrosFiscora::PAF_R() {
    return ComPrefixo("ERRO ao gerar relatório Bloco R:", [&] {
        auto w = std::make_unique<TPAF_R>();
        // Takes over the contents of the list; an empty branch gives a block with an empty R01
        // list.
        w->RegistroR01() = std::move(*PAF_R01());
        return w;
    });
}
