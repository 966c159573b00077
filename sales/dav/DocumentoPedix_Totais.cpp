// The DAV document's totals: the sums of the items written into the header, the item sums the plan arithmetic
// works on, the total without discount and the total quantity, the grand total and the services' sum.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/KVFPEDIX_Log.h"
#include "sales/dav/PercorreLinhas.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TiposEntrega.h"
#include "shared/base/KVUFuncoes.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

namespace {

// The item columns the sums read, looked up once per walk.
struct TCamposItem {
    // Binds references to the dataset's own field objects. They follow the cursor, so one instance
    // serves the whole walk, but it must not outlive those fields.
    explicit TCamposItem(TDataSet& d)
        : FLGEST(d.FieldByName("FLGEST")), QTDITE(d.FieldByName("QTDITE")), QTDENT(d.FieldByName("QTDENT")),
          VLRITE(d.FieldByName("VLRITE")), VLRENT(d.FieldByName("VLRENT")), ISEICM(d.FieldByName("ISEICM")),
          PROMOC(d.FieldByName("PROMOC")), VLRCUS(d.FieldByName("VLRCUS")), VLRSUB(d.FieldByName("VLRSUB")),
          VLRIPIFRE(d.FieldByName("VLRIPIFRE")) {}
    TField &FLGEST, &QTDITE, &QTDENT, &VLRITE, &VLRENT, &ISEICM, &PROMOC, &VLRCUS, &VLRSUB, &VLRIPIFRE;

    // Value of the item for a quantity at a price: the exempt entity's ICMS relief comes off the line.
    double Valor(TField& preco, double q, bool isenta) const {
        // The relief is an amount for the whole line and is taken off once, not per unit: 3 at
        // 10.00 with ISEICM 1.50 gives 28.50. Each line is rounded before it is summed, so totals
        // agree with the sum of the rounded lines.
        const double bruto = preco.AsFloat() * q;
        return ArredondaValor(isenta ? bruto - ISEICM.AsFloat() : bruto, 2);
    }
};

} // namespace

// Compares the owners of the two pointers without locking them. An expired or never assigned first
// pointer gives false, so sums stored without a dataset mark cannot pass as current.
bool TDocumentoPedix::MesmoDataSet(const std::weak_ptr<int>& a, const std::weak_ptr<int>& b) {
    return !a.expired() && !a.owner_before(b) && !b.owner_before(a);
}

// Brings the item sums up to date if needed, writes them into the header and hands the footer
// totals on. Repetida tells whether Referencia, trimmed, stands on more than one item that is not
// cancelled. With the item dataset closed, the empty sums are used and the header totals become
// zero.
void TDocumentoPedix::CalculeTotal(const std::string& Referencia, bool& Repetida) {
    const TLogPedixLido log;
    EscreveLogPedido("CalculeTotal", "1");
    Repetida = false;
    TdmPedix& dm = Dados();
    TDataSet& itens = dm.qr_Item;
    const bool isenta = EntidadeIsenta;
    const TSomasItens vazias;
    const TSomasItens* somas = &vazias;
    if (itens.Active()) {
        // The walk over the rows is repeated only when the stored sums no longer match the
        // dataset; SomaLinhasItens always leaves somasItens_ filled, so it can be dereferenced
        // next.
        if (!SomasItensValidas())
            SomaLinhasItens(isenta);
        somas = &*somasItens_;
    }
    const TSomasItens& t = *somas;
    Repetida = std::find(t.Repetidas.begin(), t.Repetidas.end(), Trim(Referencia)) != t.Repetidas.end();
    ReferenciaRepetida = Repetida;

    TDataSet& h = dm.qr_Pedido;
    if (h.Active()) {
        EnsureEditing(h);
        // Totals that stay the same are not written again (each write repaints what shows the header).
        EscreveSeMudou(h.FieldByName("TOTITE"), t.TotIte);
        EscreveSeMudou(h.FieldByName("TOTDESITE"), t.TotDesIte);
        EscreveSeMudou(h.FieldByName("TOTENTITE"), t.TotEntIte);
        EscreveSeMudou(h.FieldByName("TOTPRM"), t.TotPrm);
        EscreveSeMudou(h.FieldByName("PESLIQ"), t.PesLiq);
        EscreveSeMudou(h.FieldByName("PESBRU"), t.PesBru);
        EscreveSeMudou(h.FieldByName("PESBRU_ENT"), t.PesBruEnt);
        EscreveSeMudou(h.FieldByName("TOTQTDITE"), t.TotQtd);
        // The margin as a percentage of the list value, guarded against division by zero: margin
        // 25 on list 200 gives 12.5.
        EscreveSeMudou(h.FieldByName("PERMCPTOT"), t.Lista > 0 ? ArredondaValor(t.Margem / t.Lista * 100, 4) : 0);
        EscreveSeMudou(h.FieldByName("VLRMCPTOT"), t.Margem);
    }
    // Holds the item total for now; TotalGeralPedido replaces it with the grand total when it
    // runs.
    FTotalRodape = t.TotIte;
    const bool somou = itens.Active() && !itens.IsEmpty();
    // The sums of the walk are passed on to spare a second one. Without rows nothing is passed and
    // the methods reach zero by themselves.
    CalculaValorTotalSemDesconto(somou ? std::optional<double>(t.TotPgt) : std::nullopt);
    CalculaQuantidadeTotal(somou ? std::optional<double>(t.TotQtdAtivos) : std::nullopt);
    EscreveLogPedido("CalculeTotal", "2");
}

