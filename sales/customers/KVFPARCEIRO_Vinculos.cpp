// The partner's economic-activity code (CNAE): typed and checked against KV_NAE, or chosen in the CNAE tree.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TDbEdit.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/ServicosParceiro.h"
#include "sales/foundation/KVUMensagem.h"

#include <QLineEdit>
#include <QToolButton>

void TfrmParceiro::MontaCNAE() {
    QWidget* p = DBCODNAE->parentWidget();
    DBCODNAE->setGeometry(590, 128, 60, 24);
    DBCODNAE->setMaxLength(7);
    bt_codcnae = new QToolButton(p);
    bt_codcnae->setObjectName("bt_codcnae");
    bt_codcnae->setText("...");
    bt_codcnae->setGeometry(652, 128, 24, 24);
    ed_desc_codnae = new QLineEdit(p);
    ed_desc_codnae->setObjectName("ed_desc_codnae");
    ed_desc_codnae->setReadOnly(true);
    ed_desc_codnae->setMaxLength(190);
    ed_desc_codnae->setGeometry(678, 128, 96, 24);
    connect(bt_codcnae, &QToolButton::clicked, this, [this] { RunGuarded([this] { bt_codcnaeClick(); }); });
    connect(DBCODNAE, &QLineEdit::editingFinished, this, [this] {
        if (!FCarregando)
            RunGuarded([this] { ed_codcnaeExit(); });
    });
}

void TfrmParceiro::bt_codcnaeClick() {
    ServicoParceiro(ServicosParceiro().ExibeCNAE, "ExibeCNAE")(
        [this](const std::string& pLinha) { return SelecionaCNAE(pLinha); });
}

bool TfrmParceiro::SelecionaCNAE(const std::string& pLinha) {
    // a full code's line: seven characters, " - ", the description
    if (Trim(pLinha).empty() || pLinha.size() < 9 || pLinha[8] != '-') {
        ExibeMensagem("Nenhum código de CNAE foi selecionado!", "Aviso", 1);
        return false;
    }
    if (dm.Clientes.Active() && dm.Clientes.RecordCount() > 0) {
        EditaCliente();
        dm.Clientes.FieldByName("CODNAE").SetAsString(pLinha.substr(0, 7));
    }
    ed_desc_codnae->setText(QString::fromStdString(pLinha.substr(9, 190)));
    return true;
}

void TfrmParceiro::MostraDescricaoCNAE(const std::string& pCodigo) {
    TDbQuery q(&dm.Conexao());
    q.SQL().Add("SELECT NOMNAE FROM KV_NAE WHERE CODNAE = :CODNAE");
    q.ParamByName("CODNAE").SetAsString(pCodigo);
    q.Open();
    ed_desc_codnae->setText(q.IsEmpty() ? QString() : QString::fromStdString(q.FieldByName("NOMNAE").AsString()));
}

void TfrmParceiro::ed_codcnaeExit() {
    TDataSet& c = dm.Clientes;
    if (!Editando(c))
        return;
    const std::string codigo = DBCODNAE->text().toStdString();
    const auto limpa = [this, &c] {
        ed_desc_codnae->clear();
        c.FieldByName("CODNAE").Clear();
    };
    if (codigo.empty()) {
        limpa();
        return;
    }
    if (codigo.size() == 7) {
        TDbQuery q(&dm.Conexao());
        q.SQL().Add("SELECT NOMNAE FROM KV_NAE WHERE CODNAE = :CODNAE");
        q.ParamByName("CODNAE").SetAsString(codigo);
        q.Open();
        if (!q.IsEmpty()) {
            ed_desc_codnae->setText(QString::fromStdString(q.FieldByName("NOMNAE").AsString()));
            return;
        }
    }
    ExibeMensagem("Código Inválido", "Aviso", 1);
    limpa();
}
