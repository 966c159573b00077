// The DAV's pricing: the price and promotion queries, promotion quotas, the repricing of the items, the price
// tables and the minimum-quantity promotions.
#include "sales/dav/PrecosPedix.h"

#include "platform/data/EditMode.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/DocumentoPedix.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/PercorreLinhas.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"

#include <fmt/format.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using campos_linha::Numero;
using campos_linha::R4;
using campos_linha::Texto;

using campos_linha::Escreve;

void Parametro(TDbDataSet& q, const char* nome, const std::string& valor) {
    q.ParamByName(nome).SetAsString(valor);
}

// Gives the statement its text unless it holds it already (lines split at '\n', as SetText splits them): the
// pricing loop loads the same few texts for every item.
void DefineTexto(TDbDataSet& q, const std::string& texto) {
    // The texts are compared line by line without splitting texto into a list. "A\nB" is checked
    // as "A" from 0 and "B" from 2, which ends with n = 2. A final '\n' adds no empty line, since
    // the loop stops once inicio reaches the size.
    const std::vector<std::string>& linhas = q.SQL().Items();
    const std::string_view t(texto);
    size_t n = 0, inicio = 0;
    bool igual = true;
    while (igual && inicio < t.size()) {
        size_t fim = t.find('\n', inicio);
        if (fim == std::string_view::npos)
            fim = t.size();
        // n is tested against the list's size before the line is read, so a statement shorter than
        // texto counts as different instead of being read past its end.
        igual = n < linhas.size() && linhas[n] == t.substr(inicio, fim - inicio);
        ++n;
        inicio = fim + 1;
    }
    // The count is needed as well: a statement that begins with all the lines of texto and then
    // goes on passes the loop. With two lines compared and three in the list, n = 2 differs from 3
    // and the text is set.
    if (!igual || n != linhas.size())
        q.SQL().SetText(texto);
}

// A price table's code as the integer column holds it.
int CodigoTabela(const std::string& pCodigo) {
    // A blank code, or one that is not a number, becomes -1 instead of raising an error, so the
    // integer parameter can be bound in every case.
    return StrToIntDef(Trim(pCodigo), -1);
}

// The quantity list's key of a grade cell; colours and sizes that are not numbers keep their text.
std::string ChaveCelula(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                        const std::string& CODTAM) {
    // Both codes must be numbers for the numeric key; if only one is text, both go into the padded
    // key. FILMAT "1", CODMAT "42", CODCOR "AZ" and CODTAM "7" fail on the colour and give "001"
    // followed by "42", "AZ" and "7", each filled with blanks to 5.
    int cor = 0, tam = 0;
    if (TryStrToInt(Trim(CODCOR), cor) && TryStrToInt(Trim(CODTAM), tam))
        return TItensVendidosHelper::MontaChave(FILMAT, CODMAT, cor, tam);
    return PreencheEsquerda(FILMAT, U'0', 3) + PreencheEsquerda(CODMAT, U' ', 5) +
           PreencheEsquerda(Trim(CODCOR), U' ', 5) + PreencheEsquerda(Trim(CODTAM), U' ', 5);
}

// The list is filled and searched through ChaveCelula. Both sides must go on building their keys
// there; otherwise a cell would not be found and its quantity would read as 0.
std::string ChaveItem(TDataSet& item) {
    return ChaveCelula(Texto(item, "FILMAT"), Texto(item, "CODMAT"), Texto(item, "CODCOR"), Texto(item, "CODTAM"));
}

// A cell that is not in the list counts as 0, which the price queries take as no quantity given:
// only promotions without QTDMIN can then match.
double QuantidadeCelula(const TItensVendidosList& lista, TDataSet& item) {
    const TItensVendidos* i = lista.Localiza(ChaveItem(item));
    return i ? i->Quantidade : 0;
}

// The list price with the product's IPI when the branch's prices include it.
std::string ComIpi(const std::string& valor) {
    // A null value stays null through the sum, which the sale-price query relies on to recognise a
    // missing promotion price. With DESIPI 'T', a price of 100 and RESIPI 10 give 110; a product
    // without IPI row adds 0.
    return valor + " + CASE WHEN DFIL.DESIPI = 'T' THEN (" + valor + " * COALESCE(IPI.RESIPI,0) / 100) ELSE 0 END";
}

std::string MaisIpi(const std::string& valor) {
    // The result is a bare sum, so whoever multiplies it must put it in parentheses, as the totals
    // statement does: (100 + 10) * 3 is 330, while 100 + 10 * 3 would be 130.
    return valor + " + (" + valor + " * COALESCE(IPI.RESIPI,0) / 100)";
}

// Joins and filter shared by the promotion and sale-price queries; the plan, lot and quantity conditions follow
// what is given.
std::string JuncoesPreco(bool pLote, bool pQuantidade) {
    // The promotion conditions stand in the ON of the LEFT JOIN and not in the WHERE. A price row
    // without a valid promotion therefore still comes back, with the CPM columns null; moved to
    // the WHERE, they would drop it and the product would seem to have no price. A missing DATINI
    // is replaced by DATINC, and a null FILPGT or FILPRO means no restriction by plan or branch.
    std::string sql = R"(
  FROM TD_FIL DFIL, KV_PRE PRE
  LEFT JOIN KV_CPM CPM ON CPM.FILPRE = PRE.FILPRE AND CPM.SEQPRE = PRE.SEQUEN
                      AND TRUNC(AGORA()) BETWEEN COALESCE(CPM.DATINI,CPM.DATINC) AND CPM.DATFIM
                      AND ((CPM.FILPGT = :FILPGT AND CPM.CODPGT = :CODPGT) OR CPM.FILPGT IS NULL)
                      AND (CPM.FILPRO IS NULL OR CPM.FILPRO = :FILPRO))";
    // With a lot, promotions of that lot and those without lot both match. Without one, only those
    // without lot do, and the text has no :FILLOT or :SEQLOT to bind.
    sql += pLote ? "\n                      AND ((CPM.FILLOT = :FILLOT AND CPM.SEQLOT = :SEQLOT)"
                   " OR (CPM.FILLOT IS NULL AND CPM.SEQLOT IS NULL))"
                 : "\n                      AND CPM.FILLOT IS NULL AND CPM.SEQLOT IS NULL";
    // A quantity of 12 reaches promotions with QTDMIN up to 12 and those with none. Without a
    // quantity, promotions that ask for a minimum are left out.
    sql += pQuantidade ? "\n                      AND (CPM.QTDMIN <= :QUANTIDADE OR CPM.QTDMIN IS NULL)"
                       : "\n                      AND CPM.QTDMIN IS NULL";
    return sql;
}

// The product is required but its IPI row is not: with an inner join there, a product whose CODIPI
// has no match would lose its price.
constexpr const char* kJuncoesProduto = R"(
  INNER JOIN KV_PRO PRO ON PRO.FILMAT = PRE.FILMAT AND PRO.CODMAT = PRE.CODMAT
  LEFT OUTER JOIN TD_IPI IPI ON IPI.CODTAB = PRO.CODIPI)";

// DFIL stands in the FROM without a join condition, and the CODFIL test here ties it to the given
// branch. Without that test each price row would be repeated for every branch.
constexpr const char* kFiltroPreco = R"(
 WHERE PRE.FILMAT = :FILMAT AND PRE.CODMAT = :CODMAT AND PRE.CODCOR = :CODCOR AND PRE.CODTAM = :CODTAM
   AND PRE.FILPRE = :FILPRE AND PRE.CODPRE = :CODPRE AND DFIL.CODFIL = :CODFIL)";

// The outer SELECT of the sale-price query names these PRE_ aliases one by one, so renaming one
// here means renaming it there too.
constexpr const char* kFigurasPreco = "PRE.PERLUC AS PRE_PERLUC, PRE.PEROPEFIX AS PRE_PEROPEFIX, PRE.DESFIX AS "
                                      "PRE_DESFIX, PRE.LUCPRJ AS PRE_LUCPRJ, PRE.PERLUCPRJ AS PRE_PERLUCPRJ";