// The stored sums hold only while the same item dataset is browsing, its change count has not
// moved and the exemption is the same. The detail dataset is compared only if its rows went into
// the sums, so changes there do not force a new walk for plain items.
bool TDocumentoPedix::SomasItensValidas() {
    TdmPedix& dm = Dados();
    TDataSet &itens = dm.qr_Item, &det = dm.qr_IORXDET;
    const TSomasItens* s = somasItens_ ? &*somasItens_ : nullptr;
    return s && itens.Active() && itens.State() == dsBrowse && MesmoDataSet(s->Itens, itens.Liveness()) &&
           s->ContaItens == itens.ChangeCount() && s->Isenta == EntidadeIsenta &&
           (!s->Detalhes || (MesmoDataSet(s->Detalhe, det.Liveness()) && s->ContaDetalhe == det.ChangeCount()));
}

// The walk of CalculeTotal over the open item rows, kept in somasItens_ with the datasets' change counts.
void TDocumentoPedix::SomaLinhasItens(bool isenta) {
    TdmPedix& dm = Dados();
    TDataSet& itens = dm.qr_Item;
    TSomasItens s;
    s.Isenta = isenta;
    std::unordered_set<std::string> vistas, repetidas;
    // Remembers the current item by its number, so that it can be found again after the walk.
    const Variant numite = itens.IsEmpty() ? Variant() : itens.FieldByName("NUMITE").Value();
    const TCamposItem c(itens);
    TField& vlrpgtItem = itens.FieldByName("VLRPGT");
    TField &pesliqItem = itens.FieldByName("PESLIQ"), &pesbruItem = itens.FieldByName("PESBRU"),
           &tipentItem = itens.FieldByName("TIPENT"), &totdesItem = itens.FieldByName("TOTDES"),
           &tipdetItem = itens.FieldByName("TIPDET"), &vlrmcpItem = itens.FieldByName("VLRMCP"),
           &precovItem = itens.FieldByName("PRE_PRECOV"), &refproItem = itens.FieldByName("REFPRO");
    // Only stored values are known unchanged by the change count; calculated and look-up ones are read anew.
    bool guarda = true;
    for (const TField* f :
         {&c.FLGEST, &c.QTDITE, &c.QTDENT, &c.VLRITE, &c.VLRENT, &c.ISEICM, &c.PROMOC, &c.VLRCUS, &vlrpgtItem,
          &pesliqItem, &pesbruItem, &tipentItem, &totdesItem, &tipdetItem, &vlrmcpItem, &precovItem, &refproItem})
        guarda = guarda && f->FieldKind() == fkData;
    const std::string clienteLeva = CodigoEntrega(TEnumTipoEntregaItemOrc::teClienteLeva),
                      retiraDeposito = CodigoEntrega(TEnumTipoEntregaItemOrc::teRetiraDeposito);
    PercorreLinhas(itens, [&](int) {
        const std::string flgest = c.FLGEST.AsString();
        const double qtdite = c.QTDITE.AsFloat();
        // TotPgt and TotQtdAtivos follow the same rule as SomaItens, everything but status C,
        // because they stand in for its result.
        if (flgest != "C") {
            s.TotPgt += vlrpgtItem.AsFloat();
            s.TotQtdAtivos += qtdite;
        }
        if (flgest != "E") {
            if (flgest != "C") {
                s.TotIte += c.Valor(c.VLRITE, qtdite, isenta);
                s.TotEntIte += c.Valor(c.VLRENT, qtdite, isenta);
                s.TotQtd += qtdite;
                if (c.PROMOC.AsString() != "N")
                    s.TotPrm += c.VLRCUS.AsFloat();
            }
        } else {
            // Status E is valued by QTDENT instead of QTDITE: with QTDITE 5, QTDENT 2 and price 10
            // the line adds 20 to TotIte, while TotQtdAtivos above still grows by 5.
            const double qtdent = c.QTDENT.AsFloat();
            s.TotIte += c.Valor(c.VLRITE, qtdent, isenta);
            s.TotEntIte += c.Valor(c.VLRENT, qtdent, isenta);
        }
        if (flgest != "C") {
            s.PesLiq += ArredondaValor(pesliqItem.AsFloat() * qtdite, 4);
            const double bruto = ArredondaValor(pesbruItem.AsFloat() * qtdite, 4);
            s.PesBru += bruto;
            const std::string tipent = tipentItem.AsString();
            // PesBruEnt leaves out the two delivery types compared here, so it can be lower than
            // PesBru.
            if (tipent != clienteLeva && tipent != retiraDeposito)
                s.PesBruEnt += bruto;
        }
        s.TotDesIte += ArredondaValor(totdesItem.AsFloat(), 2);
        // An item with TIPDET set adds no margin of its own here; its share comes from the detail
        // rows below, and adding both would count it twice.
        if (tipdetItem.IsNull()) {
            s.Margem += vlrmcpItem.AsFloat();
            s.Lista += precovItem.AsFloat() * qtdite;
        } else {
            s.Detalhes = true;
        }
        // References compared trimmed: the left padding to 20 of the comparison tells no two of them apart.
        if (flgest != "C") {
            std::string ref = Trim(refproItem.AsString());
            // The first sight of a reference goes into vistas and later ones into repetidas. Both
            // are sets, so a reference on three rows is listed once.
            if (auto [it, nova] = vistas.insert(std::move(ref)); !nova)
                repetidas.insert(*it);
        }
    });
    s.Repetidas.assign(repetidas.begin(), repetidas.end());
    TDataSet& det = dm.qr_IORXDET;
    if (s.Detalhes) {
        // Kit and tint items keep their margins in the detail rows of the whole DAV.
        det.SetFiltered(false);
        if (det.Active()) {
            TField &vlrmcp = det.FieldByName("VLRMCP"), &precov = det.FieldByName("PRE_PRECOV"),
                   &qtdite = det.FieldByName("QTDITE");
            for (const TField* f : {&vlrmcp, &precov, &qtdite})
                guarda = guarda && f->FieldKind() == fkData;
            PercorreLinhas(det, [&](int) {
                s.Margem += vlrmcp.AsFloat();
                s.Lista += precov.AsFloat() * qtdite.AsFloat();
            });
        }
    }
    // Settling an edited row may have left another one current.
    if (!numite.IsNull() && !(itens.FieldByName("NUMITE").Value() == numite)) {
        TControlesDesligados desligados(itens);
        itens.Locate("NUMITE", numite);
    }
    if (guarda) {
        // The counts are taken after the walks and the repositioning, since settling an edited row
        // can itself change them. If a field read is not a stored one, the marks stay empty and
        // the next check fails, which forces a new walk.
        s.Itens = itens.Liveness();
        s.ContaItens = itens.ChangeCount();
        s.Detalhe = det.Liveness();
        s.ContaDetalhe = det.ChangeCount();
    }
    somasItens_ = std::move(s);
}

