/*
 * Turns KV_REC rows into TRecebimento records. kLeitura holds one reader per column or group of
 * columns; NovoRecebimento runs them in order on the row the query stands on and then builds the
 * key. CarregaRecebimentos opens the statement for one document, calls NovoRecebimento row by row
 * and adds what the mapping leaves out, the document and AVISTA. The query must stand on a row and
 * return the mapped columns, since the readers fetch them by name.
 */
#include "fiscal/documents/KVURecebimentoDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUCheque.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVUTEF.h"

#include <array>

namespace recebimentodao {

namespace {

std::string Texto(TDbQuery& q, const char* pColuna) {
    return q.FieldByName(pColuna).AsString();
}

// A column of blanks counts as empty: "  " gives false just as "" does.
bool Preenchido(const std::string& s) {
    return !Trim(s).empty();
}

// One column (or group of columns) of a KV_REC row into the record.
struct TLeituraRecebimento {
    // Le fetches its columns by name itself, so this text and the reader have to change together.
    const char* Colunas;
    void (*Le)(TRecebimento&, TDbQuery&);
};

using R = TRecebimento;
// In the order of the mapping; the key is set once the numbers are read.
const auto kLeitura = std::to_array<TLeituraRecebimento>({
    {"NUMPAR", [](R& r, TDbQuery& q) { r.SetNumeroParcela(Texto(q, "NUMPAR")); }},
    {"SUBPAR", [](R& r, TDbQuery& q) { r.SetNumeroSubParcela(Texto(q, "SUBPAR")); }},
    {"FILUSU, CODUSU",
     [](R& r, TDbQuery& q) { r.AssumeUsuario(std::make_unique<TUsuario>(Texto(q, "FILUSU") + Texto(q, "CODUSU"))); }},
    {"VLRPAR", [](R& r, TDbQuery& q) { r.ValorParcela = q.FieldByName("VLRPAR").AsCurrency(); }},
    {"FLGEST", [](R& r, TDbQuery& q) { r.Situacao = TEnum::SituacaoRecebimentoFromStr(Texto(q, "FLGEST")); }},
    {"DATVEN", [](R& r, TDbQuery& q) { r.DataVencimento = q.FieldByName("DATVEN").AsDateTime(); }},
    {"PAGAME", [](R& r, TDbQuery& q) { r.DataPagamento = q.FieldByName("PAGAME").AsDateTime(); }},
    {"VLRPGT", [](R& r, TDbQuery& q) { r.ValorPago = q.FieldByName("VLRPGT").AsCurrency(); }},
    {"PORTAD", [](R& r, TDbQuery& q) { r.CodigoPortador = q.FieldByName("PORTAD").AsInteger(); }},
    {"CUPFIS", [](R& r, TDbQuery& q) { r.SetCupomFiscal(Texto(q, "CUPFIS")); }},
    {"CODMOE", [](R& r, TDbQuery& q) { r.CodigoMoeda = q.FieldByName("CODMOE").AsInteger(); }},
    {"VLRDES", [](R& r, TDbQuery& q) { r.ValorDesconto = q.FieldByName("VLRDES").AsCurrency(); }},
    {"VLRTAX", [](R& r, TDbQuery& q) { r.ValorTaxas = q.FieldByName("VLRTAX").AsCurrency(); }},
    {"SIGNAT", [](R& r, TDbQuery& q) { r.SinalAtivo = q.FieldByName("SIGNAT").AsInteger(); }},
    {"FILITF, SEQITF, ITEITF",
     [](R& r, TDbQuery& q) {
         // A blank FILITF means that no card item belongs to the instalment, so none is attached.
         if (!Preenchido(Texto(q, "FILITF")))
             return;
         auto tef = std::make_unique<TTEF>();
         tef->Filial = Texto(q, "FILITF");
         tef->Sequen = Texto(q, "SEQITF");
         auto item = std::make_unique<TItemTEF>();
         // The item holds a plain pointer to the TTEF. Moving the unique_ptr below does not change
         // the object's address, so the pointer stays good as long as the record keeps both.
         item->TEF = tef.get();
         item->NumeroItem = q.FieldByName("ITEITF").AsInteger();
         r.AssumeItemTEF(std::move(item), std::move(tef));
     }},
    // The cheque in the instalment's own branch, wherever it was taken.
    {"SEQCHE",
     [](R& r, TDbQuery& q) {
         if (!Preenchido(Texto(q, "SEQCHE")))
             return;
         auto cheque = std::make_unique<TCheque>();
         cheque->Filial = Texto(q, "CODFIL");
         cheque->Sequen = Texto(q, "SEQCHE");
         r.AssumeCheque(std::move(cheque));
     }},
    {"CODOUT", [](R& r, TDbQuery& q) { r.SetCodigoOutros(Texto(q, "CODOUT")); }},
    {"SUBORI", [](R& r, TDbQuery& q) { r.SetSubParcelaOriginal(Texto(q, "SUBORI")); }},
    {"FILPGT, CODPGT",
     [](R& r, TDbQuery& q) {
         // The branch alone decides: with FILPGT blank no plan is made, whatever CODPGT holds.
         const std::string filial = Texto(q, "FILPGT");
         if (!Preenchido(filial))
             return;
         const std::string codigo = Texto(q, "CODPGT");
         // The constructor takes branch and code joined, "01" and "005" as "01005"; the two parts
         // are then set one by one.
         r.Plano = std::make_unique<TPlanoDePagamento>(filial + codigo);
         r.Plano->Filial = filial;
         r.Plano->Codigo = codigo;
     }},
});

} // namespace

std::unique_ptr<TRecebimento> NovoRecebimento(TDbQuery& q) {
    auto r = std::make_unique<TRecebimento>();
    for (const TLeituraRecebimento& c : kLeitura)
        c.Le(*r, q);
    // NUMPAR is a number here: the key takes it as the two-character column it stands for.
    r->Chave = TRecebimentoHelper::ConcatenaChave(Texto(q, "CODFIL"), Texto(q, "SEQUEN"), r->NumeroParcela(),
                                                  Texto(q, "SUBPAR"));
    return r;
}

} // namespace recebimentodao

