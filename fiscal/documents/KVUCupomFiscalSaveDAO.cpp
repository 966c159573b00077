/*
 * Fills the parameters of a coupon's header and item statements. Each method first lets the base
 * class set the general values and then sets the coupon's own from a table of column names and
 * value functions. The order matters, because the later setting of a parameter is the one that
 * counts: with the calls swapped, the general values would win. A service item gets two more
 * values after its table.
 */
#include "fiscal/documents/KVUCupomFiscalSaveDAO.h"

#include "fiscal/documents/KVUColunasSQL.h"
#include "platform/rtl/Format.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/dao/KVUConfiguracoes.h"
#include "shared/domain/KVUCupomFiscal.h"
#include "shared/domain/KVUDocEmitidoItem.h"

#include <array>

namespace {

// What the header's value functions read. Either pointer may be null: without a coupon NUMNOT is
// built from 0 and CNT_RO is 0, and without settings CODNAT is 0.
struct TContextoCupom {
    const TCupomFiscal* Cupom;
    const TConfiguracoes* Configuracoes;
};

using C = TContextoCupom;
using I = TDocEmitidoItem;
using V = TValorColuna;

// The coupon's own header values, each of the general column's type.
const auto ColunasVenda = std::to_array<TColunaSQL<C>>({
    {"CODSER", [](const C&) -> V { return "CF"; }},
    {"FINANC", [](const C&) -> V { return "T"; }},
    {"TRIBUT", [](const C&) -> V { return "T"; }},
    {"LANVEN", [](const C&) -> V { return "T"; }},
    {"NUMNOT", [](const C& c) -> V { return PreencheEsquerda(IntToStr(c.Cupom ? c.Cupom->Coo : 0), U' ', 6); }},
    {"TIPNOT", [](const C&) -> V { return "A"; }},
    {"CODNAT", [](const C& c) -> V { return c.Configuracoes ? c.Configuracoes->CodigoNatureza : 0; }},
    {"BASUBS", [](const C&) -> V { return Currency(); }},
    {"RETIDO", [](const C&) -> V { return Currency(); }},
    {"SUBSTT", [](const C&) -> V { return Currency(); }},
    {"TIPTRO", [](const C&) -> V { return "+"; }},
    {"CODDEV", [](const C&) -> V { return 0; }},
    {"FUNRUR", [](const C&) -> V { return Currency(); }},
    {"FLGNFE", [](const C&) -> V { return ""; }},
    {"SEREXT", [](const C&) -> V { return ""; }},
    {"VERNFE", [](const C&) -> V { return ""; }},
    {"CHAVEA", [](const C&) -> V { return ""; }},
    {"VLRCSL", [](const C&) -> V { return Currency(); }},
    {"BASIRR", [](const C&) -> V { return Currency(); }},
    {"VLRIRR", [](const C&) -> V { return Currency(); }},
    {"VLRCFI", [](const C&) -> V { return Currency(); }},
    {"DESICM", [](const C&) -> V { return Currency(); }},
    {"FINNFE", [](const C&) -> V { return 1; }},
    {"VLRSAD", [](const C&) -> V { return Currency(); }},
    {"CNT_RO", [](const C& c) -> V { return c.Cupom ? c.Cupom->Cro : 0; }},
    {"UFLOJA", [](const C&) -> V { return "T"; }},
});

// The coupon's own item values; TAX002 and VLR002 of a service follow in code.
const auto ColunasItem = std::to_array<TColunaSQL<I>>({
    {"LANEST", [](const I&) -> V { return "S"; }},
    {"VINCUL", [](const I&) -> V { return "F"; }},
    {"NUMORI", [](const I&) -> V { return ""; }},
    {"VLRIRR", [](const I&) -> V { return Currency(); }},
    {"TAXIRR", [](const I&) -> V { return Currency(); }},
    {"SITTRI", [](const I&) -> V { return V::Nulo<int>(); }},
    {"DEVVIN", [](const I&) -> V { return "F"; }},
    {"QTDFUT", [](const I&) -> V { return Currency(); }},
    {"QTDPEN", [](const I&) -> V { return V::Nulo<Currency>(); }},
    {"FLGFUT", [](const I&) -> V { return ""; }},
    {"INDREP", [](const I&) -> V { return "F"; }},
    {"BASUBS", [](const I&) -> V { return Currency(); }},
    {"SUBSTT", [](const I&) -> V { return Currency(); }},
    {"REDSUB", [](const I&) -> V { return Currency(); }},
    {"ICMINT", [](const I&) -> V { return Currency(); }},
    {"DESICM", [](const I&) -> V { return Currency(); }},
    {"NATBCC", [](const I&) -> V { return ""; }},
    {"FILICOORI", [](const I&) -> V { return ""; }},
    {"SEQICOORI", [](const I&) -> V { return ""; }},
    {"NUMICOORI", [](const I&) -> V { return V::Nulo<int>(); }},
    {"SUBSTT_FUT", [](const I&) -> V { return Currency(); }},
});

} // namespace

// Three of the coupon's header values depend on the arguments: NUMNOT, CNT_RO and CODNAT; the rest
// are constants. NUMNOT is the Coo padded with blanks on the left to six characters, so 123
// becomes three blanks and "123".
void TCupomFiscalSaveDAO::PreencheParametrosVenda(TTransacaoBancoDAO* TransacaoBanco, TSqlAdd& SqlAdd,
                                                  TDocEmitido& Documento, const TConfiguracoes* Configuracoes,
                                                  const TTransacao* Transacao) {
    TDocEmitidoSaveDAO::PreencheParametrosVenda(TransacaoBanco, SqlAdd, Documento, Configuracoes, Transacao);
    // The cast gives null when Documento is not a TCupomFiscal; the value functions test for that,
    // so such a document gets zeros instead of a crash.
    PreencheColunas<C>(SqlAdd, ColunasVenda, {dynamic_cast<const TCupomFiscal*>(&Documento), Configuracoes});
}

// The values in ColunasItem are constants, whatever the item holds. SITTRI, QTDPEN and NUMICOORI
// go out as nulls that still carry a type, which is why they use Nulo and not a zero.
void TCupomFiscalSaveDAO::PreencheParametrosItem(int NumeroItem, TTransacaoBancoDAO* TransacaoBanco, TSqlAdd& SqlAdd,
                                                 TDocEmitidoItem& Item, const TConfiguracoes* Configuracoes) {
    TDocEmitidoSaveDAO::PreencheParametrosItem(NumeroItem, TransacaoBanco, SqlAdd, Item, Configuracoes);
    PreencheColunas<I>(SqlAdd, ColunasItem, Item);
    // These two depend on the kind of item, so they cannot stand in the constant table. Goods keep
    // the TAX002 and VLR002 set by the base class.
    if (Item.TipoProduto == TEnumTipoProduto::tfServico) {
        SqlAdd.SetParam("TAX002", Currency());
        SqlAdd.SetParam("VLR002", Currency());
    }
}