// Gives the sums for the plan arithmetic and keeps them in somasPlano_, apart from somasItens_.
// Somas is reset first, so a closed or empty dataset yields zeros. Unlike TotIte, each line that
// is not cancelled is valued by QTDITE here, status E included.
void TDocumentoPedix::TotaisItensPlano(TSomasPlano& Somas) {
    Somas = {};
    TDataSet& itens = Dados().qr_Item;
    if (!itens.Active() || itens.IsEmpty())
        return;
    const bool isenta = EntidadeIsenta;
    // Reuse needs the same dataset, in browse state, with an unchanged count and the same
    // exemption, as the ICMS relief changes each line's value.
    if (somasPlano_ && itens.State() == dsBrowse && MesmoDataSet(somasPlano_->Itens, itens.Liveness()) &&
        somasPlano_->ContaItens == itens.ChangeCount() && somasPlano_->Isenta == isenta) {
        Somas = somasPlano_->Somas;
        return;
    }
    const TCamposItem c(itens);
    PercorreLinhas(itens, [&](int) {
        if (c.FLGEST.AsString() == "C")
            return;
        const double valor = c.Valor(c.VLRITE, c.QTDITE.AsFloat(), isenta);
        Somas.TotalItens += valor;
        Somas.TotalST += c.VLRSUB.AsFloat();
        Somas.TotalIPIFrete += c.VLRIPIFRE.AsFloat();
        // Promotion lines are counted in TotalItens as well, so TotalPromocao is a part of it and
        // not an addition.
        if (c.PROMOC.AsString() != "N")
            Somas.TotalPromocao += valor;
    });
    TSomasPlanoLidas lidas{Somas, {}, 0, isenta};
    bool guarda = true;
    // Lists just the fields this walk reads; a field added to the sums above must be added here
    // too, or a stale result could be reused.
    for (const TField* f : {&c.FLGEST, &c.QTDITE, &c.VLRITE, &c.ISEICM, &c.PROMOC, &c.VLRSUB, &c.VLRIPIFRE})
        guarda = guarda && f->FieldKind() == fkData;
    if (guarda) {
        lidas.Itens = itens.Liveness();
        lidas.ContaItens = itens.ChangeCount();
    }
    somasPlano_ = std::move(lidas);
}

