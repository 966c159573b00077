// The DAV's totals on the screen: the footers after the document's item sums, the plan recalculation and the
// grand total.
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

} // namespace

void TfrmPedix::CalculeTotal(const std::string& Referencia, bool& Repetida) {
    const TLogPedixLido log;
    TDocumentoPedix::CalculeTotal(Referencia, Repetida);
    UpdateFooterItem();
    UpdateFooterParcelas();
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
