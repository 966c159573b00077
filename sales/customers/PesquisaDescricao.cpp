/*
 * Searches any register by its description, driven by a TRegistroDescricao that names the view,
 * the columns and the titles. The dialog takes the two typed filters, has the data module build
 * the query, opens it and shows the rows in the grid. Confirming passes the current row to
 * Escolhe, which each derived dialog supplies, and then closes. The dialog works on the data
 * module's own qr_pesq, so the module must outlive it.
 */
#include "sales/customers/PesquisaDescricao.h"

#include "platform/rtl/StrUtils.h"
#include "platform/ui/TDbGrid.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/ui/FuncoesTela.h"
#include "shared/db/KVUSQLAD.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TdmPesquisaDescricao::TdmPesquisaDescricao(const TRegistroDescricao& pRegistro, TDbConnection* pConexao)
    : Registro(pRegistro), qr_pesq(pConexao), qr_codigo(pConexao) {}

// Only prepares the statement; Pesquisa opens it afterwards.
void TdmPesquisaDescricao::MontaPesquisa(const std::string& pInicia, bool pUsaInicia, const std::string& pContem,
                                         bool pUsaContem) {
    const std::string codigo = Registro.Codigo, descricao = Registro.Descricao;
    qr_pesq.Close();
    TSqlAdd sql(&qr_pesq.Query(), false);
    sql.ClearSQL();
    // Column and view names are joined into the text because a parameter can stand only for a
    // value. What the user types goes in through parameters.
    sql.Add("SELECT " + codigo + ", " + descricao);
    sql.Add("  FROM " + std::string(Registro.Visao));
    // Always true, so that either condition below can begin with AND, whether or not the other is
    // present.
    sql.Add(" WHERE 1=1");
    sql.Add("   AND UPPER(" + descricao + ") LIKE :INICIA", pUsaInicia);
    sql.Add("   AND UPPER(" + descricao + ") LIKE :CONTEM", pUsaContem);
    sql.Add(" ORDER BY " + descricao);
    // A start of "MAR" becomes "MAR%" and matches MARIANA; as the contained part it becomes
    // "%MAR%" and also matches OSMAR.
    sql.SetParam("INICIA", pInicia + "%");
    sql.SetParam("CONTEM", "%" + pContem + "%");
}

// Uses a dataset of its own, so finding a code leaves the rows in the search grid alone.
bool TdmPesquisaDescricao::LocalizaCodigo(const Variant& pCodigo) {
    qr_codigo.Close();
    TSqlAdd sql(&qr_codigo.Query(), false);
    sql.ClearSQL();
    sql.Add("SELECT " + std::string(Registro.Codigo) + ", " + Registro.Descricao);
    sql.Add("  FROM " + std::string(Registro.Visao));
    sql.Add(" WHERE " + std::string(Registro.Codigo) + " = :CODIGO");
    sql.SetParam("CODIGO", pCodigo);
    qr_codigo.Open();
    return !qr_codigo.IsEmpty();
}

TfrmPesquisaDescricao::TfrmPesquisaDescricao(TdmPesquisaDescricao& pDm, const char* pNome, const char* pTitulo)
    : dm_(pDm) {
    setObjectName(pNome);
    setWindowTitle(QString::fromUtf8(pTitulo));
    auto* raiz = new QVBoxLayout(this);
    auto* painel = new QGroupBox(this);
    auto* lp = new QGridLayout(painel);
    edInicia = new QLineEdit(painel);
    edInicia->setObjectName("edInicia");
    edContem = new QLineEdit(painel);
    edContem->setObjectName("edContem");
    // Upper-case input suits the query, which compares with the upper-cased description.
    for (QLineEdit* e : {edInicia, edContem}) {
        e->setMaxLength(30);
        if (dm_.Registro.FiltrosAjustados)
            CampoMaiusculo(e);
    }
    lp->addWidget(new QLabel(QStringLiteral("Inicia com"), painel), 0, 0);
    lp->addWidget(edInicia, 0, 1);
    lp->addWidget(new QLabel(QStringLiteral("Contém"), painel), 1, 0);
    lp->addWidget(edContem, 1, 1);
    bt_pesq = new QPushButton(QStringLiteral("&Pesquisar"), painel);
    bt_ok = new QPushButton(QStringLiteral("    O&K"), painel);
    // Keeps Enter from pressing a button by itself, since the keys are handled by the actions
    // installed below.
    for (QPushButton* b : {bt_pesq, bt_ok})
        b->setAutoDefault(false);
    lp->addWidget(bt_pesq, 0, 2);
    lp->addWidget(bt_ok, 1, 2);
    raiz->addWidget(painel);
    connect(bt_pesq, &QPushButton::clicked, this, [this] { Pesquisa(); });
    connect(bt_ok, &QPushButton::clicked, this, [this] { Confirma(); });

    gd_pesq = new TDbGrid(this);
    gd_pesq->setObjectName("gd_pesq");
    gd_pesq->SetDataSet(&dm_.qr_pesq);
    // Each entry is tab-separated, with the field first, then its width and its title; the code
    // gets 10 and the description 40.
    gd_pesq->Selected().Add(std::string(dm_.Registro.Codigo) + "\t10\t" + dm_.Registro.TituloCodigo + "\tT");
    gd_pesq->Selected().Add(std::string(dm_.Registro.Descricao) + "\t40\t" + dm_.Registro.TituloDescricao + "\tT");
    gd_pesq->SetReadOnly(true);
    gd_pesq->SetRowSelect(true);
    gd_pesq->SetEditing(false);
    gd_pesq->ApplySelected();
    raiz->addWidget(gd_pesq, 1);

    TSearchKeyActions teclas;
    teclas.Search = [this] { Pesquisa(); };
    teclas.Confirm = [this] { Confirma(); };
    teclas.CanConfirm = [this] { return bt_ok->isEnabled(); };
    teclas.Close = [this] { reject(); };
    teclas.ResultView = gd_pesq->View();
    InstalaTeclas(std::move(teclas));
    resize(520, 380);
}

TfrmPesquisaDescricao::~TfrmPesquisaDescricao() = default;

bool TfrmPesquisaDescricao::Pesquisa() {
    if (QWidget* w = focusWidget())
        w->clearFocus();
    std::string inicia = edInicia->text().toStdString(), contem = edContem->text().toStdString();
    if (dm_.Registro.FiltrosAjustados) {
        inicia = Trim(inicia);
        contem = Trim(contem);
        if (inicia.empty() && contem.empty()) {
            ExibeMensagem("Selecione pelo menos uma condição!", "Aviso", TTipoMensagem::Aviso);
            return false;
        }
    }
    dm_.MontaPesquisa(inicia, !inicia.empty(), contem, !contem.empty());
    // The grid stays disabled until rows are found, so a search with no result leaves it disabled
    // until a later one succeeds.
    gd_pesq->setEnabled(false);
    dm_.qr_pesq.Open();
    if (dm_.qr_pesq.IsEmpty()) {
        // Closing the empty result makes a following Confirma take its cancel path.
        dm_.qr_pesq.Close();
        ExibeMensagem("Nenhum Pedido satisfaz a condição de pesquisa!", "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    gd_pesq->setEnabled(true);
    gd_pesq->View()->setFocus();
    return true;
}

void TfrmPesquisaDescricao::Confirma() {
    TDataSet& q = dm_.qr_pesq;
    if (!q.Active() || q.IsEmpty()) {
        reject();
        return;
    }
    // The choice is stored before the dialog closes, so the caller finds it ready when the modal
    // call returns.
    Escolhe(q);
    accept();
}