// Binds the values of the two price queries.
void ParametrosPreco(TDbDataSet& q, const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                     const std::string& CODTAM, const std::string& FILPRE, const std::string& CODPRE,
                     const std::string& FILPGT, const std::string& CODPGT, const std::string& FILLOT,
                     const std::string& SEQLOT, const std::string& CODFIL, bool pLote, double Quantidade) {
    // pLote and the test on Quantidade must agree with what JuncoesPreco was given, since a
    // parameter may be bound only where the text has it. FILPRO takes the session's branch,
    // whereas CODFIL, whose DESIPI decides on the IPI, is the caller's.
    Parametro(q, "FILMAT", FILMAT);
    Parametro(q, "CODMAT", CODMAT);
    Parametro(q, "CODCOR", CODCOR);
    Parametro(q, "CODTAM", CODTAM);
    Parametro(q, "FILPRE", FILPRE);
    q.ParamByName("CODPRE").SetAsInteger(CodigoTabela(CODPRE));
    Parametro(q, "FILPGT", FILPGT);
    Parametro(q, "CODPGT", CODPGT);
    Parametro(q, "FILPRO", Sessao().FilialAtual);
    Parametro(q, "CODFIL", CODFIL);
    if (pLote) {
        Parametro(q, "FILLOT", FILLOT);
        Parametro(q, "SEQLOT", SEQLOT);
    }
    if (Quantidade > 0)
        q.ParamByName("QUANTIDADE").SetAsFloat(Quantidade);
}

// One row of the sale-price query; an empty query reads as a row without price and without promotion.
struct TLinhaPreco {
    // The row is copied into plain members, so the values stay usable when the query moves on or
    // closes. The caller must have placed q on the wanted row. On an inactive or empty query the
    // defaults stand: every figure 0 and PROMOC 'N'.
    explicit TLinhaPreco(TDataSet& q) : Vazia(!q.Active() || q.IsEmpty()) {
        if (Vazia)
            return;
        VLRITE = Numero(q, "VLRITE");
        PRECOV = Numero(q, "PRECOV");
        PRECOP = Numero(q, "PRECOP");
        QTDCPM = Numero(q, "QTDCPM");
        DESIDE = Numero(q, "DESIDE");
        INDDES = Numero(q, "INDDES");
        DESMAX = Numero(q, "DESMAX");
        PROMOC = Texto(q, "PROMOC");
        FILLOT = Texto(q, "FILLOT");
        SEQLOT = Texto(q, "SEQLOT");
        DATCPM = q.FieldByName("DATCPM").AsDateTime();
        // A blank code is stored as 'N', so the tests against 'N' elsewhere need no third case.
        if (PROMOC.empty())
            PROMOC = "N";
    }
    bool Vazia;
    double VLRITE = 0, PRECOV = 0, PRECOP = 0, QTDCPM = 0, DESIDE = 0, INDDES = 0, DESMAX = 0;
    std::string PROMOC = "N", FILLOT, SEQLOT;
    TDateTime DATCPM;
    // This is the lot of the promotion, not of the item; it decides whether the quota is counted
    // for one lot or for all of them.
    bool Lote() const { return !FILLOT.empty() && !SEQLOT.empty(); }
    // A promotion whose QTDCPM is not above 0 has no quota: it applies without reserving anything.
    bool ComCota() const { return PROMOC != "N" && R4(QTDCPM) > 0; }
};

// An item reserved under a quota, or priced by a row without quota, is open again unless the DAV or the item
// is cancelled.
void LiberaReserva(TDataSet& cabecalho, TDataSet& item, const TLinhaPreco& linha) {
    // Must run before the new price is written, because it judges the reservation by the item's
    // old PROMOC. An item at 'R' with PROMOC 'Q' goes back to 'A' even when the new row has a
    // quota; 'R' is set again once PromocaoDisponivel has accepted the quantity.
    const std::string estado = Texto(cabecalho, "FLGEST"), flgest = Texto(item, "FLGEST");
    if (estado == "C" || estado == "X" || flgest == "C")
        return;
    const bool reservado = Texto(item, "PROMOC") != "N" && flgest == "R";
    if (reservado || !linha.ComCota())
        Escreve(item, "FLGEST", "A");
}

// The item takes the row's value less the plan's share of the ideal discount.
void PrecoSemPromocao(TDataSet& item, const TLinhaPreco& linha) {
    // With DESIDE 10 and INDDES 50, p is 5: a row value of 200 gives the item 190 and VLRDES 10,
    // and three units give TOTDES 30. VLRENT keeps the 200, so the value before the discount is
    // not lost. An INDDES of 0 leaves the price whole.
    const double p = R4(linha.DESIDE * linha.INDDES / 100);
    const double valor = R4(linha.VLRITE * (1 - p / 100)), desconto = R4(linha.VLRITE * p / 100);
    Escreve(item, "VLRITE", valor);
    Escreve(item, "OLD_VLRITE", valor);
    Escreve(item, "VLRENT", linha.VLRITE);
    Escreve(item, "DESIDE", linha.DESIDE);
    Escreve(item, "TAXDES", p);
    Escreve(item, "VLRDES", desconto);
    Escreve(item, "TOTDES", Numero(item, "QTDITE") * desconto);
    Escreve(item, "PROMOC", Variant(linha.PROMOC));
}

// Kept apart from PrecoSemPromocao because an item refused by the quota gets the list price in
// both columns instead of the row's two prices.
void PrecosDaLinha(TDataSet& item, const TLinhaPreco& linha) {
    Escreve(item, "PRECOV", linha.PRECOV);
    Escreve(item, "PRECOP", linha.PRECOP);
}

void ZeraDescontos(TDataSet& item) {
    for (const char* campo : {"TAXDES", "VLRDES", "TOTDES"})
        Escreve(item, campo, 0.0);
}

// The second of a moment, as the server compares it.
TDateTime AoSegundo(TDateTime d) {
    // Only the milliseconds are dropped, so a promotion that began at 10:15:30.750 is counted from
    // 10:15:30.000, and a movement stored at 10:15:30 is included.
    int ano, mes, dia, hora, minuto, segundo, ms;
    DecodeDateTime(d, ano, mes, dia, hora, minuto, segundo, ms);
    return EncodeDateTime(ano, mes, dia, hora, minuto, segundo, 0);
}

constexpr const char* kAvisoPlanoPromocional =
    "O plano anterior era promocional, o atual não. Os valores serão alterados para seus preços originais.";

// 3.6. The item's promotion applied again by the quantity still free under its quota; true when a price changed.
bool ReaplicaPromocaoItem(TPrecosPedix& pPrecos, TDataSet& itens, const TLinhaPreco& linha) {
    // The result speaks of prices only: the three discount columns are cleared whatever it is.
    // False covers, for example, an item without promotion whose row has none either.
    bool mudou = false;
    // 3.6.
    ZeraDescontos(itens);
    // The sum is queried only for a promotion with a quota, since PromocaoDisponivel accepts any
    // quantity without one. The lot codes are the item's, but they narrow the count only when the
    // promotion itself is bound to a lot.
    const double vendida =
        R4(linha.QTDCPM) > 0
            ? pPrecos.QuantidadeVendidaPromocao(
                  Texto(itens, "FILMAT"), Texto(itens, "CODMAT"), Texto(itens, "CODCOR"), Texto(itens, "CODTAM"),
                  linha.DATCPM, Texto(itens, "CODFIL"), Texto(itens, "NUMPED"), Texto(itens, "TIPPED"),
                  itens.FieldByName("NUMITE").AsInteger(), Texto(itens, "FILLOT"), Texto(itens, "SEQLOT"), linha.Lote())
            : 0;
    if (!TPrecosPedix::PromocaoDisponivel(linha.QTDCPM, Numero(itens, "QTDITE"), vendida)) {
        // The quantity does not fit in what the quota has left, so the item leaves the promotion
        // as a whole. This counts as a change without comparing the prices.
        mudou = true;
        for (const char* campo : {"PRECOV", "PRECOP", "VLRITE", "VLRENT"})
            Escreve(itens, campo, linha.PRECOV);
        Escreve(itens, "OLD_VLRITE", linha.VLRITE);
        Escreve(itens, "PROMOC", "N");
    } else if (linha.PROMOC != "N") {
        // An item already at the promotion's price is left alone, so a repeated run reports no
        // change. The reservation below is renewed all the same, because LiberaReserva may just
        // have set the item to 'A'.
        if (R4(Numero(itens, "VLRITE")) != R4(linha.VLRITE)) {
            mudou = true;
            for (const char* campo : {"VLRITE", "OLD_VLRITE", "VLRENT"})
                Escreve(itens, campo, linha.VLRITE);
            Escreve(itens, "PROMOC", Variant(linha.PROMOC));
            PrecosDaLinha(itens, linha);
        }
        if (R4(linha.QTDCPM) > 0 && Texto(itens, "FLGEST") != "C")
            Escreve(itens, "FLGEST", "R");
    }
    return mudou;
}

} // namespace

