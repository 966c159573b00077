/*
 * Writes instalments to KV_REC and brings their documents up to date. ColunasRec describes each
 * column once; InsertRec and UpdateRec build their statements from it, Prepara types the
 * parameters and Preenche sets them for one row. Grava runs the updates, then the inserts, then
 * the links to returns in KV_DEVXREC, and last updates each document once. PersisteRec wraps this
 * and turns any standard exception into an error result; no commit or rollback is issued here.
 */
#include "fiscal/documents/KVURecebimentoSaveDAO.h"

#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUDocEmitidoSaveDAO.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/domain/KVUCheque.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVURecebimento.h"
#include "shared/domain/KVUTEF.h"
#include "shared/domain/KVUTransacao.h"

#include <array>
#include <set>
#include <string>
#include <utility>

namespace {

using R = TRecebimento;

// What one row is written from: the instalment, its document and the checkout transaction (may be null).
struct TLinha {
    // References only: the instalment and its document have to live until the row has been
    // executed.
    const R& Rec;
    const TDocEmitido& Doc;
    const TTransacao* Trn;
};

// An empty text is stored as NULL. UpdateRec relies on this: its test for a missing observation is
// :OBSERV IS NULL.
void Texto(TDbParam& p, const std::string& v) {
    if (v.empty())
        p.Clear();
    else
        p.SetAsString(v);
}

// The value 0 stands for no date and is stored as NULL, not as the first day of the calendar.
void Data(TDbParam& p, TDateTime v) {
    if (v.Val == 0)
        p.Clear();
    else
        p.SetAsDateTime(v);
}

// The numbers are kept as integers; the instalment number is the trimmed text converted.
void Inteiro(TDbParam& p, const std::string& v) {
    // " 03 " is stored as 3, and a text of blanks as NULL. The blank test comes first because such
    // a text holds no number to convert.
    if (Trim(v).empty())
        p.Clear();
    else
        p.SetAsInteger(StrToInt(Trim(v)));
}

// Null when the instalment has no card item or the item has no TTEF; the card columns are then
// cleared together.
const TTEF* TEFDoItem(const R& r) {
    return r.ItemTEF ? r.ItemTEF->TEF : nullptr;
}

// Decides AVISTA for a new row: the record's own flag is enough, otherwise the payment must fall
// on the day of the document.
bool AVistaNaInclusao(const TLinha& l) {
    if (l.Rec.AVista)
        return true;
    // DateOf drops the time: a payment at 45000.75 and a document at 45000.40 both give 45000, so
    // the row counts as paid at sight. An unset payment date, 0, is ruled out first, or it would
    // match a document without a date.
    return l.Rec.DataPagamento.Val > 0 && DateOf(l.Rec.DataPagamento).Val == DateOf(l.Doc.DataHora).Val;
}

// One column of KV_REC, in insert order: its parameter's type and how a row sets it. Every rule sets the value
// or clears it, so that nothing of the previous row carries over.
struct TColunaRec {
    // Serves both as the column name and as the parameter name, so the two are always the same.
    const char* Nome;
    TFieldType Tipo;
    void (*Preenche)(TDbParam&, const TLinha&);
};

// A column added here goes into the INSERT and also into the UPDATE, unless Chave or the DATINC
// test in UpdateRec leaves it out. Parameters are found by name, so the order shapes only the text
// of the statements. FILREC and NUMECF prefer the checkout transaction and fall back on the
// document when there is none.
const auto ColunasRec = std::to_array<TColunaRec>({
    {"CODFIL", ftString, [](TDbParam& p, const TLinha& l) { Texto(p, l.Doc.Filial.Texto()); }},
    {"SEQUEN", ftString, [](TDbParam& p, const TLinha& l) { Texto(p, l.Doc.Sequen.Texto()); }},
    {"NUMPAR", ftInteger, [](TDbParam& p, const TLinha& l) { Inteiro(p, l.Rec.NumeroParcela()); }},
    {"SUBPAR", ftString, [](TDbParam& p, const TLinha& l) { p.SetAsString(l.Rec.NumeroSubParcela()); }},
    {"FLGEST", ftString,
     [](TDbParam& p, const TLinha& l) { Texto(p, TEnum::SituacaoRecebimentoToStr(l.Rec.Situacao)); }},
    {"FILREC", ftString,
     [](TDbParam& p, const TLinha& l) { Texto(p, l.Trn ? l.Trn->Filial : l.Doc.Filial.Texto()); }},
    {"DATVEN", ftDateTime, [](TDbParam& p, const TLinha& l) { Data(p, l.Rec.DataVencimento); }},
    {"CODMOE", ftInteger, [](TDbParam& p, const TLinha& l) { p.SetAsInteger(l.Rec.CodigoMoeda); }},
    {"SIGNAT", ftInteger, [](TDbParam& p, const TLinha& l) { p.SetAsInteger(l.Rec.SinalAtivo); }},
    {"VLRPAR", ftFloat, [](TDbParam& p, const TLinha& l) { p.SetAsFloat(l.Rec.ValorParcela.ToDouble()); }},
    {"FILUSU", ftString,
     [](TDbParam& p, const TLinha& l) { Texto(p, l.Rec.Usuario ? l.Rec.Usuario->GetFilial() : ""); }},
    {"CODUSU", ftString,
     [](TDbParam& p, const TLinha& l) { Texto(p, l.Rec.Usuario ? l.Rec.Usuario->GetCodigo() : ""); }},
    {"NUMECF", ftString,
     [](TDbParam& p, const TLinha& l) { Texto(p, l.Trn ? l.Trn->NumeroECF : l.Doc.NumeroECF.Texto()); }},
    {"CUPFIS", ftString, [](TDbParam& p, const TLinha& l) { Texto(p, Trim(l.Rec.CupomFiscal())); }},
    {"PAGAME", ftDateTime, [](TDbParam& p, const TLinha& l) { Data(p, l.Rec.DataPagamento); }},
    {"CARTAO", ftInteger,
     [](TDbParam& p, const TLinha& l) {
         // Cleared, not set to 0, when there is no card data; the query is reused, so the card of
         // the previous row would otherwise be written again.
         if (const TTEF* t = TEFDoItem(l.Rec))
             p.SetAsInteger(t->CartaoChave);
         else
             p.Clear();
     }},
    {"PORTAD", ftInteger, [](TDbParam& p, const TLinha& l) { p.SetAsInteger(l.Rec.CodigoPortador); }},
    {"VLRDES", ftFloat, [](TDbParam& p, const TLinha& l) { p.SetAsFloat(l.Rec.ValorDesconto.ToDouble()); }},
    {"VLRPGT", ftFloat, [](TDbParam& p, const TLinha& l) { p.SetAsFloat(l.Rec.ValorPago.ToDouble()); }},
    {"DATINC", ftDateTime, [](TDbParam& p, const TLinha& l) { Data(p, l.Doc.DataHora); }},
    {"DATFIS", ftDateTime, [](TDbParam& p, const TLinha& l) { Data(p, l.Doc.DataFiscal); }},
    {"VLRTAX", ftFloat, [](TDbParam& p, const TLinha& l) { p.SetAsFloat(l.Rec.ValorTaxas.ToDouble()); }},
    {"SUBORI", ftString, [](TDbParam& p, const TLinha& l) { Texto(p, Trim(l.Rec.SubParcelaOriginal()).empty() ? "" : l.Rec.SubParcelaOriginal()); }},
    {"CODOUT", ftInteger, [](TDbParam& p, const TLinha& l) { Inteiro(p, l.Rec.CodigoOutros()); }},
    {"FILITF", ftString,
     [](TDbParam& p, const TLinha& l) {
         const TTEF* t = TEFDoItem(l.Rec);
         Texto(p, t ? t->Filial : "");
     }},
    {"SEQITF", ftString,
     [](TDbParam& p, const TLinha& l) {
         const TTEF* t = TEFDoItem(l.Rec);
         Texto(p, t ? t->Sequen : "");
     }},
    {"ITEITF", ftInteger,
     [](TDbParam& p, const TLinha& l) {
         // Tests the TTEF and not just the item, so that ITEITF is filled only when FILITF and
         // SEQITF are taken from a TTEF as well.
         if (TEFDoItem(l.Rec))
             p.SetAsInteger(l.Rec.ItemTEF->NumeroItem);
         else
             p.Clear();
     }},
    {"SEQCHE", ftString, [](TDbParam& p, const TLinha& l) { Texto(p, l.Rec.Cheque ? l.Rec.Cheque->Sequen : ""); }},
    // Set apart for the insert, which also takes a payment on the day of the document.
    {"AVISTA", ftString, [](TDbParam& p, const TLinha& l) { p.SetAsString(l.Rec.AVista ? "T" : "F"); }},
    {"FILPGT", ftString, [](TDbParam& p, const TLinha& l) { Texto(p, l.Rec.Plano ? l.Rec.Plano->Filial : ""); }},
    {"CODPGT", ftString, [](TDbParam& p, const TLinha& l) { Texto(p, l.Rec.Plano ? l.Rec.Plano->Codigo : ""); }},
    {"OBSERV", ftString, [](TDbParam& p, const TLinha& l) { Texto(p, l.Rec.Observacao); }},
    {"NOSNUM", ftString, [](TDbParam& p, const TLinha& l) { Texto(p, l.Rec.NossoNumero); }},
});

// The four columns that identify a row. UpdateRec keeps them out of SET and names them again in
// its WHERE; a change to the key has to be made in both places.
bool Chave(const TColunaRec& c) {
    const std::string n = c.Nome;
    return n == "CODFIL" || n == "SEQUEN" || n == "NUMPAR" || n == "SUBPAR";
}

std::string InsertRec() {
    std::string colunas, valores;
    for (const TColunaRec& c : ColunasRec) {
        // The separator goes before each column but the first, and both strings grow in step, so
        // one test serves for the two.
        if (!colunas.empty()) {
            colunas += ", ";
            valores += ", ";
        }
        colunas += c.Nome;
        valores += std::string(":") + c.Nome;
    }
    return "INSERT INTO KV_REC (" + colunas + ") VALUES (" + valores + ")";
}

// Every column but the key and DATINC; the observation goes on a new line after the one stored.
std::string UpdateRec() {
    std::string sets;
    for (const TColunaRec& c : ColunasRec) {
        const std::string n = c.Nome;
        // The key finds the row and must not change, and DATINC keeps the value given at the
        // insert. DATINC therefore has no parameter in this statement, which Prepara and Preenche
        // allow for.
        if (Chave(c) || n == "DATINC")
            continue;
        if (!sets.empty())
            sets += ", ";
        // Three cases: no new text keeps the old one, a new text with nothing stored is stored
        // alone, and "B" over a stored "A" gives "A", a line break and "B".
        if (n == "OBSERV")
            // Without a new observation the stored one stays.
            sets += "OBSERV = CASE WHEN :OBSERV IS NULL THEN OBSERV WHEN OBSERV IS NULL THEN :OBSERV"
                    " ELSE OBSERV || chr(13) || chr(10) || :OBSERV END";
        else
            sets += n + " = :" + n;
    }
    return "UPDATE KV_REC SET " + sets +
           " WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN AND NUMPAR = :NUMPAR AND SUBPAR = :SUBPAR";
}

// One statement prepared once, its parameters typed from the table.
std::unique_ptr<TDbQuery> Prepara(const std::string& pSQL, std::unique_ptr<TDbQuery> q) {
    q->SQL().Add(pSQL);
    // The table covers both statements, so a column without a parameter in this one is passed
    // over; in the update that is DATINC.
    for (const TColunaRec& c : ColunasRec)
        if (q->Params().FindParam(c.Nome))
            q->ParamByName(c.Nome).SetDataType(c.Tipo);
    q->SetAutoPrepare(true);
    return q;
}

// Sets the parameters for one row and leaves executing to the caller. Because the same query
// serves many rows, every parameter has to be set again each time.
void Preenche(TDbQuery& q, const TLinha& l, bool pInclusao) {
    for (const TColunaRec& c : ColunasRec) {
        TDbParam* p = q.Params().FindParam(c.Nome);
        if (!p)
            continue;
        c.Preenche(*p, l);
    }
    // Overrides the value the table has just set, so it must come after the loop. An update keeps
    // the plain flag, and its payment date has no say in AVISTA.
    if (pInclusao)
        q.ParamByName("AVISTA").SetAsString(AVistaNaInclusao(l) ? "T" : "F");
}

// DocEmitido is held under a more general type, so the cast gives null both for a missing document
// and for one of another kind. Either raises, because a row takes its branch and sequence from the
// document.
const TDocEmitido& Documento(const R& r) {
    const auto* d = dynamic_cast<const TDocEmitido*>(r.DocEmitido);
    if (!d)
        throw TKorvelException("Recebimento sem documento.");
    return *d;
}

} // namespace

