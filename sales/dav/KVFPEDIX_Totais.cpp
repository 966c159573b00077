// The DAV's totals: the item sums of the header, the totals the plan arithmetic works on, the plan
// recalculation and the grand total, and the sequences of steps that every change of the DAV runs.
#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/ChavePlano.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/KVFPEDIX_Log.h"
#include "sales/dav/PercorreLinhas.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TiposEntrega.h"
#include "shared/base/KVUFuncoes.h"

#include <QGroupBox>
#include <QLabel>
#include <QLayout>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>

namespace {

using campos_linha::Numero;

// The item columns the sums read, looked up once per walk.
struct TCamposItem {
    explicit TCamposItem(TDataSet& d)
        : FLGEST(d.FieldByName("FLGEST")), QTDITE(d.FieldByName("QTDITE")), QTDENT(d.FieldByName("QTDENT")),
          VLRITE(d.FieldByName("VLRITE")), VLRENT(d.FieldByName("VLRENT")), ISEICM(d.FieldByName("ISEICM")),
          PROMOC(d.FieldByName("PROMOC")), VLRCUS(d.FieldByName("VLRCUS")), VLRSUB(d.FieldByName("VLRSUB")),
          VLRIPIFRE(d.FieldByName("VLRIPIFRE")) {}
    TField &FLGEST, &QTDITE, &QTDENT, &VLRITE, &VLRENT, &ISEICM, &PROMOC, &VLRCUS, &VLRSUB, &VLRIPIFRE;

    // Value of the item for a quantity at a price: the exempt entity's ICMS relief comes off the line.
    double Valor(TField& preco, double q, bool isenta) const {
        const double bruto = preco.AsFloat() * q;
        return ArredondaValor(isenta ? bruto - ISEICM.AsFloat() : bruto, 2);
    }
};

} // namespace

namespace {

bool MesmoDataSet(const std::weak_ptr<int>& a, const std::weak_ptr<int>& b) {
    return !a.expired() && !a.owner_before(b) && !b.owner_before(a);
}

} // namespace

void TfrmPedix::CalculeTotal(const std::string& Referencia, bool& Repetida) {
    const TLogPedixLido log;
    EscreveLogPedido("CalculeTotal", "1");
    Repetida = false;
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    const bool isenta = EntidadeIsenta;
    const TSomasItens vazias;
    const TSomasItens* somas = &vazias;
    if (itens.Active()) {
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
        EscreveSeMudou(h.FieldByName("PERMCPTOT"), t.Lista > 0 ? ArredondaValor(t.Margem / t.Lista * 100, 4) : 0);
        EscreveSeMudou(h.FieldByName("VLRMCPTOT"), t.Margem);
    }
    FTotalRodape = t.TotIte;
    const bool somou = itens.Active() && !itens.IsEmpty();
    CalculaValorTotalSemDesconto(somou ? std::optional<double>(t.TotPgt) : std::nullopt);
    CalculaQuantidadeTotal(somou ? std::optional<double>(t.TotQtdAtivos) : std::nullopt);
    UpdateFooterItem();
    UpdateFooterParcelas();
    EscreveLogPedido("CalculeTotal", "2");
}

bool TfrmPedix::SomasItensValidas() {
    TdmPedix& dm = dmPedix();
    TDataSet &itens = dm.qr_Item, &det = dm.qr_IORXDET;
    const TSomasItens* s = somasItens_ ? &*somasItens_ : nullptr;
    return s && itens.Active() && itens.State() == dsBrowse && MesmoDataSet(s->Itens, itens.Liveness()) &&
           s->ContaItens == itens.ChangeCount() && s->Isenta == EntidadeIsenta &&
           (!s->Detalhes || (MesmoDataSet(s->Detalhe, det.Liveness()) && s->ContaDetalhe == det.ChangeCount()));
}