// Only loads the statement and its parameters; the caller opens the query and reads its first row.
// When no promotion matches, the product's price row still comes back, with PROMOC 'N'.
void TPrecosPedix::CarregaQueryPromocao(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                                        const std::string& CODTAM, const std::string& FILPRE, const std::string& CODPRE,
                                        const std::string& FILPGT, const std::string& CODPGT, const std::string& FILLOT,
                                        const std::string& SEQLOT, TDbDataSet& Query, const std::string& CODFIL,
                                        double Quantidade) {
    documento.EscreveLogPedido("CarregaQueryPromocao", "1");
    // Half a lot key is not enough: with either code empty, the query is chosen and bound as if
    // there were no lot.
    const bool lote = !FILLOT.empty() && !SEQLOT.empty();
    // Several promotion rows: the lowest price first, then the earliest start, so the first row is repeatable.
    // One text per lot and quantity condition, built once.
    static const auto texto = [](bool pLote, bool pQuantidade) {
        // MIN picks by letter, so within one group a promotion for the given plan ('E') wins over
        // one for every plan ('Q'). The grouping keeps different quotas, starts, lots and minimum
        // quantities apart, which is why one price row can yield several result rows.
        return std::string(R"(SELECT PRE.FILPRE, PRE.SEQUEN,
       MIN(CASE WHEN CPM.CODFIL IS NULL THEN 'N' WHEN CPM.FILPGT IS NULL THEN 'Q' ELSE 'E' END) AS PROMOC,
       )") + ComIpi("PRE.PRECOV") +
               R"( AS PRECOV,
       )" + ComIpi("MIN(CPM.PRECPM)") +
               R"( AS PRECOP,
       CPM.QTDCPM, COALESCE(CPM.DATINI,CPM.DATINC) AS DATCPM, CPM.FILLOT, CPM.SEQLOT,
       )" + kFigurasPreco +
               R"(, CPM.QTDMIN)" + JuncoesPreco(pLote, pQuantidade) + kJuncoesProduto + kFiltroPreco + R"(
 GROUP BY PRE.FILPRE, PRE.SEQUEN, PRE.PRECOV, IPI.RESIPI, CPM.QTDCPM, COALESCE(CPM.DATINI,CPM.DATINC), CPM.FILLOT,
          CPM.SEQLOT, PRE.PERLUC, PRE.PEROPEFIX, PRE.DESFIX, PRE.LUCPRJ, PRE.PERLUCPRJ, DFIL.DESIPI, CPM.QTDMIN
 ORDER BY PRECOP, DATCPM)";
    };
    // Indexed by lot and then quantity, false before true. The index used below must rest on the
    // same two conditions as ParametrosPreco, or a parameter would be bound that the chosen text
    // lacks.
    static const std::string textos[2][2] = {{texto(false, false), texto(false, true)},
                                             {texto(true, false), texto(true, true)}};
    Query.Close();
    DefineTexto(Query, textos[lote][Quantidade > 0]);
    ParametrosPreco(Query, FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, FILPGT, CODPGT, FILLOT, SEQLOT, CODFIL, lote,
                    Quantidade);
    documento.EscreveLogPedido("CarregaQueryPromocao", "2");
}

// Unlike the promotion query it does not group, so each matching promotion is a row, and it joins
// the plan to get INDDES. That join is inner: a plan without KV_PLA row gives an empty result,
// which TLinhaPreco turns into price 0.
void TPrecosPedix::CarregaQueryPrecoVenda(const std::string& FILMAT, const std::string& CODMAT,
                                          const std::string& CODCOR, const std::string& CODTAM,
                                          const std::string& FILPRE, const std::string& CODPRE,
                                          const std::string& FILPGT, const std::string& CODPGT,
                                          const std::string& FILLOT, const std::string& SEQLOT, TDbDataSet& Query,
                                          const std::string& CODFIL, double Quantidade) {
    documento.EscreveLogPedido("CarregaQueryPrecoVenda", "1");
    const bool lote = !FILLOT.empty() && !SEQLOT.empty();
    Query.Close();
    // The inner SELECT names PRECOP and PRECOV so that the outer one can choose: a list price of
    // 100 with a promotion at 80 gives VLRITE 80, and without one 100. The PROMOC case tests
    // PRECPM because FILPGT is null both for a promotion open to every plan and for a LEFT JOIN
    // that found nothing; only the first is 'Q'.
    Query.SQL().SetText(std::string(R"(SELECT INT.FILPRE, INT.CODPRE, COALESCE(INT.PRECOP,INT.PRECOV) AS VLRITE,
       INT.PRECOP, INT.PRECOV, INT.PROMOC, INT.QTDCPM, INT.DATCPM, INT.FILLOT, INT.SEQLOT, INT.PRE_PERLUC,
       INT.PRE_PEROPEFIX, INT.PRE_DESFIX, INT.PRE_LUCPRJ, INT.PRE_PERLUCPRJ, INT.QTDMIN, INT.DESMAX, INT.DESIDE,
       INT.INDDES
  FROM (SELECT PRE.FILPRE, PRE.CODPRE, COALESCE(PRE.DESMAX, 0) AS DESMAX,
       )") + ComIpi("PRE.PRECOV") +
                        R"( AS PRECOV,
       )" + ComIpi("CPM.PRECPM") +
                        R"( AS PRECOP,
       CASE WHEN CPM.FILPGT IS NULL AND CPM.PRECPM IS NOT NULL THEN 'Q'
            WHEN CPM.FILPGT = :FILPGT AND CPM.CODPGT = :CODPGT THEN 'E' ELSE 'N' END AS PROMOC,
       CPM.QTDCPM, COALESCE(CPM.DATINI,CPM.DATINC) AS DATCPM, CPM.FILLOT, CPM.SEQLOT,
       )" + kFigurasPreco +
                        R"(, CPM.QTDMIN, PRE.DESIDE, PLA.INDDES)" + JuncoesPreco(lote, Quantidade > 0) +
                        kJuncoesProduto + R"(
  INNER JOIN KV_PLA PLA ON PLA.FILPGT = :FILPGT AND PLA.CODPGT = :CODPGT)" +
                        kFiltroPreco + R"() INT
 ORDER BY PRECOP, DATCPM)");
    ParametrosPreco(Query, FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, FILPGT, CODPGT, FILLOT, SEQLOT, CODFIL, lote,
                    Quantidade);
    documento.EscreveLogPedido("CarregaQueryPrecoVenda", "2");
}

bool TPrecosPedix::PromocaoDisponivel(double Cota, double Quantidade, double Vendida) {
    // With a quota of 10 and 7 sold, 3 more are accepted (t = 10, q not 0) and 4 are refused (t =
    // 11). A quantity of 0 passes while something is left, but not at 10 sold. The test of q
    // against l matters when Vendida is negative: -2 sold and 11 wanted give t = 9, yet 11 alone
    // exceeds the quota.
    const double l = R4(Cota), q = R4(Quantidade), t = R4(Quantidade + Vendida);
    // A quota of 0 or less means that there is no limit.
    if (l <= 0)
        return true;
    return q <= l && (t < l || (t == l && q != 0));
}