// pDB is used at once for the transaction, the connection and the document DAO, so it must not be
// null. pTransacao may be: the branch and checkout then come from each document.
TRecebimentoSaveDAO::TRecebimentoSaveDAO(TTransacao* pTransacao, TConexaoLojaneBancoDAO* pDB)
    : Transacao(pTransacao), DB(pDB), TransacaoBanco(pDB->TransacaoBancoDAO()),
      DocEmitidoSaveDAO(TFabricaLojaneDAO::GetDocEmitidoEletronicoSaveDAO(pDB, TEnumModeloDocumento::mdVazio)) {
    Conn = pDB->Conn();
}

TRecebimentoSaveDAO::TRecebimentoSaveDAO(TConexaoLojaneBancoDAO* pDB) : TRecebimentoSaveDAO(nullptr, pDB) {}

TRecebimentoSaveDAO::~TRecebimentoSaveDAO() = default;

// Does not pass standard exceptions on: the caller has to look at Tipo. Rows written before the
// failure are not undone here, so on tfErro the transaction's owner has to decide about them.
TRetorno TRecebimentoSaveDAO::PersisteRec(const TListaRecebimento& pListaRecebimentos) {
    TRetorno r{tfOk, {}};
    try {
        Grava(pListaRecebimentos);
    } catch (const std::exception& e) {
        r = {tfErro, std::string("Erro ao gravar recebimentos: ") + e.what()};
        GravaLog(r.Mensagem, true);
    }
    return r;
}

