// The "Personali&zado" page of the partner and of its address: the pharmacy, free-field and characterisation
// pages, and the characterisation's part in the save.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TRecordView.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFCaraterizacaoCadastro.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVULayout.h"
#include "sales/shell/Sessao.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The inner pages in page sequence and their base names.
constexpr const char* kBasesPersonalizado[] = {"Farmácia", "Campos", "Caracterização"};

int Conta(TDbConnection& pConexao, const std::string& pSql, const char* pCampo) {
    TDbQuery q(&pConexao);
    q.SQL().Add(pSql);
    q.Open();
    // No row and a null value both count as zero. Errors of the query are passed on:
    // ConfiguraPersonalizado catches them itself, ConfiguraPersonalizadoEndereco does not.
    return q.IsEmpty() || q.FieldByName(pCampo).IsNull() ? 0 : q.FieldByName(pCampo).AsInteger();
}

} // namespace

void TfrmParceiro::MontaPersonalizado() {
    QWidget* pagina = Paginas[pgPersonalizado];
    auto* coluna = new QVBoxLayout(pagina);
    coluna->setContentsMargins(2, 2, 2, 2);
    pc_Personalizado = new QTabWidget(pagina);
    pc_Personalizado->setObjectName("pc_Personalizado");
    coluna->addWidget(pc_Personalizado);
    ts_Farmacia = new QWidget;
    ts_Farmacia->setObjectName("ts_Farmacia");
    ts_Campos = new QWidget;
    ts_Campos->setObjectName("ts_Campos");
    ts_caracterizacao = new QWidget;
    ts_caracterizacao->setObjectName("ts_caracterizacao");
    int indice = 0;
    // The order fixes the indexes 0, 1 and 2, which ConfiguraPersonalizado uses for visibility and
    // kBasesPersonalizado for the names. The first caption comes out as "&1 - Farmácia", with
    // Alt+1 as its shortcut.
    for (QWidget* p : {ts_Farmacia, ts_Campos, ts_caracterizacao}) {
        pc_Personalizado->addTab(p, QString::fromUtf8("&") + QString::number(indice + 1) + " - " +
                                        QString::fromUtf8(kBasesPersonalizado[indice]));
        ++indice;
    }
    auto* campos = new QVBoxLayout(ts_Campos);
    RecViewCli = new TRecordViewPanel(ts_Campos);
    RecViewCli->setObjectName("RecViewCli");
    campos->addWidget(RecViewCli);
    auto* caracterizacao = new QVBoxLayout(ts_caracterizacao);
    frmCaraterizacaoCadastro1 = new TfrmCaraterizacaoCadastro(&dm.Conexao(), ts_caracterizacao);
    frmCaraterizacaoCadastro1->setObjectName("frmCaraterizacaoCadastro1");
    caracterizacao->addWidget(frmCaraterizacaoCadastro1);

    // the address's characterisation lies in its own "Personalizado" page
    QWidget* endereco = FicharioEnd ? FicharioEnd->widget(2) : nullptr;
    // Without an address tab set or its third page none of these controls is created.
    // ConfiguraPersonalizadoEndereco recognises that by the missing ScrollBox3.
    if (endereco) {
        auto* colunaEndereco = new QVBoxLayout(endereco);
        colunaEndereco->setContentsMargins(2, 2, 2, 2);
        RecViewEnd = new TRecordViewPanel(endereco);
        RecViewEnd->setObjectName("RecViewEnd");
        colunaEndereco->addWidget(RecViewEnd);
        // Wraps the address's characterisation so that it can be hidden as a whole while the free
        // fields above it remain.
        ScrollBox3 = new QWidget(endereco);
        ScrollBox3->setObjectName("ScrollBox3");
        auto* caixa = new QVBoxLayout(ScrollBox3);
        caixa->setContentsMargins(0, 0, 0, 0);
        frmCaraterizacaoCadastro2 = new TfrmCaraterizacaoCadastro(&dm.Conexao(), ScrollBox3);
        frmCaraterizacaoCadastro2->setObjectName("frmCaraterizacaoCadastro2");
        caixa->addWidget(frmCaraterizacaoCadastro2);
        colunaEndereco->addWidget(ScrollBox3);
        // This connection does not ask who made the switch: moving to the third page from code
        // loads the characterisation too, as long as the form is in edit.
        connect(FicharioEnd, &QTabWidget::currentChanged, this, [this](int pPagina) {
            if (pPagina == 2 && FEmEdicao)
                RunGuarded([this] { ConfiguraPersonalizadoEndereco(false); });
        });
    }
}