// Adds the items at 'R' in KV_IOR to the movements in KV_IVE, so goods count against the quota
// from the moment they are reserved.
double TPrecosPedix::QuantidadeVendidaPromocao(const std::string& FILMAT, const std::string& CODMAT,
                                               const std::string& CODCOR, const std::string& CODTAM, TDateTime Desde,
                                               const std::string& CODFIL, const std::string& NUMPED,
                                               const std::string& TIPPED, int NUMITE, const std::string& FILLOT,
                                               const std::string& SEQLOT, bool PorLote) {
    // The lot narrows the count only if the caller asks for it and both codes are given; otherwise
    // the cell is counted over all lots.
    const bool lote = PorLote && !FILLOT.empty() && !SEQLOT.empty();
    // With a NUMPED, the item being priced is left out of the reservations, or it would compete
    // with itself: a quota of 10, its own stored reservation of 6 and a quantity of 6 would make
    // 12 and be refused.
    const bool outroItem = !Trim(NUMPED).empty();
    // One text per lot and other-item condition, built once.
    static const auto texto = [](bool pLote, bool pOutroItem) {
        // Takes the alias because the same cell and lot conditions go once into KV_IOR and twice
        // into KV_IVE.
        const auto celula = [&](const char* a) {
            std::string c = std::string(" AND ") + a + ".FILMAT = :FILMAT AND " + a + ".CODMAT = :CODMAT AND " + a +
                            ".CODCOR = :CODCOR AND " + a + ".CODTAM = :CODTAM";
            if (pLote)
                c += std::string(" AND ") + a + ".FILLOT = :FILLOT AND " + a + ".SEQLOT = :SEQLOT";
            return c;
        };
        // Each part has its own COALESCE, so a source without rows adds 0. UNION ALL is required:
        // a plain UNION would merge equal subtotals, and 5 reserved plus 5 sold would count as 5.
        std::string sql = "SELECT SUM(INT.QTDMOV) AS QTDMOV FROM (\n"
                          "SELECT COALESCE(SUM(IOR.QTDITE), 0) AS QTDMOV FROM KV_IOR IOR\n"
                          " WHERE IOR.DATINC >= :DESDE AND IOR.PROMOC <> 'N' AND IOR.FLGEST = 'R'" +
                          celula("IOR");
        // The key has four parts, and a row is another item as soon as one of them differs. Joined
        // by AND, the conditions would also leave out every other item of the same branch.
        if (pOutroItem)
            sql += "\n   AND (IOR.CODFIL <> :CODFIL OR IOR.NUMPED <> :NUMPED OR IOR.TIPPED <> :TIPPED"
                   " OR IOR.NUMITE <> :NUMITE)";
        // Sales and returns; a return's quantity adds as it is stored.
        for (const char* tipo : {"VEN.LANVEN = 'T' AND NAT.TIPNAT <> 'D'", "NAT.TIPNAT = 'D'"})
            sql += std::string("\nUNION ALL\nSELECT COALESCE(SUM(IVE.QTDMOV), 0) FROM KV_IVE IVE\n"
                               "  JOIN KV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN\n"
                               "  JOIN TD_NAT NAT ON IVE.NATFIS = TO_CHAR(NAT.NATDEN)\n"
                               " WHERE IVE.VEN_DATHOR >= :DESDE AND IVE.PROMOC <> 'N' AND IVE.LANEST IN ('R', 'S')") +
                   celula("IVE") + " AND " + tipo;
        sql += "\n) INT";
        return sql;
    };
    static const std::string textos[2][2] = {{texto(false, false), texto(false, true)},
                                             {texto(true, false), texto(true, true)}};
    // The same dataset serves every call, so the sum is copied out and the query closed before
    // returning.
    TDbDataSet& q = documento.Dados().qr_TotVndCpm;
    q.Close();
    DefineTexto(q, textos[lote][outroItem]);
    q.ParamByName("DESDE").SetAsDateTime(AoSegundo(Desde));
    Parametro(q, "FILMAT", FILMAT);
    Parametro(q, "CODMAT", CODMAT);
    Parametro(q, "CODCOR", CODCOR);
    Parametro(q, "CODTAM", CODTAM);
    if (lote) {
        Parametro(q, "FILLOT", FILLOT);
        Parametro(q, "SEQLOT", SEQLOT);
    }
    if (outroItem) {
        Parametro(q, "CODFIL", CODFIL);
        Parametro(q, "NUMPED", NUMPED);
        Parametro(q, "TIPPED", TIPPED);
        q.ParamByName("NUMITE").SetAsInteger(NUMITE);
    }
    q.Open();
    const double vendida = q.IsEmpty() ? 0 : Numero(q, "QTDMOV");
    q.Close();
    return vendida;
}

// An inactive dataset gives an empty list and not null, so callers can search the result without a
// test.
std::unique_ptr<TItensVendidosList> TPrecosPedix::ListaItensVendidos(TDataSet& Itens) {
    auto lista = std::make_unique<TItensVendidosList>();
    if (!Itens.Active())
        return lista;
    // Taken before the walk, because PercorreLinhas posts or cancels a pending edit. A caller that
    // was editing gets edit mode back afterwards, but what was posted stays posted.
    const bool editando = IsEditing(Itens);
    TField &filmat = Itens.FieldByName("FILMAT"), &codmat = Itens.FieldByName("CODMAT"),
           &codcor = Itens.FieldByName("CODCOR"), &codtam = Itens.FieldByName("CODTAM"),
           &qtdite = Itens.FieldByName("QTDITE");
    PercorreLinhas(Itens, [&](int) {
        auto i = std::make_unique<TItensVendidos>(
            ChaveCelula(filmat.AsString(), codmat.AsString(), codcor.AsString(), codtam.AsString()));
        i->Quantidade = qtdite.AsFloat();
        lista->Acumula(std::move(i));
    });
    if (editando && !Itens.IsEmpty())
        EnsureEditing(Itens);
    return lista;
}

// The order of the steps matters: the price is written first, and the margin, the trade agreement,
// the calculated fields and the rebate then work on what the steps before them left in the item.
// The method does not post the item itself; that is up to the caller.
void TPrecosPedix::PrecoDoItem(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                               const std::string& CODTAM, const std::string& FILPRE, const std::string& CODPRE,
                               const std::string& FILPGT, const std::string& CODPGT, const std::string& CODFIL,
                               double ValorItem, const std::string& Promocao, const std::string& FILLOT,
                               const std::string& SEQLOT, double DESIDE, double INDDES, bool AvisaLote,
                               const std::string& FILTIN, const std::string& SEQTIN, bool MantemValorTinta,
                               double Quantidade) {
    documento.EscreveLogPedido("AtualizaPreco", "1");
    // 1.
    if (documento.PrecosCongelados())
        return;
    // The item is changed from here on, which is why the test for frozen prices has to come first.
    TdmPedix& dm = documento.Dados();
    TDataSet &item = dm.qr_Item, &cabecalho = dm.qr_Pedido;
    EnsureEditing(item);
    if (documento.EhProdutoPadraoTinta(FILMAT, CODMAT, CODCOR, CODTAM)) {
        // 2.
        const double preco = documento.ConsultaPrecoTinta(FILTIN, SEQTIN, FILPRE, CODPRE).PRECOV;
        // VLRENT and OLD_VLRITE take the table's tint price in any case; MantemValorTinta decides
        // only whether VLRITE keeps the caller's value. This branch runs no promotion query, so
        // quotas and the projected margin play no part in it.
        Escreve(item, "VLRENT", preco);
        Escreve(item, "OLD_VLRITE", preco);
        Escreve(item, "VLRITE", MantemValorTinta ? ValorItem : preco);
        Escreve(item, "PROMOC", "N");
    } else {
        // 3.
        TDbDataSet& promocao = dm.qr_Promocao;
        promocao.Close();
        CarregaQueryPromocao(FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, FILPGT, CODPGT, FILLOT, SEQLOT, promocao,
                             CODFIL, Quantidade);
        promocao.Open();
        promocao.First();
        const bool faturado = Texto(item, "FLGEST") == "E";
        // An item at 'E', or a document whose EXPIROU is 'F', keeps the PROMOC code that the
        // caller passed, even if the query now finds another one. Only the code is kept; the price
        // follows the branches below.
        const bool mantemCodigo = faturado || Texto(cabecalho, "EXPIROU") == "F";
        if (promocao.IsEmpty()) {
            // A cell without price row in the table.
            Escreve(item, "VLRITE", 0.0);
            // Zero stands for a missing price: PrecosDeCadaItem deletes an item whose VLRITE is
            // still zero after repricing.
            Escreve(item, "VLRENT", 0.0);
            Escreve(item, "PROMOC", "N");
        } else if (Texto(promocao, "PROMOC") == "N") {
            // 4.
            const double p = R4(DESIDE * INDDES / 100);
            // The plan's share of the ideal discount comes off the caller's value and not off
            // PRECOV: DESIDE 8 and INDDES 25 give p = 2, so a ValorItem of 150 becomes 147. VLRENT
            // takes the list price, against which the rebate is measured at the end.
            Escreve(item, "VLRITE", ValorItem * (1 - p / 100));
            Escreve(item, "VLRENT", Numero(promocao, "PRECOV"));
            Escreve(item, "PROMOC", Variant(mantemCodigo ? Promocao : std::string("N")));
        } else {
            // 5.
            const bool lote = !Texto(promocao, "FILLOT").empty() && !Texto(promocao, "SEQLOT").empty();
            // DATCPM limits the count to what was reserved or moved since this promotion began, so
            // quantities from an earlier one do not use up its quota.
            const double vendida =
                QuantidadeVendidaPromocao(FILMAT, CODMAT, CODCOR, CODTAM, promocao.FieldByName("DATCPM").AsDateTime(),
                                          Texto(item, "CODFIL"), Texto(item, "NUMPED"), Texto(item, "TIPPED"),
                                          item.FieldByName("NUMITE").AsInteger(), FILLOT, SEQLOT, lote);
            const double cota = Numero(promocao, "QTDCPM");
            if (!PromocaoDisponivel(cota, Numero(item, "QTDITE"), vendida)) {
                // A refused quantity falls back to the list price in both columns; the caller's
                // ValorItem is not used here.
                Escreve(item, "VLRITE", Numero(promocao, "PRECOV"));
                Escreve(item, "VLRENT", Numero(promocao, "PRECOV"));
                Escreve(item, "PROMOC", "N");
            } else {
                // The message waits until the quantity has been accepted, so a promotion that the
                // quota refuses is not announced.
                if (AvisaLote)
                    documento.Tela().Informa("Lote informado está em promoção. Será utilizado o preço promocional.",
                                             "Aviso", TTipoMensagem::Informacao);
                Escreve(item, "VLRITE", Numero(promocao, "PRECOP"));
                Escreve(item, "VLRENT", Numero(promocao, "PRECOP"));
                const std::string codigo = Texto(promocao, "PROMOC");
                Escreve(item, "PROMOC", Variant(mantemCodigo ? Promocao : codigo));
                if (!faturado && R4(cota) > 0) {
                    // With a quota, the promotion's own code replaces a kept one, and 'R' makes
                    // the quantity count in QuantidadeVendidaPromocao once the item is stored. An
                    // item at 'E' is excluded so that its state is not turned back into a
                    // reservation.
                    Escreve(item, "PROMOC", Variant(codigo));
                    Escreve(item, "FLGEST", "R");
                }
            }
        }
        // 6.
        documento.CalculaMargemProjetada(item, &promocao);
    }
    // 7.
    if (Texto(item, "PROMOC") == "N")
        documento.AplicaAcordoComercial(cabecalho, item);
    // 8.
    documento.CalculaCalcFields();
    // 9.
    const double abatimento = R4(Numero(item, "UNI_VLRABA"));
    // The rebate is taken only if the price does not already lie that far below VLRENT. With
    // VLRENT 100, VLRITE 97 and a rebate of 5, the difference of 3 is too small and VLRITE becomes
    // 92. At 95 nothing happens, and a second run on the 92 does not subtract again either.
    if (abatimento > 0 && abatimento > R4(Numero(item, "VLRENT") - Numero(item, "VLRITE")))
        Escreve(item, "VLRITE", Numero(item, "VLRITE") - abatimento);
    // 10.
    documento.CalculaPlan1Plan2();
    documento.EscreveLogPedido("AtualizaPreco", "2");
}