void TRecebimentoSaveDAO::Grava(const TListaRecebimento& pListaRecebimentos) {
    const int n = pListaRecebimentos.Count();
    bool haUpdate = false, haInsert = false, haVinculo = false;
    // A first pass finds out which statements are needed, so that none is prepared for nothing. It
    // already raises for an updated instalment with a linked return whose document is of the wrong
    // kind, before anything is written.
    for (int i = 0; i < n; ++i) {
        const R& rec = *pListaRecebimentos[i];
        (rec.Update ? haUpdate : haInsert) = true;
        if (rec.Update && rec.DevolucaoVinculada && rec.DocEmitido && Documento(rec).Devolucao)
            haVinculo = true;
    }
    // One prepared query serves all updates; only the parameters change from row to row.
    if (haUpdate) {
        auto q = Prepara(UpdateRec(), CriaQuery());
        for (int i = 0; i < n; ++i)
            if (const R& rec = *pListaRecebimentos[i]; rec.Update) {
                Preenche(*q, {rec, Documento(rec), Transacao}, false);
                q->ExecSQL();
            }
    }
    // Takes exactly the records the update pass left out, so each instalment is written once.
    if (haInsert) {
        auto q = Prepara(InsertRec(), CriaQuery());
        for (int i = 0; i < n; ++i)
            if (const R& rec = *pListaRecebimentos[i]; !rec.Update) {
                Preenche(*q, {rec, Documento(rec), Transacao}, true);
                q->ExecSQL();
            }
    }
    // Links an instalment to a return. Only updated instalments that have a linked return, and
    // whose own document has Devolucao set, get a row.
    if (haVinculo) {
        auto q = CriaQuery();
        q->SQL().Add("INSERT INTO KV_DEVXREC (FILDEV, SEQDEV, FILREC, SEQREC, PARREC, SUBREC)"
                     " VALUES (:FILDEV, :SEQDEV, :FILREC, :SEQREC, :PARREC, :SUBREC)");
        for (const char* nome : {"FILDEV", "SEQDEV", "FILREC", "SEQREC", "SUBREC"})
            q->ParamByName(nome).SetDataType(ftString);
        q->ParamByName("PARREC").SetDataType(ftInteger);
        q->SetAutoPrepare(true);
        // Repeats the conditions of the first pass, since haVinculo only says that at least one
        // record meets them.
        for (int i = 0; i < n; ++i) {
            const R& rec = *pListaRecebimentos[i];
            if (!rec.Update || !rec.DevolucaoVinculada || !rec.DocEmitido)
                continue;
            const TDocEmitido& doc = Documento(rec);
            // The linked return must itself be a TDocEmitido, as its branch and sequence form the
            // first half of the link; otherwise the record is passed over without an error.
            const auto* dev = dynamic_cast<const TDocEmitido*>(rec.DevolucaoVinculada.get());
            if (!doc.Devolucao || !dev)
                continue;
            q->ParamByName("FILDEV").SetAsString(dev->Filial.Texto());
            q->ParamByName("SEQDEV").SetAsString(dev->Sequen.Texto());
            q->ParamByName("FILREC").SetAsString(doc.Filial.Texto());
            q->ParamByName("SEQREC").SetAsString(doc.Sequen.Texto());
            // Converted as for NUMPAR in KV_REC, so "02" is 2 in both tables and the link matches
            // the instalment's row.
            Inteiro(q->ParamByName("PARREC"), rec.NumeroParcela());
            q->ParamByName("SUBREC").SetAsString(rec.NumeroSubParcela());
            q->ExecSQL();
        }
    }
    // Documents already handled, by branch and sequence. Three instalments of one sale lead to a
    // single update, even when each points at a document object of its own.
    std::set<std::pair<std::string, std::string>> feitos;
    for (int i = 0; i < n; ++i) {
        const R& rec = *pListaRecebimentos[i];
        if (!rec.DocEmitido)
            continue;
        auto* doc = dynamic_cast<TDocEmitido*>(rec.DocEmitido);
        if (!doc || !feitos.emplace(doc->Filial.Texto(), doc->Sequen.Texto()).second)
            continue;
        // Comes after all rows have been written, so the document is updated with its instalments
        // already in place. An error result is raised again as an exception, which PersisteRec
        // turns into its own result and log entry.
        TRetorno ret = DocEmitidoSaveDAO->AtualizaFlgEst(*doc);
        if (ret.Tipo == tfErro)
            throw TKorvelException(ret.Mensagem + " [TRecebimentoSaveDAO.PersisteRec]");
    }
}
