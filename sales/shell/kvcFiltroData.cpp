/*
 * Shows date ranges as a two-column tree and turns them into Oracle-style SQL conditions. Each
 * range is a top-level item whose two children carry a TkvItemFiltroData in column 1: child 0 is
 * the lower limit, child 1 the upper. A change in a line calls back into AtualizaResumo, which
 * rewrites the summary beside the range's name. MontaFiltroSQL reads the lines afresh when the
 * query is built and does not use the summary text.
 */
#include "sales/shell/kvcFiltroData.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/QtText.h"
#include "sales/shell/kvcItemFiltroData.h"

#include <QHeaderView>

namespace {

// A time of zero counts as no time, so midnight is treated like a date alone.
bool TemHora(TDateTime pHora) {
    return pHora.Val != 0;
}

} // namespace

TkvFiltroData::TkvFiltroData(QWidget* pParent) : QTreeWidget(pParent) {
    setColumnCount(2);
    header()->hide();
    setIndentation(13);
    setColumnWidth(0, 72);
    resize(230, 225);
    setRootIsDecorated(true);
}

QTreeWidgetItem* TkvFiltroData::AdicionaFaixa(const std::string& pNome, const std::string& pExpressao,
                                              const std::string& pDe, const std::string& pAte) {
    auto* faixa = new QTreeWidgetItem(this, QStringList{ToQString(pNome), "<Sem Filtro>"});
    // The order fixes the roles: Linha finds the lower limit as child 0 and the upper as child 1.
    for (const std::string& legenda : {pDe, pAte}) {
        auto* sub = new QTreeWidgetItem(faixa, QStringList{ToQString(legenda)});
        auto* linha = new TkvItemFiltroData;
        linha->Expressao = pExpressao;
        linha->OnChange = [this](TkvItemFiltroData* l) { AtualizaResumo(l); };
        // The tree takes ownership of the line, so the callback's captured this outlives it.
        setItemWidget(sub, 1, linha);
    }
    faixa->setExpanded(true);
    return faixa;
}

// Gives null for a range number out of bounds, for an item without exactly two children and for a
// child without a line widget.
TkvItemFiltroData* TkvFiltroData::Linha(int pFaixa, int pSubItem) const {
    QTreeWidgetItem* faixa = topLevelItem(pFaixa);
    if (!faixa || faixa->childCount() != 2)
        return nullptr;
    return dynamic_cast<TkvItemFiltroData*>(itemWidget(faixa->child(pSubItem), 1));
}

TkvItemFiltroData* TkvFiltroData::LinhaDe(int pFaixa) const {
    return Linha(pFaixa, 0);
}

TkvItemFiltroData* TkvFiltroData::LinhaAte(int pFaixa) const {
    return Linha(pFaixa, 1);
}

std::string TkvFiltroData::Resumo(int pFaixa) const {
    QTreeWidgetItem* faixa = topLevelItem(pFaixa);
    return faixa ? faixa->text(1).toStdString() : std::string();
}

// Finds the range by comparing pLinha with both lines of each one, then rebuilds the whole text,
// as either limit may have changed.
void TkvFiltroData::AtualizaResumo(TkvItemFiltroData* pLinha) {
    for (int f = 0; f < topLevelItemCount(); ++f) {
        TkvItemFiltroData* de = LinhaDe(f);
        TkvItemFiltroData* ate = LinhaAte(f);
        if (pLinha != de && pLinha != ate)
            continue;
        QTreeWidgetItem* faixa = topLevelItem(f);
        std::string texto;
        bool nulo = false;
        if (de->Checked()) {
            if (de->TemData())
                texto += faixa->child(0)->text(0).toStdString() + " " + de->TextoData() + " ";
            else
                nulo = de->AceitaNulo;
        }
        // Once the lower line stands for null, the upper one no longer matters.
        if (ate->Checked() && !nulo) {
            if (ate->TemData())
                texto += faixa->child(1)->text(0).toStdString() + " " + ate->TextoData();
            else
                nulo = ate->AceitaNulo;
        }
        if (nulo)
            texto = "Igual a Nulo";
        else if (texto.empty())
            texto = "<Sem Filtro>";
        faixa->setText(1, ToQString(texto));
        viewport()->update();
        return;
    }
}

// Adds at most one condition per range, joining both limits with AND; a range with neither box
// ticked adds nothing.
void TkvFiltroData::MontaFiltroSQL(TStringList& pLista) const {
    for (int f = 0; f < topLevelItemCount(); ++f) {
        const TkvItemFiltroData* de = LinhaDe(f);
        const TkvItemFiltroData* ate = LinhaAte(f);
        if (!de || !ate)
            continue;
        // Compares the days only, so two limits on the same day pass whatever their times.
        if (de->Checked() && ate->Checked() && ate->Data().Val < de->Data().Val)
            throw Exception("As datas devem estar em ordem cronológica em " + topLevelItem(f)->text(0).toStdString());
        // Days and fraction of a day add up to one moment: 45366 + 0.75 is 15/03/2024 18:00.
        const TDateTime dataDe = de->Data().Val + de->Hora().Val;
        const TDateTime dataAte = ate->Data().Val + ate->Hora().Val;
        const std::string textoDe = TemHora(de->Hora()) ? FormatDateTime("dd/mm/yyyy hh:nn:ss", dataDe)
                                                        : FormatDateTime("dd/mm/yyyy", de->Data());
        // An upper limit without a time is stretched to the end of its day: 15/03/2024 becomes
        // "15/03/2024 23:59:59", so rows from that afternoon still match. The text thus has a time
        // in both cases, and its mask below is fixed.
        const std::string textoAte = TemHora(ate->Hora()) ? FormatDateTime("dd/mm/yyyy hh:nn:ss", dataAte)
                                                          : FormatDateTime("dd/mm/yyyy", ate->Data()) + " 23:59:59";
        std::string condicao;
        bool nulo = false;
        if (de->Checked()) {
            if (de->TemData())
                condicao = de->Expressao + " >= TO_DATE('" + textoDe + "','" +
                           (TemHora(de->Hora()) ? "DD/MM/YYYY HH24:MI:SS" : "DD/MM/YYYY") + "')";
            else
                nulo = true;
        }
        if (ate->Checked() && !nulo) {
            if (ate->TemData())
                condicao += (condicao.empty() ? "" : " AND ") + ate->Expressao + " <= TO_DATE('" + textoAte +
                            "','DD/MM/YYYY HH24:MI:SS')";
            else
                nulo = true;
        }
        // A ticked line without a date asks for rows with no date; this replaces whatever the
        // lower limit had put into the condition.
        if (nulo)
            condicao = de->Expressao + " IS NULL ";
        if (!condicao.empty())
            pLista.Add(condicao);
    }
}