// The walk of CalculeTotal over the open item rows, kept in somasItens_ with the datasets' change counts.
void TfrmPedix::SomaLinhasItens(bool isenta) {
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    TSomasItens s;
    s.Isenta = isenta;
    std::unordered_set<std::string> vistas, repetidas;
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
            const double qtdent = c.QTDENT.AsFloat();
            s.TotIte += c.Valor(c.VLRITE, qtdent, isenta);
            s.TotEntIte += c.Valor(c.VLRENT, qtdent, isenta);
        }
        if (flgest != "C") {
            s.PesLiq += ArredondaValor(pesliqItem.AsFloat() * qtdite, 4);
            const double bruto = ArredondaValor(pesbruItem.AsFloat() * qtdite, 4);
            s.PesBru += bruto;
            const std::string tipent = tipentItem.AsString();
            if (tipent != clienteLeva && tipent != retiraDeposito)
                s.PesBruEnt += bruto;
        }
        s.TotDesIte += ArredondaValor(totdesItem.AsFloat(), 2);
        if (tipdetItem.IsNull()) {
            s.Margem += vlrmcpItem.AsFloat();
            s.Lista += precovItem.AsFloat() * qtdite;
        } else {
            s.Detalhes = true;
        }
        // References compared trimmed: the left padding to 20 of the comparison tells no two of them apart.
        if (flgest != "C") {
            std::string ref = Trim(refproItem.AsString());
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
        s.Itens = itens.Liveness();
        s.ContaItens = itens.ChangeCount();
        s.Detalhe = det.Liveness();
        s.ContaDetalhe = det.ChangeCount();
    }
    somasItens_ = std::move(s);
}

void TfrmPedix::TotaisItensPlano(TSomasPlano& Somas) {
    Somas = {};
    TDataSet& itens = dmPedix().qr_Item;
    if (!itens.Active() || itens.IsEmpty())
        return;
    const bool isenta = EntidadeIsenta;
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
        if (c.PROMOC.AsString() != "N")
            Somas.TotalPromocao += valor;
    });
    TSomasPlanoLidas lidas{Somas, {}, 0, isenta};
    bool guarda = true;
    for (const TField* f : {&c.FLGEST, &c.QTDITE, &c.VLRITE, &c.ISEICM, &c.PROMOC, &c.VLRSUB, &c.VLRIPIFRE})
        guarda = guarda && f->FieldKind() == fkData;
    if (guarda) {
        lidas.Itens = itens.Liveness();
        lidas.ContaItens = itens.ChangeCount();
    }
    somasPlano_ = std::move(lidas);
}