// While the partner is loading, pCarregando limits the work to which tabs show and how they are
// numbered. The characterisation itself is read on the later call with false, made when the user
// opens the page.
void TfrmParceiro::ConfiguraPersonalizado(bool pCarregando) {
    TDbConnection& db = dm.Conexao();
    // A failure skips only the remaining steps in this block. The numbering and the visibility of
    // the whole page are still worked out below, from the tabs as they then stand.
    try {
        // 1.
        pc_Personalizado->setTabVisible(0, Sessao().TIPFAR);
        // 2.
        const bool campos =
            Conta(db,
                  "SELECT COUNT(*) AS NUM_COLUNAS FROM ALL_TAB_COLUMNS WHERE TABLE_NAME = '" +
                      vendalo::IdentificadorBanco("TP_CLI") + "' AND OWNER = QUALDONO() AND COLUMN_NAME <> '" +
                      vendalo::IdentificadorBanco("FILCLI") + "' AND COLUMN_NAME <> '" +
                      vendalo::IdentificadorBanco("CODCLI") + "'",
                  "NUM_COLUNAS") > 0;
        // The query leaves out the two key columns, so the result counts free fields only. A table
        // with the keys and one more column gives 1 and shows the tab; the keys alone give 0 and
        // hide it.
        pc_Personalizado->setTabVisible(1, campos);
        // 3.
        if (Conta(db, "SELECT COUNT(*) AS QTD FROM td_crt WHERE USODET= 'C'", "QTD") <= 0) {
            // With the flag off, ConfereCaracterizacoes and GravaCaracterizacoes pass over the
            // partner's characterisation.
            FCaracterizacaoParceiro = false;
            pc_Personalizado->setTabVisible(2, false);
        } else {
            pc_Personalizado->setTabVisible(2, true);
            if (!pCarregando && dm.Clientes.Active() && !dm.Clientes.IsEmpty()) {
                frmCaraterizacaoCadastro1->AbreCliente(dm.Clientes.FieldByName("FILCLI").AsString(),
                                                       dm.Clientes.FieldByName("CODCLI").AsString());
                // Set only after AbreCliente has returned. If it throws, the flags keep their
                // values and the next visit to the page can try again. The first flag brings the
                // panel into the save, the second stops FicharioChange from loading it anew.
                FCaracterizacaoParceiro = FCaracterizacaoCarregada = true;
            }
        }
    } catch (const std::exception&) {
        // 4: the pages stay as they were
    }
    // 5.
    if (pCarregando) {
        // Only visible tabs are counted, while the name still comes from the real index. With the
        // pharmacy hidden the captions read "&1 - Campos" and "&2 - Caracterização", without a
        // gap.
        int numero = 0;
        for (int i = 0; i < pc_Personalizado->count(); ++i)
            if (pc_Personalizado->isTabVisible(i))
                pc_Personalizado->setTabText(i, QString::fromUtf8("&") + QString::number(++numero) + " - " +
                                                    QString::fromUtf8(kBasesPersonalizado[i]));
    }
    // 6.
    bool alguma = false;
    // The outer page is shown if at least one inner tab is, so the user never opens an empty one.
    for (int i = 0; i < pc_Personalizado->count(); ++i)
        alguma = alguma || pc_Personalizado->isTabVisible(i);
    Fichario->setTabVisible(pgPersonalizado, alguma);
}