namespace {

// Sums a field over the items that are not cancelled.
double SomaItens(TDataSet& pItens, const char* pCampo) {
    // The fallback when a caller has no sum at hand; a closed or empty dataset gives 0 without
    // looking up fields.
    if (!pItens.Active() || pItens.IsEmpty())
        return 0;
    double soma = 0;
    TField &flgest = pItens.FieldByName("FLGEST"), &campo = pItens.FieldByName(pCampo);
    PercorreLinhas(pItens, [&](int) {
        if (flgest.AsString() != "C")
            soma += campo.AsFloat();
    });
    return soma;
}

} // namespace

void TDocumentoPedix::CalculaValorTotalSemDesconto(std::optional<double> pSoma) {
    EscreveLogPedido("CalculaValorTotalSemDesconto", "1");
    // The test is on whether a sum was passed, not on its value, so a passed 0 is taken as it is
    // and starts no walk.
    TotalSemDesconto = pSoma ? *pSoma : SomaItens(Dados().qr_Item, "VLRPGT");
    EscreveLogPedido("CalculaValorTotalSemDesconto", "2");
}

void TDocumentoPedix::CalculaQuantidadeTotal(std::optional<double> pSoma) {
    EscreveLogPedido("CalculaQuantidadeTotal", "1");
    TotalQuantidade = pSoma ? *pSoma : SomaItens(Dados().qr_Item, "QTDITE");
    EscreveLogPedido("CalculaQuantidadeTotal", "2");
}

namespace {

// The header fields TotalGeralPedido reads and writes, in the order of the enum below.
constexpr const char* kCamposTotalGeral[] = {"JURPAR",      "VLRTOT",      "VLRTOT_BRU",   "VLRTOTPAR",  "TOTITE",
                                             "VLRDES",      "TOTSUB",      "TOTVLRIPIFRE", "VLRFRE",     "VLRSAD",
                                             "PLA_DE1IDE",  "TOTPRM",      "TAXDES",       "OLD_TAXDES", "TAXDES_ACRE",
                                             "TAXDES_DESC", "VLRDES_DESC", "VLRDES_ACRE"};
// These values index the field list above by position, so a name added, removed or moved there
// needs the same change here; otherwise a total would be written into the wrong column.
enum TCampoTotalGeral {
    tgJURPAR,
    tgVLRTOT,
    tgVLRTOT_BRU,
    tgVLRTOTPAR,
    tgTOTITE,
    tgVLRDES,
    tgTOTSUB,
    tgTOTVLRIPIFRE,
    tgVLRFRE,
    tgVLRSAD,
    tgPLA_DE1IDE,
    tgTOTPRM,
    tgTAXDES,
    tgOLD_TAXDES,
    tgTAXDES_ACRE,
    tgTAXDES_DESC,
    tgVLRDES_DESC,
    tgVLRDES_ACRE
};

} // namespace