void TfrmPedix::CalculaPlano() {
    const TLogPedixLido log;
    FJurosFlexRecusado = false;
    EscreveLogPedido("CalculaPlano", "1");
    if (!FPlanoPendente) {
        EscreveLogPedido("CalculaPlano", "10");
        return;
    }
    EscreveLogPedido("CalculaPlano", "2");
    TdmPedix& dm = dmPedix();
    TDataSet &planos = dm.qr_Plano, &h = dm.qr_Pedido;
    CalculeTotal("", ReferenciaRepetida);
    // Whatever step fails, the grand total is computed and nothing stays pending.
    struct TFim {
        TfrmPedix& t;
        void operator()() {
            t.FPlanoPendente = false;
            t.TotalGeralPedido();
        }
    } fim{*this};
    try {
        EscreveLogPedido("CalculaPlano", "3");
        EscreveLogPedido("CalculaPlano", "4");
        bool semPasseio = false;
        {
            // The item sums read the rows without moving the item cursor: only the plan list is walked.
            TControlesDesligados desligaPlanos(planos);
            EscreveLogPedido("CalculaPlano", "5");
            TSomasPlano somas;
            TotaisItensPlano(somas);
            const TCabecalhoPlano cabecalho{Numero(h, "VLRSAD"), Numero(h, "VLRFRE"),       Numero(h, "TOTITE"),
                                            Numero(h, "TOTSUB"), Numero(h, "TOTVLRIPIFRE"), Numero(h, "PLA_PRIIDE")};
            const TDateTime hoje = Date();
            struct TCabecalhoFixo {
                const TCabecalhoPlano*& c;
                const TDateTime*& d;
                ~TCabecalhoFixo() {
                    c = nullptr;
                    d = nullptr;
                }
            } fixo{cabecalhoPlano_, hojePlano_};
            cabecalhoPlano_ = &cabecalho;
            hojePlano_ = &hoje;
            // The plan row's fields, found once for the whole list.
            const TCamposPlano campos =
                CamposPlano(planos, "PED_QTDPAR", "PED_VLRENT", "PED_DATPRI", "PED_VLRPAR", "", "", "", "");
            // A row goes into edit only when one of its values changes.
            const auto assenta = [&planos] {
                if (!IsEditing(planos))
                    return;
                if (planos.Modified())
                    planos.Post();
                else
                    planos.Cancel();
            };
            // Rows that gave no notice since the last walk are not read again; the list keeps its row order
            // through a post only unfiltered and in its natural order.
            const bool guarda = !FMantemQtdParcelas && !planos.Filtered() && planos.IndexFieldNames().empty();
            TPlanosLidos* lidos = planosLidos_ ? &*planosLidos_ : nullptr;
            if (!(guarda && lidos && planos.State() == dsBrowse && MesmoDataSet(lidos->Lista, planos.Liveness()) &&
                  lidos->Conta == planos.ChangeCount() && lidos->Versao == planos.FieldsVersion() &&
                  lidos->Planos.size() == static_cast<size_t>(planos.RecordCount())))
                lidos = nullptr;
            if (lidos) {
                for (size_t i = 0; i < lidos->Planos.size(); ++i) {
                    CalculeTotaisPlano(planos, static_cast<int>(i) + 1, lidos->Planos[i], campos, somas);
                    assenta();
                }
                semPasseio = true;
            } else {
                planosLidos_.reset();
                TPlanosLidos novos;
                planos.First();
                TField &praide = planos.FieldByName("PRAIDE"), &paride = planos.FieldByName("PARIDE"),
                       &priide = planos.FieldByName("PRIIDE"), &de1ide = planos.FieldByName("DE1IDE"),
                       &jurtot = planos.FieldByName("JURTOT"), &entvlr = planos.FieldByName("ENTVLR");
                for (; !planos.Eof(); planos.Next()) {
                    if (FMantemQtdParcelas) {
                        planos.Edit();
                        CalculeTotaisPlano(planos, false, true, praide.AsInteger(), paride.AsInteger(),
                                           priide.AsFloat(), de1ide.AsFloat(), Logico(jurtot), Logico(entvlr), campos,
                                           true, true, false, somas);
                    } else {
                        TPlanoLido lido;
                        lido.Praide = praide.AsInteger();
                        lido.Paride = paride.AsInteger();
                        lido.ParideValor = paride.AsFloat();
                        lido.Priide = priide.AsFloat();
                        lido.De1ide = de1ide.AsFloat();
                        lido.Jurtot = Logico(jurtot);
                        lido.Entvlr = Logico(entvlr);
                        CalculeTotaisPlano(planos, planos.RecNo(), lido, campos, somas);
                        novos.Planos.push_back(lido);
                    }
                    assenta();
                }
                if (guarda && planos.State() == dsBrowse) {
                    novos.Lista = planos.Liveness();
                    novos.Versao = planos.FieldsVersion();
                    planosLidos_ = std::move(novos);
                }
            }
            EscreveLogPedido("CalculaPlano", "6");
        }
        EscreveLogPedido("CalculaPlano", "7");
        {
            {
                TControlesDesligados desligaPlanos(planos);
                if (!planos.Locate("FILCODPLA", h.FieldByName("FILCODPLA").Value()) && semPasseio)
                    planos.Last(); // where the walk would have left it
            }
            if (planosLidos_)
                planosLidos_->Conta = planos.ChangeCount();
            EscreveLogPedido("CalculaPlano", "8");
            EnsureEditing(h);
            if (!camposCabecalhoPlano_ || !MesmoDataSet(camposCabecalhoPlano_->DataSet, h.Liveness()) ||
                camposCabecalhoPlano_->Versao != h.FieldsVersion())
                camposCabecalhoPlano_ =
                    TCamposCabecalhoPlano{h.Liveness(), h.FieldsVersion(),
                                          CamposPlano(h, "QTDPAR", "SINAL", "DATPRI", "VLRPAR", "VLRDES", "TAXDES",
                                                      "VLRDES_DESC", "VLRDES_ACRE")};
            CalculeTotaisPlano(
                h, false, true, h.FieldByName("PLA_PRAIDE").AsInteger(), h.FieldByName("PLA_PARIDE").AsInteger(),
                Numero(h, "PLA_PRIIDE"), Numero(h, "PLA_DE1IDE"), Logico(h.FieldByName("PLA_JURTOT")),
                Logico(h.FieldByName("PLA_ENTVLR")), camposCabecalhoPlano_->Campos, Precos.FRecalcula, false, true, {});
            EnsureEditing(h);
            for (const char* campo : {"SINAL", "QTDPAR", "VLRPAR", "VLRDES", "TAXDES"}) {
                TField& antigo = h.FieldByName(std::string("OLD_") + campo);
                const Variant valor = h.FieldByName(campo).Value();
                if (!(antigo.Value() == valor))
                    antigo.SetValue(valor);
            }
            const double vlrdes = Numero(h, "VLRDES");
            if (ArredondaValor(vlrdes, 4) > 0) {
                EscreveSeMudou(h.FieldByName("VLRDES_ACRE"), vlrdes);
                EscreveSeMudou(h.FieldByName("VLRDES_DESC"), 0.0);
                EscreveSeMudou(h.FieldByName("TAXDES_DESC"), 0.0);
            } else if (ArredondaValor(vlrdes, 4) < 0) {
                EscreveSeMudou(h.FieldByName("VLRDES_DESC"), -vlrdes);
                EscreveSeMudou(h.FieldByName("VLRDES_ACRE"), 0.0);
                EscreveSeMudou(h.FieldByName("TAXDES_ACRE"), 0.0);
            }
            GeraParcelas(Precos.FRecalcula && !FMantemQtdParcelas, false, false, false);
        }
        EscreveLogPedido("CalculaPlano", "9");
    } catch (...) {
        fim();
        throw;
    }
    fim();
    EscreveLogPedido("CalculaPlano", "10");
}

