// The editors of the credit-bureau page of a natural person (origin, jobs, residence, stores bought on credit,
// additional income, consultations), in its scroll box, and the text the page shows for the other person types.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/WidgetEventAction.h"
#include "sales/customers/KVDPARCEIRO.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <vector>

namespace {

constexpr int kLarguraGrupo = 740;
constexpr int kLinha = 28;

// A 'T'/'F' column of the row as a check box: it shows 'T' checked and writes 'T' or 'F' when clicked.
class TCaixaSPC final : public QCheckBox {
public:
    TCaixaSPC(const char* pTexto, QWidget* pPai, TDataSet& pDados, const char* pCampo)
        : QCheckBox(QString::fromUtf8(pTexto), pPai), dados_(pDados), campo_(pCampo) {
        link_ = TDataLink(pDados, [this](TDataEvent, TField*) { Mostra(); });
        connect(this, &QCheckBox::clicked, this, [this](bool pMarcado) {
            RunGuarded([this, pMarcado] {
                if (!dados_.Active() || dados_.IsEmpty())
                    return;
                EnsureEditing(dados_);
                dados_.FieldByName(campo_).SetAsString(pMarcado ? "T" : "F");
            });
        });
    }

private:
    void Mostra() {
        const bool marcado =
            dados_.Active() && !dados_.IsEmpty() && dados_.FieldByName(campo_).AsString() == std::string("T");
        if (isChecked() != marcado) {
            const QSignalBlocker bloqueio(this);
            setChecked(marcado);
        }
    }

    TDataSet& dados_;
    const char* campo_;
    TDataLink link_;
};

// One editor of the page: its caption, the column it edits, its width; a combo when it has items.
struct TCampoSPC {
    const char* Rotulo;
    const char* Campo;
    int Largura;
};

// The groups in the page's order; the times of the jobs and the residence sit on the first line of theirs.
struct TGrupoSPC {
    const char* Titulo;
    bool LinhaDoTempo;
    std::vector<std::vector<TCampoSPC>> Linhas;
};

const std::vector<TGrupoSPC>& GruposSPC() {
    static const std::vector<TGrupoSPC> grupos = {
        {"Origem", false, {{{"Nacionalidade:", "NACION", 200}, {"Naturalidade:", "CIDNAS", 250}}}},
        {"Emprego Atual",
         true,
         {{{"Empresa:", "FIRATU", 300}, {"Superior:", "NOMSUP", 220}},
          {{"Endereço:", "ENDERE", 300}, {"Complemento:", "COMPLE", 180}},
          {{"DDD:", "NUMCOD", 40}, {"Fone:", "NUMTEL", 110}, {"Ocupação:", "CODOCU", 220}},
          {{"Salário:", "SALBAS", 100}, {"Carteira Profissional:", "CARPRO", 120}, {"Série:", "SERCAR", 80}}}},
        {"Emprego Anterior", true, {{{"Empresa:", "FIRANT", 300}}}},
        {"Residência", true, {{{"Tipo:", "TIPRES", 180}, {"Aluguel/Prestação:", "ALUFIN", 100}}}},
        {"Lojas onde compra a crédito",
         false,
         {{{"Loja 1:", "NOMLO1", 220}, {"Endereço:", "ENDLO1", 300}},
          {{"Loja 2:", "NOMLO2", 220}, {"Endereço:", "ENDLO2", 300}}}},
        {"Informações Financeiras Adicionais",
         false,
         {{{"Outras rendas:", "VLRRED", 100}, {"Origem:", "ORIRED", 220}, {"Dependentes:", "NUMDEP", 40}},
          {{"Cartão de crédito:", "TEM_TC", 150}}}},
        {"Consultas *", false, {}},
        // the spouse's time married on the group's last line
        {"Dados do Cônjuge",
         false,
         {{{"Empresa:", "FIRCON", 300}, {"Ocupação:", "CONOCU", 220}},
          {{"Endereço:", "ENDCO1", 300}, {"Complemento:", "ENDCO2", 180}},
          {{"DDD:", "NUMCOC", 40}, {"Fone:", "TELCON", 110}, {"Salário:", "SALBAC", 100}},
          {{"Carteira Profissional:", "CARPRC", 120}, {"Série:", "SERCAC", 80}, {"RG:", "RGCONJ", 120}}}},
    };
    return grupos;
}

// The residence kinds and the credit-card answers the combos offer.
TStringList Itens(const char* pCampo) {
    TStringList itens;
    if (std::string(pCampo) == "TIPRES") {
        const char* tipos[] = {"Alugada",           "Financiada",       "Própria",
                               "Mora com parentes", "Mora no trabalho", "Não informada"};
        for (int i = 0; i < 6; ++i)
            itens.Add(std::string(tipos[i]) + "\t" + std::to_string(i));
    } else {
        itens.Add("Não tem\tF");
        itens.Add("Tem\tT");
        itens.Add("Tem (adicional)\tE");
    }
    return itens;
}

// The flags of the groups "Informações Financeiras Adicionais" (second line) and "Consultas *".
struct TCaixaGrupo {
    const char* Grupo;
    const char* Rotulo;
    const char* Campo;
};
constexpr TCaixaGrupo kCaixas[] = {
    {"Informações Financeiras Adicionais", "Conta corrente", "TEM_CC"},
    {"Informações Financeiras Adicionais", "Crédito em loja", "CARLOJ"},
    {"Informações Financeiras Adicionais", "Carro", "TEMAUT"},
    {"Consultas *", "SPC", "CONSPC"},
    {"Consultas *", "Telefone Comercial", "CON_TC"},
    {"Consultas *", "Loja", "CON_LT"},
    {"Consultas *", "Residência", "CON_LR"},
};

// The occupations of TD_OCU as the items of the occupation combos.
void CarregaOcupacoes(TDataSet& pOcupacoes, const std::vector<TDbMappedComboBox*>& pCombos) {
    TStringList itens;
    if (pOcupacoes.Active())
        for (pOcupacoes.First(); !pOcupacoes.Eof(); pOcupacoes.Next())
            itens.Add(pOcupacoes.FieldByName("DESOCU").AsString() + "\t" + pOcupacoes.FieldByName("CODTAB").AsString());
    for (TDbMappedComboBox* c : pCombos)
        if (itens.Text() != c->Items().Text()) {
            c->SetItems(itens);
            c->Refresh();
        }
}

// The editor of one column: a combo for the coded ones (the occupations kept in pOcupacoes), else an edit.
QWidget* EditorSPC(QWidget* pGrupo, TDataSet& pSPC, const std::string& pCampo,
                   std::vector<TDbMappedComboBox*>& pOcupacoes) {
    if (pCampo == "TIPRES" || pCampo == "TEM_TC" || pCampo == "CODOCU" || pCampo == "CONOCU") {
        auto* combo = new TDbMappedComboBox(pGrupo);
        if (pCampo == "CODOCU" || pCampo == "CONOCU")
            pOcupacoes.push_back(combo);
        else
            combo->SetItems(Itens(pCampo.c_str()));
        combo->SetDataField(&pSPC, pCampo);
        return combo;
    }
    auto* edit = new TDbEdit(pGrupo);
    edit->SetDataField(&pSPC, pCampo);
    return edit;
}

} // namespace