// One forward pass in which each repriced row ends in Post and Next or in Delete. CampoValor names
// the column that supplies the starting price, and the steps before AtualizaPreco may choose
// another one.
void TPrecosPedix::PrecosDeCadaItem(const std::string& CampoValor, bool VerificaPrecos, bool DescontoIdeal) {
    TdmPedix& dm = documento.Dados();
    TDataSet &itens = dm.qr_Item, &cabecalho = dm.qr_Pedido;
    std::string aviso;
    bool restaurado = false;
    std::string filPre, codPre;
    // The table in use can differ from the header's FILPRE and CODPRE. Prices are read from this
    // one, and step 2.3 compares the two.
    documento.TabelaUtilizada(filPre, codPre);
    // Gathered before the loop, so that deleting an item on the way does not alter the quantity by
    // which the later ones are priced.
    const std::unique_ptr<TItensVendidosList> lista = ListaItensVendidos(itens);
    {
        // The inner block ends the life of desligados before the table's description and the
        // messages are shown.
        TControlesDesligados desligados(itens);
        std::string campo = CampoValor;
        const std::string filial = documento.FilialPedido;
        // The fields the loop reads, looked up once.
        TField &flgest = itens.FieldByName("FLGEST"), &refpro = itens.FieldByName("REFPRO"),
               &deside = itens.FieldByName("DESIDE"), &promoc = itens.FieldByName("PROMOC"),
               &filmat = itens.FieldByName("FILMAT"), &codmat = itens.FieldByName("CODMAT"),
               &codcor = itens.FieldByName("CODCOR"), &codtam = itens.FieldByName("CODTAM"),
               &fillot = itens.FieldByName("FILLOT"), &seqlot = itens.FieldByName("SEQLOT"),
               &filtin = itens.FieldByName("FILTIN"), &seqtin = itens.FieldByName("SEQTIN"),
               &vlrite = itens.FieldByName("VLRITE");
        TField &cFilpre = cabecalho.FieldByName("FILPRE"), &cCodpre = cabecalho.FieldByName("CODPRE"),
               &cFilpgt = cabecalho.FieldByName("FILPGT"), &cCodpgt = cabecalho.FieldByName("CODPGT"),
               &cCodfil = cabecalho.FieldByName("CODFIL"), &cInddes = cabecalho.FieldByName("PLA_INDDES");
        itens.First();
        // 2.
        while (!itens.Eof()) {
            // Cancelled items keep their price. They need their own Next, because the loop
            // advances only where a row is finished; without it, the loop would never end.
            if (flgest.AsString() == "C") {
                itens.Next();
                continue;
            }
            const bool tinta = documento.EhReferenciaPadraoTinta(refpro.AsString());
            // 2.1.
            if (VerificaPrecos) {
                // A message back means that the starting price comes from a list column: VLRENT
                // for a tint item, PRECOV for any other. It also sets restaurado, which allows the
                // former table to be brought back after the loop.
                std::string mensagem;
                documento.VerificaPrecosOrcamento(mensagem);
                if (!mensagem.empty()) {
                    aviso = mensagem;
                    restaurado = true;
                    campo = tinta ? "VLRENT" : "PRECOV";
                } else if (tinta) {
                    campo = "VLRITE";
                }
            }
            // 2.2.
            if (DescontoIdeal && deside.AsFloat() > 0 && cInddes.AsFloat() > 0)
                campo = "PRECOV";
            // 2.3.
            if (!ChecaTabelaPreco && (filPre != cFilpre.AsString() || codPre != cCodpre.AsString()))
                Escreve(itens, "PROMOC", "N");
            // 2.4.
            if (promoc.AsString() == "E") {
                // 'E' marks a price granted for one particular plan. It must not become the
                // starting price under another plan, so the item starts from the list price again.
                campo = "PRECOV";
                aviso = kAvisoPlanoPromocional;
            }
            // 2.5.
            EnsureEditing(itens);
            const std::string fm = filmat.AsString(), cm = codmat.AsString(), cc = codcor.AsString(),
                              ct = codtam.AsString();
            const TItensVendidos* vendido = lista->Localiza(ChaveCelula(fm, cm, cc, ct));
            // The arguments follow the order of PrecoDoItem's parameters: the value of the chosen
            // column stands for ValorItem, the lone false suppresses the lot message for each
            // item, and DescontoIdeal stands where MantemValorTinta does. A cell missing from the
            // list is priced with quantity 0.
            documento.AtualizaPreco(fm, cm, cc, ct, filPre, codPre, cFilpgt.AsString(), cCodpgt.AsString(),
                                    cCodfil.AsString(), Numero(itens, campo.c_str()), promoc.AsString(),
                                    fillot.AsString(), seqlot.AsString(), deside.AsFloat(), cInddes.AsFloat(), false,
                                    filtin.AsString(), seqtin.AsString(), DescontoIdeal,
                                    vendido ? vendido->Quantidade : 0);
            // 2.6.
            if (!DescontoIdeal && flgest.AsString() != "C") {
                // The detail query depends on the item's cell and CODMUL as well as on the table,
                // the plan, the branch and the customer's state, so it is run afresh for each
                // item.
                TDbDataSet& detalhe = dm.qr_Detalhe;
                detalhe.Close();
                for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
                    Parametro(detalhe, c, Texto(itens, c));
                Parametro(detalhe, "FILPRE", filPre);
                detalhe.ParamByName("CODPRE").SetAsInteger(CodigoTabela(codPre));
                Parametro(detalhe, "DCODFIL", filial);
                Parametro(detalhe, "CODFIL", filial);
                detalhe.ParamByName("CODMUL").SetAsInteger(itens.FieldByName("CODMUL").AsInteger());
                Parametro(detalhe, "UFCLIENTE", Texto(cabecalho, "EENT_SIGEST"));
                Parametro(detalhe, "FILPGT", Texto(cabecalho, "FILPGT"));
                Parametro(detalhe, "CODPGT", Texto(cabecalho, "CODPGT"));
                detalhe.Open();
                // Edit mode is asked for again here, because the tax attributes and SUBTSF are
                // written into the item next.
                EnsureEditing(itens);
                documento.AtualizaAtributosFiscaisItem(itens, detalhe);
                Escreve(itens, "SUBTSF",
                        documento.PercentualSubstituicao(
                            Texto(detalhe, "CLASS1"), Texto(detalhe, "CLASS2"), Texto(detalhe, "CLASS3"),
                            Texto(detalhe, "CLASS4"), Texto(detalhe, "DEPART"), Texto(cabecalho, "CATEG1"),
                            Texto(cabecalho, "CATEG2"), Texto(cabecalho, "CATEG3"), Texto(cabecalho, "CODFIL")));
                // An item with a TIPDET passes its values on to ModificaDetalheItem under its full
                // key. This has to follow the repricing, or the former values would be handed on.
                if (!Texto(itens, "TIPDET").empty())
                    documento.ModificaDetalheItem(
                        Texto(itens, "CODFIL"), Texto(itens, "NUMPED"), Texto(itens, "TIPPED"),
                        itens.FieldByName("NUMITE").AsInteger(), Texto(itens, "FILMAT"), Texto(itens, "CODMAT"),
                        Texto(itens, "CODCOR"), Texto(itens, "CODTAM"), Texto(itens, "FILTIN"), Texto(itens, "SEQTIN"),
                        Numero(itens, "VLRDES"), Numero(itens, "DESRAT"), Numero(itens, "VLRFRE"),
                        Numero(itens, "VLRSEG"), Numero(itens, "VLRCUS"), Numero(itens, "VLRENT"));
            }
            // 2.7.
            if (R4(vlrite.AsFloat()) != 0) {
                // OLD_VLRITE is brought level with the final price before the Post, so both are
                // stored together.
                Escreve(itens, "OLD_VLRITE", vlrite.AsFloat());
                itens.Post();
                itens.Next();
            } else {
                // The reference is read before the Delete, as afterwards the cursor stands on
                // another row.
                aviso +=
                    "A referência " + Texto(itens, "REFPRO") + " está com preço zerado e foi removida do orçamento\r\n";
                // Cancel drops the open edit so that Delete works on the stored row. There is no
                // Next: after a Delete the dataset already stands on the following row, and one
                // more step would leave that row unpriced.
                itens.Cancel();
                itens.Delete();
            }
        }
        // 3.
        itens.First();
    }
    // The return needs three things: a message from the price check, a former table that is known,
    // and workstation settings that name a different one. If both former codes are empty, there is
    // nothing to return to.
    if (restaurado && !(FilialPrecoAnterior.empty() && CodigoPrecoAnterior.empty()) &&
        (ConfigTexto("Preco", "FilialPreco") != FilialPrecoAnterior ||
         ConfigTexto("Preco", "CodigoPreco") != CodigoPrecoAnterior)) {
        std::string descricao;
        TabelaPrecos(FilialPrecoAnterior, CodigoPrecoAnterior, descricao);
        documento.Tela().MostraTabelaPreco(descricao);
        documento.DoAlteraTabela(false);
    }
    // 4.
    if (!aviso.empty())
        documento.Tela().Informa(aviso, "Aviso", TTipoMensagem::Aviso);
}