void TfrmParceiro::ConfiguraPersonalizadoEndereco(bool pCarregando) {
    if (!ScrollBox3)
        return;
    TDbConnection& db = dm.Conexao();
    // 1: the free fields beside the address's key columns
    if (RecViewEnd)
        RecViewEnd->setVisible(Conta(db,
                                     "SELECT COUNT(*) AS NUM_COLUNAS FROM ALL_TAB_COLUMNS WHERE TABLE_NAME = '" +
                                         vendalo::IdentificadorBanco("TP_END") + "' AND OWNER = QUALDONO()",
                                     "NUM_COLUNAS") >= 3);
    // 2.
    if (Conta(db, "SELECT COUNT(*) AS QTD FROM TD_CRT WHERE USODET= 'E'", "QTD") < 1) {
        // Without characterisations for addresses the flag is cleared too, otherwise the save
        // would go on to check and store a panel that is hidden.
        ScrollBox3->hide();
        CaracterizacaoEndereco = false;
        return;
    }
    ScrollBox3->show();
    TDataSet& e = dm.Enderecos;
    // Both tables need a current row, since the key passed below takes two fields from the partner
    // and two from the address.
    if (!pCarregando && dm.Clientes.Active() && !dm.Clientes.IsEmpty() && e.Active() && !e.IsEmpty()) {
        frmCaraterizacaoCadastro2->AbreEndereco(
            dm.Clientes.FieldByName("FILCLI").AsString(), dm.Clientes.FieldByName("CODCLI").AsString(),
            e.FieldByName("CODFIL").AsString(), e.FieldByName("NUMEND").AsInteger());
        // Set after the load, so that only a characterisation that was really opened takes part in
        // the checks and the save.
        CaracterizacaoEndereco = true;
        frmCaraterizacaoCadastro2->update();
    }
}

void TfrmParceiro::ConfiguraCamposLivres() {
    // The free fields need both the panel and the open table; either one missing skips that side
    // and leaves the other unaffected. The last argument names the key columns, four for the
    // address against two here.
    if (RecViewCli && dm.ClienteTP.Active())
        ConfiguraPainelRegistro(dm.Conexao(), "PCLI", *RecViewCli, dm.ClienteTP, "FILCLI,CODCLI,");
    if (RecViewEnd && dm.EnderecoTP.Active())
        ConfiguraPainelRegistro(dm.Conexao(), "PEND", *RecViewEnd, dm.EnderecoTP, "FILCLI,CODCLI,CODFIL,NUMEND,");
}

// Step 36 of the save's checks.
void TfrmParceiro::ConfereCaracterizacoes() {
    // Only a characterisation opened in this form is checked. The partner's comes first, and its
    // missing answers end the checks, so the user gets one message at a time.
    if (FCaracterizacaoParceiro) {
        const std::string faltam = frmCaraterizacaoCadastro1->VerificaObrigatorios();
        if (!faltam.empty()) {
            // The page is brought up before the message, so the fields to fill in are already
            // visible behind it.
            Fichario->setCurrentIndex(pgPersonalizado);
            pc_Personalizado->setCurrentWidget(ts_caracterizacao);
            Mensagem(faltam, "Aviso", TTipoMensagem::Aviso);
            // Stops the save. The text is empty because the user has already been told what is
            // missing.
            throw EAbort("");
        }
    }
    if (CaracterizacaoEndereco) {
        const std::string faltam = frmCaraterizacaoCadastro2->VerificaObrigatorios();
        if (!faltam.empty()) {
            Fichario->setCurrentIndex(pgEnderecos);
            // FicharioEnd needs no test here: the flag is set only past the ScrollBox3 check, and
            // that box is created only when the third address page exists.
            FicharioEnd->setCurrentIndex(2);
            Mensagem(faltam, "Aviso", TTipoMensagem::Aviso);
            throw EAbort("");
        }
    }
}

// Step 20 of the save, after its commit.
void TfrmParceiro::GravaCaracterizacoes() {
    // Uses the same flags as the checks, so what is stored here has been through
    // ConfereCaracterizacoes, and a panel that was never opened writes nothing.
    if (FCaracterizacaoParceiro)
        frmCaraterizacaoCadastro1->GravaCaracterizacao();
    if (CaracterizacaoEndereco)
        frmCaraterizacaoCadastro2->GravaCaracterizacao();
}