void TfrmParceiro::MontaCamposSPC() {
    // the groups one below the other in a scroll box that follows the panel's visibility
    QWidget* pagina = Paginas[pgSPC];
    auto* rolagem = new QScrollArea(pagina);
    rolagem->setObjectName("sbSPC");
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    auto* disposicao = new QVBoxLayout(pagina);
    disposicao->setContentsMargins(0, 0, 0, 0);
    disposicao->addWidget(rolagem);
    rolagem->setWidget(pnSPC1);
    // the other person types' panel takes the page in its place
    disposicao->addWidget(pnSPC2);
    new TWidgetEventAction(pnSPC1, {QEvent::ShowToParent, QEvent::HideToParent},
                           [rolagem, this] { rolagem->setVisible(!pnSPC1->isHidden()); });

    int y = 8;
    TDataSet& spc = dm.SPC;
    std::vector<TDbMappedComboBox*> ocupacoes;
    for (const TGrupoSPC& g : GruposSPC()) {
        const bool conjuge = gbConjugeSPC->title() == QString::fromUtf8(g.Titulo);
        QGroupBox* grupo = conjuge ? gbConjugeSPC : new QGroupBox(QString::fromUtf8(g.Titulo), pnSPC1);
        int linha = g.LinhaDoTempo ? 20 + kLinha : 20;
        for (const auto& campos : g.Linhas) {
            int x = 8;
            for (const TCampoSPC& c : campos) {
                auto* rotulo = new QLabel(QString::fromUtf8(c.Rotulo), grupo);
                rotulo->move(x, linha + 3);
                rotulo->adjustSize();
                x += rotulo->width() + 6;
                QWidget* editor = EditorSPC(grupo, spc, c.Campo, ocupacoes);
                editor->setObjectName(QString::fromStdString(std::string("DB") + c.Campo));
                editor->setGeometry(x, linha, c.Largura, 22);
                x += c.Largura + 14;
            }
            linha += kLinha;
        }
        int x = 8;
        for (const TCaixaGrupo& c : kCaixas) {
            if (std::string(c.Grupo) != g.Titulo)
                continue;
            auto* caixa = new TCaixaSPC(c.Rotulo, grupo, spc, c.Campo);
            caixa->setObjectName(QString::fromStdString(std::string("DB") + c.Campo));
            caixa->move(x, linha);
            caixa->adjustSize();
            x += caixa->width() + 16;
        }
        if (x > 8 || conjuge)
            linha += kLinha;
        grupo->setGeometry(8, y, kLarguraGrupo, linha + 4);
        y += grupo->height() + 6;
    }
    pnSPC1->setMinimumSize(kLarguraGrupo + 16, y + 2);
    // the occupations read again whenever their list is opened
    CarregaOcupacoes(dm.Ocupacoes, ocupacoes);
    FLigaOcupacoes = TDataLink(dm.Ocupacoes, [this, ocupacoes](TDataEvent pEvento, TField*) {
        if (pEvento == deDataSetChange)
            RunGuarded([this, &ocupacoes] { CarregaOcupacoes(dm.Ocupacoes, ocupacoes); });
    });

    auto* somente = new QLabel(QString::fromUtf8("Somente utilizado para pessoa física"), pnSPC2);
    somente->setObjectName("lbSomenteFisica");
    somente->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(pnSPC2))->addWidget(somente);
}
