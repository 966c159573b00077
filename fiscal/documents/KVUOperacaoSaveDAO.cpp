/*
 * Turns cashier operations into rows of KV_OPE from one table of columns, which supplies the
 * statement's text, the parameter types and the rule that fills each value. PersisteInsertOpe
 * builds the statement once, then fills and executes it for each operation in the list. Parameters
 * are reached by position while filling, so text and values agree only because both walk the table
 * in the same order. References the operation does not have end up as NULL columns.
 */
#include "fiscal/documents/KVUOperacaoSaveDAO.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/AbstractError.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"
#include "shared/domain/KVUCheque.h"
#include "shared/domain/KVUContaCorrente.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVUFinanceiro.h"
#include "shared/domain/KVURecebimento.h"
#include "shared/domain/KVURecebimentoDeTerceiro.h"
#include "shared/domain/KVUSangriaOuReforco.h"
#include "shared/domain/KVUTEF.h"
#include "shared/domain/KVUUsuario.h"
#include "shared/enums/KVUEnumeradores.h"

#include <array>
#include <string>
#include <string_view>

namespace {

using O = TOperacaoCaixa;

// Empty text and a missing object look the same in the table: both are stored as NULL.
void Texto(TDbParam& p, std::string_view v) {
    if (v.empty())
        p.Clear();
    else
        p.SetAsString(v);
}

// A text member of an object the operation may not point to; without the object, NULL. Read in place, not copied.
template <class T, class C> void TextoDe(TDbParam& p, const T* objeto, std::string C::*campo) {
    // The view points into the object's own string, so the object has to stay alive until the
    // parameter is set, which happens within this call.
    Texto(p, objeto ? std::string_view(objeto->*campo) : std::string_view());
}

// An integer text; empty is NULL, anything else that is not an integer raises.
void InteiroDoTexto(TDbParam& p, std::string_view v) {
    // Blank means that no character lies above the space, so "" and "  " give NULL while "02"
    // gives 2. The cast to unsigned keeps accented bytes, negative in a signed char, from counting
    // as blanks.
    bool branco = true;
    for (const char c : v)
        branco = branco && static_cast<unsigned char>(c) <= ' ';
    if (branco)
        p.Clear();
    else
        p.SetAsInteger(StrToInt(v));
}

const TDocEmitido* DocumentoDoRecebimento(const O& o) {
    // Null has two causes: the receipt points to no document, or to one that is not a TDocEmitido.
    // FILREC and SEQREC are NULL in either case.
    return o.Recebimento ? dynamic_cast<const TDocEmitido*>(o.Recebimento->DocEmitido) : nullptr;
}

// The posting of a withdrawal or reinforcement, else of a bonus redemption.
const TFinanceiro* Financeiro(const O& o) {
    // The withdrawal or reinforcement decides by its presence alone: if its own posting is null,
    // FILFIN and SEQFIN become NULL and ResgateBonus is not consulted.
    if (o.SangriaOuReforco)
        return o.SangriaOuReforco->Financeiro;
    return o.ResgateBonus;
}

// One column of KV_OPE: its name, the type its parameter is declared with, and how a row sets it. Every rule sets
// the value or clears it, so that nothing of the previous row carries over.
struct TColunaOpe {
    const char* Nome;
    TFieldType Tipo;
    // A plain function pointer, so the rules in the table cannot capture anything; all they know
    // is the parameter and the operation.
    void (*Preenche)(TDbParam&, const O&);
};

// A new column needs just one entry here, since text, types and values all come from this table.
// Names must not repeat, because the position of an entry is also the position of its parameter.
const auto ColunasOpe = std::to_array<TColunaOpe>({
    {"CODFIL", ftString, [](TDbParam& p, const O& o) { Texto(p, o.Filial); }},
    {"NUMECF", ftString, [](TDbParam& p, const O& o) { Texto(p, o.Numecf); }},
    {"TRN_ID", ftLargeint, [](TDbParam& p, const O& o) { p.SetAsLargeInt(o.Trn_id); }},
    {"NUMITE", ftInteger, [](TDbParam& p, const O& o) { p.SetAsInteger(o.Numite); }},
    {"VLROPE", ftFloat, [](TDbParam& p, const O& o) { p.SetAsFloat(o.Vlrope.ToDouble()); }},
    {"DATOPE", ftDateTime, [](TDbParam& p, const O& o) { p.SetAsDateTime(o.Datope); }},
    {"FILUSU", ftString, [](TDbParam& p, const O& o) { Texto(p, o.Usuario ? o.Usuario->GetFilial() : std::string()); }},
    {"CODUSU", ftString, [](TDbParam& p, const O& o) { Texto(p, o.Usuario ? o.Usuario->GetCodigo() : std::string()); }},
    {"CUPFIS", ftString, [](TDbParam& p, const O& o) { Texto(p, o.Cupfis); }},
    {"MEIPGT", ftString, [](TDbParam& p, const O& o) { Texto(p, o.GetMeipgtStr()); }},
    {"FILREC", ftString,
     [](TDbParam& p, const O& o) {
         const TDocEmitido* d = DocumentoDoRecebimento(o);
         Texto(p, d ? std::string_view(d->Filial.Texto()) : std::string_view());
     }},
    {"SEQREC", ftString,
     [](TDbParam& p, const O& o) {
         const TDocEmitido* d = DocumentoDoRecebimento(o);
         Texto(p, d ? std::string_view(d->Sequen.Texto()) : std::string_view());
     }},
    // KV_OPE keeps the instalment number as an integer: the two-character text converted.
    {"NUMPAR", ftInteger,
     [](TDbParam& p, const O& o) { InteiroDoTexto(p, o.Recebimento ? std::string_view(o.Recebimento->NumeroParcela()) : std::string_view()); }},
    {"SUBPAR", ftString,
     [](TDbParam& p, const O& o) { Texto(p, o.Recebimento ? std::string_view(o.Recebimento->NumeroSubParcela()) : std::string_view()); }},
    {"CAMBIO", ftInteger, [](TDbParam& p, const O& o) { InteiroDoTexto(p, o.CodigoMoeda); }},
    {"FILFIN", ftString,
     [](TDbParam& p, const O& o) {
         const TFinanceiro* f = Financeiro(o);
         TextoDe(p, f, &TFinanceiro::Filial);
     }},
    {"SEQFIN", ftString,
     [](TDbParam& p, const O& o) {
         const TFinanceiro* f = Financeiro(o);
         TextoDe(p, f, &TFinanceiro::Sequen);
     }},
    {"CODCAI", ftInteger,
     [](TDbParam& p, const O& o) {
         // Unlike the optional integer texts, this code goes straight to StrToInt, without the
         // blank test of InteiroDoTexto: an operation with a withdrawal or reinforcement has to
         // carry an integer text here.
         if (o.SangriaOuReforco)
             p.SetAsInteger(StrToInt(o.CodigoCaixa));
         else
             p.Clear();
     }},
    {"FILCCC", ftString, [](TDbParam& p, const O& o) { TextoDe(p, o.ContaCorrente, &TContaCorrente::Filial); }},
    {"SEQCCC", ftString, [](TDbParam& p, const O& o) { TextoDe(p, o.ContaCorrente, &TContaCorrente::Sequen); }},
    {"FILTEF", ftString, [](TDbParam& p, const O& o) { TextoDe(p, o.TEF, &TTEF::Filial); }},
    {"SEQTEF", ftString, [](TDbParam& p, const O& o) { TextoDe(p, o.TEF, &TTEF::Sequen); }},
    {"CARTAO", ftInteger,
     [](TDbParam& p, const O& o) {
         // The key is written as it is, so 0 is stored as 0; NULL means that the operation has no
         // TEF.
         if (o.TEF)
             p.SetAsInteger(o.TEF->CartaoChave);
         else
             p.Clear();
     }},
    {"FILCHR", ftString, [](TDbParam& p, const O& o) { TextoDe(p, o.cheque, &TCheque::Filial); }},
    {"SEQCHR", ftString, [](TDbParam& p, const O& o) { TextoDe(p, o.cheque, &TCheque::Sequen); }},
    {"OUTROS", ftInteger, [](TDbParam& p, const O& o) { InteiroDoTexto(p, o.Outros); }},
    {"TIPCAR", ftString,
     [](TDbParam& p, const O& o) { Texto(p, o.TEF ? TEnum::TipoOperacaoTEFToStr(o.TEF->TipoOperacao) : std::string()); }},
    {"FILRTT", ftString,
     [](TDbParam& p, const O& o) { TextoDe(p, o.RecebimentoDeTerceiro, &TRecebimentoDeTerceiro::Filial); }},
    {"SEQRTT", ftString,
     [](TDbParam& p, const O& o) {
         TextoDe(p, o.RecebimentoDeTerceiro, &TRecebimentoDeTerceiro::Sequenciador);
     }},
});

std::string InsertOpe() {
    std::string colunas, valores;
    for (const TColunaOpe& c : ColunasOpe) {
        if (!colunas.empty()) {
            colunas += ", ";
            valores += ", ";
        }
        // After two entries the lists read "CODFIL, NUMECF" and ":CODFIL, :NUMECF", so the nth
        // parameter belongs to the nth column.
        colunas += c.Nome;
        valores += std::string(":") + c.Nome;
    }
    return "INSERT INTO KV_OPE (" + colunas + ") VALUES (" + valores + ")";
}

} // namespace