namespace {

// The header fields TotalGeralPedido reads and writes, in the order of the enum below.
constexpr const char* kCamposTotalGeral[] = {"JURPAR",      "VLRTOT",      "VLRTOT_BRU",   "VLRTOTPAR",  "TOTITE",
                                             "VLRDES",      "TOTSUB",      "TOTVLRIPIFRE", "VLRFRE",     "VLRSAD",
                                             "PLA_DE1IDE",  "TOTPRM",      "TAXDES",       "OLD_TAXDES", "TAXDES_ACRE",
                                             "TAXDES_DESC", "VLRDES_DESC", "VLRDES_ACRE"};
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

void TfrmPedix::TotalGeralPedido() {
    const TLogPedixLido log;
    EscreveLogPedido("TotalGeralPedido", "1");
    TDataSet& h = dmPedix().qr_Pedido;
    TSomaParcelas somas;
    SomaParcelas(somas);
    EnsureEditing(h);
    TField* const* c = Lembra(camposTotalGeral_, h, kCamposTotalGeral);
    const auto valor = [c](TCampoTotalGeral i) { return c[i]->AsFloat(); };
    EscreveSeMudou(*c[tgJURPAR], somas.JurosParcelas);
    const double totite = valor(tgTOTITE), vlrdes = valor(tgVLRDES), totsub = valor(tgTOTSUB),
                 totipi = valor(tgTOTVLRIPIFRE);
    EscreveSeMudou(*c[tgVLRTOT],
                   totite + totsub + totipi + valor(tgJURPAR) + valor(tgVLRFRE) + vlrdes + valor(tgVLRSAD));
    EscreveSeMudou(*c[tgVLRTOT_BRU], totite + totsub + totipi + vlrdes - totite * valor(tgPLA_DE1IDE) / 100);
    double vlrtotpar = somas.ValorParcelas;
    if (UsaServicos) {
        vlrtotpar += SomaServicos();
        auto* total = gbServicos->findChild<QLabel*>("lbTotalServicos");
        if (!total) {
            total = new QLabel(gbServicos);
            total->setObjectName("lbTotalServicos");
            if (QLayout* caixa = gbServicos->layout())
                caixa->addWidget(total);
        }
        total->setText(QString::fromStdString(FormatFloat("#,###,##0.00", vlrtotpar)));
    }
    EscreveSeMudou(*c[tgVLRTOTPAR], vlrtotpar);
    if (ArredondaValor(vlrdes, 4) != 0) {
        double base = vlrdes > 0 ? totite - EntradaIdeal() : totite - valor(tgTOTPRM) - EntradaIdeal();
        if (ArredondaValor(base, 4) == 0)
            base = 1;
        const double taxa = ArredondaValor(vlrdes * 100 / base, 4);
        EscreveSeMudou(*c[tgTAXDES], taxa);
        EscreveSeMudou(*c[tgOLD_TAXDES], taxa);
        if (ArredondaValor(taxa, 4) >= 0)
            EscreveSeMudou(*c[tgTAXDES_ACRE], taxa);
        else
            EscreveSeMudou(*c[tgTAXDES_DESC], -taxa);
    } else {
        if (TField& taxdes = *c[tgTAXDES]; !taxdes.IsNull())
            taxdes.Clear();
        for (TCampoTotalGeral campo : {tgTAXDES_DESC, tgTAXDES_ACRE, tgVLRDES_DESC, tgVLRDES_ACRE})
            EscreveSeMudou(*c[campo], 0.0);
    }
    FTotalRodape = valor(tgVLRTOT);
    // The footer sums over the items not cancelled, known from the last walk while the rows stay the same.
    const bool somadas = SomasItensValidas() && !dmPedix().qr_Item.IsEmpty();
    CalculaValorTotalSemDesconto(somadas ? std::optional<double>(somasItens_->TotPgt) : std::nullopt);
    CalculaQuantidadeTotal(somadas ? std::optional<double>(somasItens_->TotQtdAtivos) : std::nullopt);
    UpdateFooterItem();
    UpdateFooterParcelas();
    EscreveLogPedido("TotalGeralPedido", "2");
}

void TfrmPedix::ExecutaCadeia(TGatilhoCalculo pGatilho, const std::string& pChamador,
                              const std::function<void(TPassoCalculo)>& pProprio,
                              const std::function<bool(TCondicaoPasso)>& pSe) {
    // Each answer is asked at the first step that waits for it and holds for the rest of the line.
    std::map<TCondicaoPasso, bool> respostas;
    for (const TPassoCadeia& passo : PassosCalculo(pGatilho)) {
        if (passo.Se != TCondicaoPasso::Sempre && pSe) {
            auto [resposta, nova] = respostas.try_emplace(passo.Se, false);
            if (nova)
                resposta->second = pSe(passo.Se);
            if (!resposta->second)
                continue;
        }
        if (passo.DoDono)
            ExecutaPassoProprio(passo.Passo, pProprio);
        else
            ExecutaPasso(passo.Passo, pChamador);
    }
}

void TfrmPedix::ExecutaParte(TGatilhoCalculo pGatilho, TCondicaoPasso pParte, const std::string& pChamador,
                             const std::function<void(TPassoCalculo)>& pProprio) {
    ExecutaCadeia(pGatilho, pChamador, pProprio, [pParte](TCondicaoPasso pSe) { return pSe == pParte; });
}

void TfrmPedix::ExecutaPassoProprio(TPassoCalculo pPasso, const std::function<void(TPassoCalculo)>& pProprio) {
    if (!pProprio)
        Pendente(NomePasso(pPasso));
    pProprio(pPasso);
}

void TfrmPedix::ExecutaPasso(TPassoCalculo pPasso, const std::string& pChamador) {
    switch (pPasso) {
    case TPassoCalculo::CalculaCalcFields:
        return CalculaCalcFields();
    case TPassoCalculo::AtualizaPreco:
        return AtualizaPreco();
    case TPassoCalculo::CalculaImpostos:
        return CalculaImpostos();
    case TPassoCalculo::CalculeTotal:
        return CalculeTotal("", ReferenciaRepetida);
    case TPassoCalculo::CalculeFrete:
        return CalculeFrete(true, false);
    case TPassoCalculo::CalculeFreteSemSaida:
        return CalculeFrete(false, false);
    case TPassoCalculo::CalculaPlano:
        return CalculaPlano();
    case TPassoCalculo::GravaDavPreVenda:
        return GravaDavPreVenda(pChamador);
    case TPassoCalculo::TotalGeralPedido:
        return TotalGeralPedido();
    case TPassoCalculo::MarcaPlanoPendente:
        FPlanoPendente = true;
        return;
    case TPassoCalculo::AtualizaPlano:
        // The customer's change keeps the recalculation to the steps before it.
        AtualizaPlano(true);
        return;
    default:
        Pendente(NomePasso(pPasso));
    }
}