void TPrecosPedix::TabelaPrecos(const std::string& pFilial, const std::string& pCodigo, std::string& pDescricao) {
    documento.EscreveLogPedido("TabelaPrecos", "1");
    // Cleared first, so that blank codes or a table that is not found give an empty description
    // and not the caller's old text.
    pDescricao.clear();
    if (Trim(pFilial).empty() || Trim(pCodigo).empty())
        return;
    TDbDataSet& q = documento.Dados().qr_UsoGeral;
    q.Close();
    // A null SIGNAT counts as 0 and passes; only a negative one hides the table.
    q.SQL().SetText("SELECT DESPRE FROM KV_TPR WHERE CODFIL = :CODFIL AND CODPRE = :CODPRE"
                    " AND COALESCE(SIGNAT, 0) >= 0");
    q.ParamByName("CODFIL").SetAsString(pFilial);
    q.ParamByName("CODPRE").SetAsInteger(CodigoTabela(pCodigo));
    q.Open();
    if (!q.IsEmpty())
        pDescricao = q.FieldByName("DESPRE").AsString();
    // Closed as soon as the description has been copied out, since the query's text is replaced
    // for each use.
    q.Close();
    documento.EscreveLogPedido("TabelaPrecos", "2");
}

// Reprices all items first and asks afterwards, because only then is it known which products have
// no price in the new table. A refusal to remove them leads back to the former table.
void TPrecosPedix::PrecosDaTabela(const std::string& FILPRE, const std::string& CODPRE) {
    TdmPedix& dm = documento.Dados();
    TDataSet &itens = dm.qr_Item, &cabecalho = dm.qr_Pedido;
    // 2.
    std::string descricao;
    TabelaPrecos(FILPRE, CODPRE, descricao);
    documento.Tela().MostraTabelaPreco(descricao);
    std::string semPreco;
    // Rows are remembered by NUMITE and not by position, since positions shift with each deletion.
    std::vector<Variant> removidos;
    const std::unique_ptr<TItensVendidosList> lista = ListaItensVendidos(itens);
    const std::string filial = documento.FilialPedido;
    {
        TControlesDesligados desligados(itens);
        // 3.
        for (itens.First(); !itens.Eof(); itens.Next()) {
            if (documento.EhReferenciaPadraoTinta(Texto(itens, "REFPRO"))) {
                // 3.1.
                const double preco =
                    documento.ConsultaPrecoTinta(Texto(itens, "FILTIN"), Texto(itens, "SEQTIN"), FILPRE, CODPRE).PRECOV;
                // All five price columns get the tint price, so no list or promotion price of the
                // former table is left behind. PROMOC 'N' then lets the trade agreement apply
                // below.
                for (const char* campo : {"VLRITE", "VLRENT", "OLD_VLRITE", "PRECOV", "PRECOP"})
                    Escreve(itens, campo, preco);
                Escreve(itens, "PROMOC", "N");
            } else {
                // 3.2. to 3.4.
                PrecoDaTabelaNaLinha(FILPRE, CODPRE, *lista);
            }
            // 3.5.
            const auto [fixo, variavel] = documento.ObtemDespesaOperacional(
                FILPRE, CODPRE, Texto(itens, "CLASS1"), Texto(itens, "CLASS2"), Texto(itens, "CLASS3"),
                Texto(itens, "CLASS4"), Texto(itens, "DEPART"), filial);
            // The one fixed percentage goes into two columns, PEROPEFIX and PERFIX; a change to
            // where it comes from must reach both.
            Escreve(itens, "PEROPEFIX", fixo);
            Escreve(itens, "PERFIX", fixo);
            Escreve(itens, "PERVAR", variavel);
            // 3.6.
            if (Texto(itens, "PROMOC") == "N")
                documento.AplicaAcordoComercial(cabecalho, itens);
            // Comes after the trade agreement, so that the calculated fields rest on the price it
            // leaves.
            documento.CalculaCalcFields();
            // 3.7.
            const std::string valor = Trim(Texto(itens, "VLRITE"));
            // Judged by the column's text at the end of the row's work: blank or "0" counts as no
            // price. The row is only noted here, because the user has yet to be asked.
            if (valor.empty() || valor == "0") {
                semPreco += Texto(itens, "DESCRI") + "  (" + Texto(itens, "REFPRO") + ")\n\r";
                removidos.push_back(itens.FieldByName("NUMITE").Value());
            }
        }
    }
    // 4.
    if (itens.Active() && !itens.IsEmpty() && Texto(itens, "FLGEST") != "C")
        documento.gd_ItemFieldChanged(itens.FieldByName("VLRENT"));
    // The new table is taken as accepted unless the question below is refused; step 6 depends on
    // this flag alone.
    TabelaAlterada = true;
    // 5.
    if (!semPreco.empty()) {
        // Only a yes deletes the noted items. Any other answer leaves them all in place and gives
        // up the new table.
        if (documento.Tela().Pergunta("Os produtos abaixo não possuem preço definido na tabela selecionada: \n\r" +
                                          semPreco + "Deseja removê-los do orçamento?",
                                      "Aviso", TTipoMensagem::SimNao) == idYes) {
            TControlesDesligados desligados(itens);
            // A pending edit is posted first, before Locate starts moving the cursor for the
            // deletions.
            if (IsEditing(itens))
                itens.Post();
            // An item that Locate does not find is passed over, so a row already gone does not
            // stop the others from being deleted.
            for (const Variant& numite : removidos)
                if (itens.Locate("NUMITE", numite))
                    itens.Delete();
            itens.First();
        } else {
            TabelaAlterada = false;
        }
    }
    // 6.
    if (!TabelaAlterada) {
        // descricao is used again for the former table. If its codes are blank, TabelaPrecos
        // returns an empty text and the screen shows no description.
        TabelaPrecos(FilialPrecoAnterior, CodigoPrecoAnterior, descricao);
        documento.Tela().MostraTabelaPreco(descricao);
        documento.DoAlteraTabela(false);
    }
}

