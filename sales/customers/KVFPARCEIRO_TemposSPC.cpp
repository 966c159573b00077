// The times of the credit-bureau page in years and months: at the current job, at the previous one, at the home
// address and married; the row keeps each as a count of months.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/ui/EventGuard.h"
#include "sales/customers/KVDPARCEIRO.h"

#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include <iterator>

namespace {

// One time of the page: the KV_SPC column of its months, its group, its caption and its pair of spin edits.
struct TTempoSPC {
    const char* Campo;
    const char* Grupo;
    const char* Rotulo;
    const char *NomeAnos, *NomeMeses;
};

constexpr TTempoSPC kTemposSPC[] = {
    {"ATUMES", "Emprego Atual", "Tempo de serviço:", "se_AnoTra", "se_MesTra"},
    {"MORMES", "Residência", "Reside há:", "se_AnoMor", "se_MesMor"},
    {"CASMES", "Dados do Cônjuge", "Casados há:", "se_AnoCas", "se_MesCas"},
    {"ANTMES", "Emprego Anterior", "Tempo de serviço:", "se_AnoAnt", "se_MesAnt"},
};

QSpinBox* Giro(QWidget* pPai, const char* pNome, int pMaximo, int pX, int pY) {
    auto* s = new QSpinBox(pPai);
    s->setObjectName(pNome);
    s->setRange(0, pMaximo);
    s->setGeometry(pX, pY, 52, 24);
    return s;
}

// The group of the page with this title: the spouse's own, or one made here below the others.
QGroupBox* Grupo(QWidget* pPainel, QGroupBox* pConjuge, const char* pTitulo, int& pY) {
    const QString titulo = QString::fromUtf8(pTitulo);
    if (pConjuge && pConjuge->title() == titulo)
        return pConjuge;
    for (QGroupBox* g : pPainel->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
        if (g->title() == titulo)
            return g;
    auto* g = new QGroupBox(titulo, pPainel);
    g->setGeometry(8, pY, 500, 50);
    pY += 54;
    return g;
}

} // namespace

void TfrmParceiro::MontaTemposSPC() {
    int y = gbConjugeSPC->geometry().bottom() + 4;
    for (size_t i = 0; i < std::size(kTemposSPC); ++i) {
        const TTempoSPC& t = kTemposSPC[i];
        QGroupBox* g = Grupo(pnSPC1, gbConjugeSPC, t.Grupo, y);
        const int linha = g == gbConjugeSPC ? g->height() - 32 : 20;
        auto* rotulo = new QLabel(QString::fromUtf8(t.Rotulo), g);
        rotulo->setGeometry(8, linha, 120, 24);
        QSpinBox* anos = Giro(g, t.NomeAnos, 99, 130, linha);
        anos->setSuffix(" ano(s)");
        anos->setFixedWidth(90);
        QSpinBox* meses = Giro(g, t.NomeMeses, 11, 226, linha);
        meses->setSuffix(QString::fromUtf8(" mês(es)"));
        meses->setFixedWidth(96);
        AnosSPC[i] = anos;
        MesesSPC[i] = meses;
        for (QSpinBox* s : {anos, meses})
            connect(s, &QSpinBox::valueChanged, this, [this, campo = t.Campo, anos, meses] {
                if (FMostrandoTempos || FCarregando)
                    return;
                RunGuarded([&] {
                    TDataSet& spc = dm.SPC;
                    if (!spc.Active() || spc.IsEmpty())
                        return;
                    EnsureEditing(spc);
                    FMostrandoTempos = true;
                    spc.FieldByName(campo).SetAsInteger(anos->value() * 12 + meses->value());
                    FMostrandoTempos = false;
                });
            });
    }
    // the edits follow the row's month counts, also when another routine changes them (the spouse's data)
    FLigaTemposSPC = TDataLink(dm.SPC, [this](TDataEvent, TField*) {
        if (!FMostrandoTempos)
            MostraTemposSPC();
    });
}

void TfrmParceiro::MostraTemposSPC() {
    FMostrandoTempos = true;
    TDataSet& spc = dm.SPC;
    const bool linha = spc.Active() && !spc.IsEmpty();
    for (size_t i = 0; i < std::size(kTemposSPC); ++i) {
        const int meses = linha ? spc.FieldByName(kTemposSPC[i].Campo).AsInteger() : 0;
        AnosSPC[i]->setValue(meses / 12);
        MesesSPC[i]->setValue(meses % 12);
    }
    FMostrandoTempos = false;
}

void TfrmParceiro::PassaTemposSPC() {
    for (size_t i = 0; i < std::size(kTemposSPC); ++i)
        dm.SPC.FieldByName(kTemposSPC[i].Campo).SetAsInteger(AnosSPC[i]->value() * 12 + MesesSPC[i]->value());
}