std::unique_ptr<TListaRecebimento> TRecebimentoDAO::CarregaRecebimentos(TDocEmitido* pDocEmitido) {
    // Checked before the query is built, because its parameters are read from the document.
    if (pDocEmitido == nullptr)
        throw TKorvelException("Documento não informado. [TRecebimentoDAO.CarregaRecebimentos]");
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        // Has to list the columns that kLeitura reads, plus CODFIL and SEQUEN for the key and
        // AVISTA for the loop below. A column added to the mapping must be added here too.
        sql.Add(
            "SELECT CODFIL, SEQUEN, NUMPAR, SUBPAR, VLRPAR, FLGEST, DATVEN, PAGAME, VLRPGT, PORTAD, CUPFIS, CODMOE,");
        sql.Add(
            "       VLRDES, VLRTAX, FILUSU, CODUSU, SIGNAT, FILITF, SEQITF, ITEITF, SEQCHE, CODOUT, SUBORI, AVISTA,");
        sql.Add("       FILPGT, CODPGT FROM KV_REC WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN");
        sql.SetParam("OLD_CODFIL", pDocEmitido->Filial.Texto());
        sql.SetParam("OLD_SEQUEN", pDocEmitido->Sequen.Texto());
    });
    auto lista = std::make_unique<TListaRecebimento>();
    for (; !q->Eof(); q->Next()) {
        auto r = recebimentodao::NovoRecebimento(*q);
        // Only a pointer: the document stays the caller's and has to outlive the list.
        r->DocEmitido = pDocEmitido;
        // Only "T" gives true; "F" and an empty column both give false.
        r->AVista = q->FieldByName("AVISTA").AsString() == "T";
        lista->Add(std::move(r));
    }
    return lista;
}