// 3.2. to 3.4. The current row's price, reserve, promotion and projected margin in the new table.
void TPrecosPedix::PrecoDaTabelaNaLinha(const std::string& FILPRE, const std::string& CODPRE,
                                        const TItensVendidosList& lista) {
    TdmPedix& dm = documento.Dados();
    TDataSet &itens = dm.qr_Item, &cabecalho = dm.qr_Pedido;
    TDbDataSet& preco = dm.qr_PrecoVenda;
    preco.Close();
    // The table comes from the arguments, because the header may still hold the former one; plan
    // and branch come from the header. The quantity is what the list holds for the item's cell.
    CarregaQueryPrecoVenda(Texto(itens, "FILMAT"), Texto(itens, "CODMAT"), Texto(itens, "CODCOR"),
                           Texto(itens, "CODTAM"), FILPRE, CODPRE, Texto(cabecalho, "FILPGT"),
                           Texto(cabecalho, "CODPGT"), Texto(itens, "FILLOT"), Texto(itens, "SEQLOT"), preco,
                           Texto(cabecalho, "CODFIL"), QuantidadeCelula(lista, itens));
    preco.Open();
    // Only the first row counts: the query puts the lowest promotion price first and, among
    // equals, the earliest start.
    preco.First();
    EnsureEditing(itens);
    // Copied once, before the item is touched; the steps below read linha, while the open query is
    // needed again for the projected margin at the end.
    const TLinhaPreco linha(preco);
    // 3.3.
    LiberaReserva(cabecalho, itens, linha);
    // 3.4.
    PrecoSemPromocao(itens, linha);
    Escreve(itens, "DESMAX", linha.DESMAX);
    if (linha.PROMOC == "N") {
        PrecosDaLinha(itens, linha);
    } else {
        // The call names the item's own key, so its stored reservation does not reduce what is
        // left for it.
        const double vendida = QuantidadeVendidaPromocao(
            Texto(itens, "FILMAT"), Texto(itens, "CODMAT"), Texto(itens, "CODCOR"), Texto(itens, "CODTAM"),
            linha.DATCPM, Texto(itens, "CODFIL"), Texto(itens, "NUMPED"), Texto(itens, "TIPPED"),
            itens.FieldByName("NUMITE").AsInteger(), Texto(itens, "FILLOT"), Texto(itens, "SEQLOT"), linha.Lote());
        if (!PromocaoDisponivel(linha.QTDCPM, Numero(itens, "QTDITE"), vendida)) {
            // An item is never split between two prices. With a quota of 10, 8 sold and 5 wanted,
            // all 5 go to the list price, not just the 3 that do not fit.
            for (const char* campo : {"PRECOV", "PRECOP", "VLRITE", "VLRENT"})
                Escreve(itens, campo, linha.PRECOV);
            Escreve(itens, "PROMOC", "N");
        } else {
            PrecosDaLinha(itens, linha);
            // Reserved again after LiberaReserva has opened the item, but only for a promotion
            // with a quota. A cancelled item keeps its 'C'.
            if (R4(linha.QTDCPM) > 0 && Texto(itens, "FLGEST") != "C")
                Escreve(itens, "FLGEST", "R");
        }
        ZeraDescontos(itens);
    }
    documento.CalculaMargemProjetada(itens, &preco);
}

// Searches the price again with the present quantities, because reaching or leaving a QTDMIN
// changes which promotion matches. The result tells whether at least one item was repriced.
bool TPrecosPedix::PromocoesQuantidadeMinima() {
    TdmPedix& dm = documento.Dados();
    TDataSet &itens = dm.qr_Item, &cabecalho = dm.qr_Pedido;
    // 2.
    bool mudou = false;
    // Built before the loop, so every item is judged by the same quantities, whatever the loop
    // posts.
    const std::unique_ptr<TItensVendidosList> lista = ListaItensVendidos(itens);
    {
        TControlesDesligados desligados(itens);
        // 3.
        for (itens.First(); !itens.Eof(); itens.Next()) {
            // 3.1.
            if ((documento.EhReferenciaPadraoTinta(Texto(itens, "REFPRO")) && Texto(itens, "PROMOC") == "N") ||
                Texto(itens, "FLGEST") == "E")
                continue;
            // 3.2.
            TDbDataSet& preco = dm.qr_PrecoVenda;
            preco.Close();
            // With 12 units in the list, a cell finds a promotion whose QTDMIN is 10. At 8 units
            // the same query returns the price row without it and PROMOC reads 'N'. The table is
            // the header's here.
            CarregaQueryPrecoVenda(Texto(itens, "FILMAT"), Texto(itens, "CODMAT"), Texto(itens, "CODCOR"),
                                   Texto(itens, "CODTAM"), Texto(cabecalho, "FILPRE"), Texto(cabecalho, "CODPRE"),
                                   Texto(cabecalho, "FILPGT"), Texto(cabecalho, "CODPGT"), Texto(itens, "FILLOT"),
                                   Texto(itens, "SEQLOT"), preco, Texto(cabecalho, "CODFIL"),
                                   QuantidadeCelula(*lista, itens));
            preco.Open();
            preco.First();
            EnsureEditing(itens);
            const TLinhaPreco linha(preco);
            // 3.3.
            LiberaReserva(cabecalho, itens, linha);
            // 3.4.
            if (Texto(itens, "PROMOC") != "N" && linha.PROMOC == "N") {
                // 3.5.
                mudou = true;
                // The promotion the item had no longer matches, so it returns to the list price
                // less the plan's share. The row has no PRECOP in this case, which makes its
                // VLRITE equal to PRECOV.
                PrecoSemPromocao(itens, linha);
                PrecosDaLinha(itens, linha);
            } else if (ReaplicaPromocaoItem(*this, itens, linha)) {
                mudou = true;
            }
            // 3.7.
            documento.CalculaMargemProjetada(itens, &preco);
            documento.CalculaCalcFields();
            // Each row is stored before the loop moves on, so the next item's quota count runs
            // with this one's edit finished.
            if (IsEditing(itens))
                itens.Post();
        }
    }
    return mudou;
}