// Works out the header's grand total from the item totals already stored there, so CalculeTotal
// has to have brought TOTITE up to date before. Then it derives the instalment total and the
// discount or surcharge rate, and refreshes the footer values.
void TDocumentoPedix::TotalGeralPedido() {
    const TLogPedixLido log;
    EscreveLogPedido("TotalGeralPedido", "1");
    TDataSet& h = Dados().qr_Pedido;
    TSomaParcelas somas;
    SomaParcelas(somas);
    EnsureEditing(h);
    TField* const* c = Lembra(camposTotalGeral_, h, kCamposTotalGeral);
    const auto valor = [c](TCampoTotalGeral i) { return c[i]->AsFloat(); };
    // Written first because the grand total below reads JURPAR back from the header.
    EscreveSeMudou(*c[tgJURPAR], somas.JurosParcelas);
    const double totite = valor(tgTOTITE), vlrdes = valor(tgVLRDES), totsub = valor(tgTOTSUB),
                 totipi = valor(tgTOTVLRIPIFRE);
    // VLRDES carries its sign and is added: 200 items, 10 TOTSUB, 5 TOTVLRIPIFRE, 3 interest, 12
    // freight and -20 VLRDES give 210 when VLRSAD is 0.
    EscreveSeMudou(*c[tgVLRTOT],
                   totite + totsub + totipi + valor(tgJURPAR) + valor(tgVLRFRE) + vlrdes + valor(tgVLRSAD));
    // Leaves out interest, freight and VLRSAD and takes off PLA_DE1IDE percent of the items: with
    // the same figures and a rate of 10, 195 less 20 gives 175.
    EscreveSeMudou(*c[tgVLRTOT_BRU], totite + totsub + totipi + vlrdes - totite * valor(tgPLA_DE1IDE) / 100);
    double vlrtotpar = somas.ValorParcelas;
    if (UsaServicos) {
        vlrtotpar += SomaServicos();
        Tela().MostraTotalServicos(vlrtotpar);
    }
    EscreveSeMudou(*c[tgVLRTOTPAR], vlrtotpar);
    if (ArredondaValor(vlrdes, 4) != 0) {
        // A surcharge is spread over the items less the ideal down payment; a discount also leaves
        // out the promotion total. With TOTITE 500, down payment 50 and TOTPRM 100, a VLRDES of
        // -35 on a base of 350 gives the rate -10.
        double base = vlrdes > 0 ? totite - EntradaIdeal() : totite - valor(tgTOTPRM) - EntradaIdeal();
        // Replaces a base that rounds to zero by 1 to avoid dividing by zero.
        if (ArredondaValor(base, 4) == 0)
            base = 1;
        const double taxa = ArredondaValor(vlrdes * 100 / base, 4);
        EscreveSeMudou(*c[tgTAXDES], taxa);
        EscreveSeMudou(*c[tgOLD_TAXDES], taxa);
        // TAXDES keeps the sign, while the separate discount field takes the rate as a positive
        // number, so -10 is stored there as 10.
        if (ArredondaValor(taxa, 4) >= 0)
            EscreveSeMudou(*c[tgTAXDES_ACRE], taxa);
        else
            EscreveSeMudou(*c[tgTAXDES_DESC], -taxa);
    } else {
        // Without a discount or surcharge the rate becomes null, not 0, whereas the split fields
        // below are set to 0.
        if (TField& taxdes = *c[tgTAXDES]; !taxdes.IsNull())
            taxdes.Clear();
        for (TCampoTotalGeral campo : {tgTAXDES_DESC, tgTAXDES_ACRE, tgVLRDES_DESC, tgVLRDES_ACRE})
            EscreveSeMudou(*c[campo], 0.0);
    }
    FTotalRodape = valor(tgVLRTOT);
    // The footer sums over the items not cancelled, known from the last walk while the rows stay the same.
    const bool somadas = SomasItensValidas() && !Dados().qr_Item.IsEmpty();
    CalculaValorTotalSemDesconto(somadas ? std::optional<double>(somasItens_->TotPgt) : std::nullopt);
    CalculaQuantidadeTotal(somadas ? std::optional<double>(somasItens_->TotQtdAtivos) : std::nullopt);
    EscreveLogPedido("TotalGeralPedido", "2");
}

// Lifts the filter for the walk so that hidden service rows count too, then restores the earlier
// setting. A closed dataset gives 0 and adds nothing to the instalment total.
double TDocumentoPedix::SomaServicos() {
    EscreveLogPedido("SomaServicos", "1");
    TDataSet& servicos = Dados().qr_Servicos;
    if (!servicos.Active())
        return 0;
    const bool filtrado = servicos.Filtered();
    servicos.SetFiltered(false);
    double soma = 0;
    PercorreLinhas(servicos, [&](int) { soma += servicos.FieldByName("VLRCUS").AsFloat(); });
    servicos.SetFiltered(filtrado);
    return soma;
}