TOperacaoSaveDAO::TOperacaoSaveDAO(TTransacaoBancoDAO* pTransacaoBanco) : TransacaoBanco(pTransacaoBanco) {
    // The transaction object is dereferenced here, so it must not be null; its connection becomes
    // the one this writer works on.
    Conn = pTransacaoBanco->Conn();
}

TOperacaoSaveDAO::~TOperacaoSaveDAO() = default;

TRetorno TOperacaoSaveDAO::CalculaRecebimentos() {
    throw EAbstractError(SAbstractError);
}

void TOperacaoSaveDAO::PersisteInsertOpe(const TKorvelList<TOperacaoCaixa>& pListaOperacoes) {
    auto q = CriaQuery();
    q->SQL().Add(InsertOpe());
    // Types are declared before the first row because a cleared parameter has no value from which
    // its type could be told.
    for (const TColunaOpe& c : ColunasOpe)
        q->ParamByName(c.Nome).SetDataType(c.Tipo);
    q->SetAutoPrepare(true);
    // An empty list executes nothing. Entries are dereferenced unchecked, so the list must not
    // hold null pointers.
    for (int i = 0; i < pListaOperacoes.Count(); ++i) {
        PreencheParametrosOperacao(*q, *pListaOperacoes[i]);
        q->ExecSQL();
    }
}

void TOperacaoSaveDAO::PreencheParametrosOperacao(TDbQuery& pQuery, const TOperacaoCaixa& pOperacao) {
    // The parameters follow the statement's text, one per column in the table's order.
    TDbParams& params = pQuery.Params();
    // Position replaces a search by name for every column of every row. It holds as long as the
    // query's text is the one InsertOpe built.
    for (size_t i = 0; i < ColunasOpe.size(); ++i)
        ColunasOpe[i].Preenche(params[static_cast<int>(i)], pOperacao);
}