void TPrecosPedix::TotaisProdutoPromocao(const std::string& FILPGT, const std::string& CODPGT, double& TotalItens,
                                         double& TotalPromocao, bool Recalcula) {
    documento.EscreveLogPedido("TotaisProdutoPromocao", "1");
    // itensPromocao_ survives between calls, so several plans can be totalled from one reading of
    // the items. After an item has changed, the caller must pass Recalcula, or the old values are
    // used.
    TdmPedix& dm = documento.Dados();
    TDataSet& itens = dm.qr_Item;
    // 1.
    if (Recalcula)
        itensPromocao_.clear();
    // 2.
    TotalPromocao = 0;
    // 3. The counted items: not cancelled, with a product.
    if (itensPromocao_.empty() && itens.Active()) {
        TField &filmat = itens.FieldByName("FILMAT"), &codmat = itens.FieldByName("CODMAT"),
               &codcor = itens.FieldByName("CODCOR"), &codtam = itens.FieldByName("CODTAM"),
               &flgest = itens.FieldByName("FLGEST"), &qtdite = itens.FieldByName("QTDITE"),
               &vlrite = itens.FieldByName("VLRITE"), &vlrent = itens.FieldByName("VLRENT"),
               &vlrdes = itens.FieldByName("VLRDES");
        PercorreLinhas(itens, [&](int) {
            if (filmat.AsString().empty() || flgest.AsString() == "C")
                return;
            // The last value is the difference per unit against VLRENT, negative for a discount.
            // VLRITE 95 and VLRENT 100 give -5, so three units at a list price of 100 without IPI
            // come to 300 - 15 = 285 in the statement. A blank VLRDES means no difference.
            itensPromocao_.push_back({filmat.AsString(), codmat.AsString(), codcor.AsString(), codtam.AsString(),
                                      qtdite.AsFloat(),
                                      vlrdes.AsString().empty() ? 0 : vlrite.AsFloat() - vlrent.AsFloat()});
        });
    }
    // 4.
    std::string filPre, codPre;
    documento.TabelaUtilizada(filPre, codPre);
    // 5.
    if (!itens.Active() || itens.IsEmpty()) {
        TotalItens = 0;
        TotalPromocao = 0;
    } else if (!itensPromocao_.empty()) {
        // Every value goes in as a parameter: the items as a typed VALUES list.
        std::string valores;
        // Parameters are numbered from 1 and NROITE carries that number, so two items of the same
        // cell stay separate rows and groups. The casts are needed because a bare parameter in a
        // VALUES list has no column to take its type from.
        for (std::size_t i = 0; i < itensPromocao_.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            valores += std::string(i ? ",\n" : "") + "(CAST(:NROITE" + n + " AS INTEGER), CAST(:FILMAT" + n +
                       " AS VARCHAR(3)), CAST(:CODMAT" + n + " AS VARCHAR(6)), CAST(:CODCOR" + n +
                       " AS VARCHAR(5)), CAST(:CODTAM" + n + " AS VARCHAR(5)), CAST(:QTDITE" + n +
                       " AS NUMERIC(15,4)), CAST(:VLRDES" + n + " AS NUMERIC(15,4)))";
        }
        // IPI is added whatever the branch's setting.
        const std::string promocional = MaisIpi("MIN(CPM.PRECPM)");
        // A cell with a promotion is charged its lowest PRECPM, and VLRDES is left out; any other
        // takes PRECOV plus VLRDES per unit. PRECPM 10, RESIPI 5 and QTDITE 3 give 31.50 in both
        // columns. Without promotion TOTPMC is null, which SUM passes over. The inner joins leave
        // out cells without KV_GRA or KV_PRO row.
        const std::string sql = "WITH ITE (NROITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE, VLRDES) AS (VALUES\n" +
                                valores + R"()
select sum(vlrtot) as vlrtot,
       sum(TOTPMC) as TOTPMC
  from (SELECT ITE.NROITE,
               case WHEN COALESCE(min(CPM.PRECPM),0)>0 THEN ROUND(()" +
                                promocional + R"() * ITE.QTDITE, 2)
                    ELSE ROUND(()" +
                                MaisIpi("PRE.PRECOV") +
                                R"() * ITE.QTDITE + ITE.VLRDES * ITE.QTDITE, 2) END AS VLRTOT,
               case WHEN COALESCE(min(CPM.PRECPM),0)>0 THEN ROUND(()" +
                                promocional + R"() * ITE.QTDITE, 2) END AS TOTPMC
          FROM KV_PRE PRE
          JOIN ITE ON ITE.FILMAT = PRE.FILMAT AND ITE.CODMAT = PRE.CODMAT AND ITE.CODCOR = PRE.CODCOR
                  AND ITE.CODTAM = PRE.CODTAM
          LEFT JOIN KV_CPM CPM ON CPM.FILPRE = PRE.FILPRE AND CPM.SEQPRE = PRE.SEQUEN
                              AND (CPM.FILPRO IS NULL OR CPM.FILPRO = :FILPRO)
                              AND ((CPM.FILPGT = :FILPGT AND CPM.CODPGT = :CODPGT) OR CPM.FILPGT IS NULL)
                              AND TRUNC(AGORA()) BETWEEN COALESCE(CPM.DATINI,CPM.DATINC) AND CPM.DATFIM
          INNER JOIN KV_GRA GRA ON GRA.FILMAT = PRE.FILMAT AND GRA.CODMAT = PRE.CODMAT AND GRA.CODCOR = PRE.CODCOR
                               AND GRA.CODTAM = PRE.CODTAM
          INNER JOIN KV_PRO PRO ON PRO.FILMAT = PRE.FILMAT AND PRO.CODMAT = PRE.CODMAT
          LEFT OUTER JOIN TD_IPI IPI ON IPI.CODTAB = PRO.CODIPI
         WHERE PRE.FILPRE = :FILPRE AND PRE.CODPRE = :CODPRE
           AND (PRE.FILMAT, PRE.CODMAT, PRE.CODCOR, PRE.CODTAM) IN (SELECT FILMAT, CODMAT, CODCOR, CODTAM FROM ITE)
         GROUP BY ITE.NROITE,ITE.QTDITE,PRE.PRECOV,ITE.QTDITE,ITE.VLRDES,ITE.QTDITE,IPI.RESIPI) tab)";
        TDbDataSet& soma = dm.qr_SomaPmc;
        // The values the statement runs with, in the order they are bound.
        std::vector<std::string> lidos;
        // Seventeen significant digits tell any two different doubles apart, so even a tiny change
        // in quantity or difference runs the statement again instead of reusing the old result.
        for (const TItemPromocao& it : itensPromocao_)
            for (const std::string& v : {it.FILMAT, it.CODMAT, it.CODCOR, it.CODTAM, fmt::format("{:.17g}", it.QTDITE),
                                         fmt::format("{:.17g}", it.VLRDES)})
                lidos.push_back(v);
        for (const std::string& v : {Sessao().FilialAtual, FILPGT, CODPGT, filPre, codPre})
            lidos.push_back(v);
        // 6. The open result serves again for the same statement with the same values.
        if (!(soma.Active() && sql == somaPmcSql_ && lidos == somaPmcValores_)) {
            // Closed before its text changes. This branch also covers a dataset that was closed
            // elsewhere, since the stored text and values alone are not enough for reuse.
            soma.Close();
            soma.SQL().SetText(sql);
            // Must follow the numbering of the VALUES list above: element 0 fills NROITE1, FILMAT1
            // and so on.
            for (std::size_t i = 0; i < itensPromocao_.size(); ++i) {
                const TItemPromocao& it = itensPromocao_[i];
                const std::string n = std::to_string(i + 1);
                soma.ParamByName("NROITE" + n).SetAsInteger(static_cast<int>(i + 1));
                soma.ParamByName("FILMAT" + n).SetAsString(it.FILMAT);
                soma.ParamByName("CODMAT" + n).SetAsString(it.CODMAT);
                soma.ParamByName("CODCOR" + n).SetAsString(it.CODCOR);
                soma.ParamByName("CODTAM" + n).SetAsString(it.CODTAM);
                soma.ParamByName("QTDITE" + n).SetAsFloat(it.QTDITE);
                soma.ParamByName("VLRDES" + n).SetAsFloat(it.VLRDES);
            }
            soma.ParamByName("FILPRO").SetAsString(Sessao().FilialAtual);
            soma.ParamByName("FILPGT").SetAsString(FILPGT);
            soma.ParamByName("CODPGT").SetAsString(CODPGT);
            soma.ParamByName("FILPRE").SetAsString(filPre);
            soma.ParamByName("CODPRE").SetAsInteger(CodigoTabela(codPre));
            soma.Open();
            // Noted only after Open has succeeded, so a statement that failed is not taken for one
            // whose result can be used again.
            somaPmcSql_ = sql;
            somaPmcValores_ = std::move(lidos);
        }
        // Read in both cases, fresh or reused. The dataset is left open here, because being active
        // is one of the conditions for reuse.
        TotalPromocao = soma.IsEmpty() ? 0 : R4(Numero(soma, "TOTPMC"));
    }
    documento.EscreveLogPedido("TotaisProdutoPromocao", "2");
}
