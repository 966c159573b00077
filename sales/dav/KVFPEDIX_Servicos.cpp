// The DAV screen's additional services: the services grid, the value limits, IOF and commission of each
// service, their cancellation and the services the seller picks from the suggestions of the item's product.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/KVFPEDIX_Log.h"
#include "sales/dav/ServicosAdicionais.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dialogs/KVFSUGSAD.h"
#include "sales/foundation/ArrayVariant.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/FuncoesTela.h"
#include "sales/ui/ImagensCompartilhadas.h"
#include "shared/base/KVUFuncoes.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QToolButton>

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using namespace campos_linha;
using namespace servicos_adicionais;

namespace {} // namespace

// Sets the columns and the footer on each call, but creates the cancel button and the observation
// editor just once, guarded by bt_ExcluirSrvAdicional, so it can be called again.
void TfrmPedix::ConfiguraGradeServicos() {
    std::string linhas;
    for (const std::string& c : ColunasGradeServicos())
        linhas += c + "\r\n";
    // The grid takes its columns as one text, a column definition per line.
    gd_SrvAdicionais->Selected().SetText(linhas);
    gd_SrvAdicionais->SetShowFooter(true);
    if (!bt_ExcluirSrvAdicional) {
        bt_ExcluirSrvAdicional = new QToolButton(ts_SrvAdicionais);
        bt_ExcluirSrvAdicional->setObjectName("bt_ExcluirSrvAdicional");
        bt_ExcluirSrvAdicional->setText("Cancelar");
        bt_ExcluirSrvAdicional->setToolTip("Cancela Serviço Adicional");
        // Starts disabled; HabilitaCancelaSrvAdicional enables it once the current row is an
        // active service.
        bt_ExcluirSrvAdicional->setEnabled(false);
        // If the tab has no box layout, the button still exists as its child but is not placed in
        // a layout.
        if (auto* caixa = dynamic_cast<QBoxLayout*>(ts_SrvAdicionais->layout()))
            caixa->insertWidget(0, bt_ExcluirSrvAdicional, 0, Qt::AlignLeft);
        connect(bt_ExcluirSrvAdicional, &QToolButton::clicked, this,
                [this] { RunGuarded([this] { bt_ExcluirSrvAdicionalClick(); }); });
        auto* observacao = new TComboDlg(ts_SrvAdicionais);
        observacao->setObjectName("cd_ObservacaoServico");
        observacao->hide();
        // The editor sits in the observation cell and its button opens EditaObservacaoServico.
        // RunGuarded wraps the call, as it does for the cancel button.
        observacao->OnCustomDlg = [this](TComboDlg&) { RunGuarded([this] { EditaObservacaoServico(); }); };
        gd_SrvAdicionais->AttachCellControl(vendalo::IdentificadorBanco("OBSERV"), observacao);
    }
}

// Shows the observation as plain text, taking rich text apart first. Accepting stores the plain
// text, so the formatting of an older note is lost then; cancelling leaves the field as it was.
void TfrmPedix::EditaObservacaoServico() {
    TDataSet& q = dmPedix().qr_SrvAdicionais;
    if (!q.Active() || q.IsEmpty())
        return;
    TField& observ = CampoServico(q, "OBSERV");
    QDialog dialogo(this);
    dialogo.setObjectName("dlgObservacaoServico");
    dialogo.setWindowTitle("Observação do Serviço");
    auto* layout = new QVBoxLayout(&dialogo);
    auto* texto = new QPlainTextEdit(&dialogo);
    texto->setObjectName("edObservacao");
    texto->setPlainText(QString::fromStdString(RtfParaTexto(observ.AsString())));
    texto->setReadOnly(observ.ReadOnly());
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
    connect(botoes, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    layout->addWidget(texto);
    layout->addWidget(botoes);
    dialogo.resize(480, 260);
    // A read-only observation can be read in the dialog, but Ok must not put the row into edit
    // mode or write to it.
    if (ShowModalDialog(dialogo) != QDialog::Accepted || observ.ReadOnly())
        return;
    EnsureEditing(q);
    observ.SetAsString(texto->toPlainText().toStdString());
}

void TfrmPedix::HabilitaCancelaSrvAdicional() {
    TDataSet& q = dmPedix().qr_SrvAdicionais;
    // The button may not have been created yet. Just a service in state "A" can be cancelled, so
    // an invoiced or cancelled one keeps it disabled.
    if (bt_ExcluirSrvAdicional)
        bt_ExcluirSrvAdicional->setEnabled(q.Active() && !q.IsEmpty() && Texto(q, "FLGEST") == "A");
}

void TfrmPedix::gd_SrvAdicionaisRowChanged() {
    HabilitaCancelaSrvAdicional();
}

void TfrmPedix::gd_SrvAdicionaisCellChanged() {
    TDataSet& q = dmPedix().qr_SrvAdicionais;
    if (!q.Active())
        return;
    // The read-only flags belong to the fields, not to the rows, so they are set anew for the row
    // the grid now stands on. An empty grid locks the typed fields.
    const bool ativo = !q.IsEmpty() && Texto(q, "FLGEST") == "A";
    for (const char* c : kCamposDigitados)
        CampoServico(q, c).SetReadOnly(!ativo);
    // VALSAD comes after the loop because it has a further condition: the service must be active
    // and PodeAlterarValor must allow the change.
    CampoServico(q, "VALSAD").SetReadOnly(!(ativo && PodeAlterarValor()));
}

// Reacts to an edited service cell. A change to an invoiced service is cancelled; a new VALSAD is
// checked against its limits, then the tax and commission that depend on it are worked out and the
// totals refreshed.
void TfrmPedix::gd_SrvAdicionaisFieldChanged(TField& Field) {
    TdmPedix& dm = dmPedix();
    TDataSet& q = dm.qr_SrvAdicionais;
    if (Texto(q, "FLGEST") == "F") {
        ExibeMensagem("Não é permitido alterar um serviço adicional Faturado/Vendido.", "Aviso", TTipoMensagem::Aviso);
        q.Cancel();
        return;
    }
    if (!EhCampo(Field, "VALSAD"))
        return;
    // Declared before the limit check, which may write VALSAD itself, and kept until the method
    // ends.
    TValorServicoLiberado liberado(q);
    const double valor = Numero(q, "VALSAD"), acrmax = Numero(q, "ACRMAX"), desmin = Numero(q, "DESMIN");
    // The value must stay within the surcharge and discount limits of the base; out of them the last
    // accepted value comes back.
    const auto dentroDosLimites = [&](double base) {
        // With a base of 200, ACRMAX 10 and DESMIN 5, values from 190 to 220 pass. Both sides go
        // through R4, so that tiny floating-point differences don't refuse a value lying exactly
        // on a limit.
        if (R4(base + base * acrmax / 100) < R4(valor)) {
            ExibeMensagem("Valor acima do Acréscimo Máximo de " + FormatFloat(",0.00", acrmax) +
                              "% estipulado para o Serviço.",
                          "Aviso", TTipoMensagem::Aviso);
        } else if (R4(base - base * desmin / 100) > R4(valor)) {
            ExibeMensagem("Valor acima do Desconto Máximo de " + FormatFloat(",0.00", desmin) +
                              "% estipulado para o Serviço.",
                          "Aviso", TTipoMensagem::Aviso);
        } else {
            return true;
        }
        EscreveCampo(q, "VALSAD", q.FieldByName("ULT_VALSAD").Value());
        return false;
    };
    // A service priced as a percentage takes its base from its item: VLRENT 1000 with PERSADORI 12
    // gives 120. The Locate leaves qr_Item on that item.
    if (!CampoServico(q, "PERSADORI").IsNull()) {
        TDataSet& itens = dm.qr_Item;
        double base = 0;
        if (itens.Locate("NUMITE", q.FieldByName("NUMITE").Value()))
            base = Numero(itens, "VLRENT");
        const double persad = Numero(q, "PERSADORI");
        if (R4(base) != 0 && R4(persad) != 0)
            base = base * persad / 100;
        if (!dentroDosLimites(base))
            return;
    }
    // A service with a fixed original value is checked against that value. When both fields are
    // filled, both checks have to pass.
    if (!CampoServico(q, "VALSADORI").IsNull() && !dentroDosLimites(Numero(q, "VALSADORI")))
        return;
    const double periof = Numero(q, "PERIOF"), percom = Numero(q, "PERCOM_DSAD");
    if (R4(periof) > 0)
        Escreve(q, "VLRIOF", IofContido(valor, periof));
    // With PERCOM_DSAD 5 a service of 200 gets a commission of 10. A percentage of zero leaves
    // VLRCOM as it is, just as PERIOF does for VLRIOF.
    if (R4(percom) > 0)
        Escreve(q, "VLRCOM", R2(percom * valor / 100));
    TotalizaServicosAdicionais();
}

void TfrmPedix::gd_SrvAdicionaisCalcCellColors(TField& Field, TCellStyle& Estilo, bool, TGridDrawState) {
    TDataSet& q = dmPedix().qr_SrvAdicionais;
    Estilo.FontColor = QColor(Qt::black);
    if (!q.Active() || q.IsEmpty()) {
        Estilo.Brush = clBtnFace;
        return;
    }
    const bool ativo = Texto(q, "FLGEST") == "A";
    // The fields' read-only flags follow the grid's current row, so for the typed fields and
    // VALSAD the colour is worked out from FLGEST instead; the other fields use their flag.
    bool editavel = !Field.ReadOnly();
    if (EhCampo(Field, "VALSAD"))
        editavel = ativo && PodeAlterarValor();
    else if (EhUmDos(Field, kCamposDigitados))
        editavel = ativo;
    Estilo.Brush = editavel ? clWindow : clBtnFace;
}

void TfrmPedix::gd_SrvAdicionaisDrawDataCell(TGridCanvas& Canvas, TField& Field, TGridDrawState) {
    if (!EhCampo(Field, "FLGEST"))
        return;
    Canvas.FillCell();
    const std::string estado = Field.AsString();
    // A state other than A, F or C gives -1 and leaves the cell filled but without picture.
    const int figura = estado == "A" ? 24 : estado == "F" ? 55 : estado == "C" ? 9 : -1;
    if (figura >= 0)
        Canvas.DrawPicture(ImagensFormularios16().GetBitmap(figura), clOlive);
}

void TfrmPedix::bt_ExcluirSrvAdicionalClick() {
    TDataSet& q = dmPedix().qr_SrvAdicionais;
    if (!q.Active() || q.IsEmpty())
        return;
    // The service is identified by its item number and code. The totals are refreshed before
    // GravaDavPreVenda, so the stored document already leaves the cancelled service out of its
    // sums.
    CancelaSrvAdicionalItem(static_cast<int>(Numero(q, "NUMITE")), Texto(q, "CODSAD"));
    EscreveLogPedido("bt_ExcluirSrvAdicionalClick", "4");
    TotalizaServicosAdicionais();
    EscreveLogPedido("bt_ExcluirSrvAdicionalClick", "5");
    GravaDavPreVenda("bt_ExcluirSrvAdicionalClick");
}

void TfrmPedix::bt_SrvAdicionalClick() {
    if (!SugereServicosAdicionaisItem())
        ExibeMensagem("Item não possui serviço adicional vinculado.", "Informação", TTipoMensagem::Informacao);
}

// The result tells whether the dialog found services for the product, not whether any was picked:
// it can be true with an empty pLista. The previous content of pLista is replaced in either case.
bool TfrmPedix::SugestaoServicosAdicionais(const std::string& FILMAT, const std::string& CODMAT,
                                           const std::string& CODTAM, const std::string& CODCOR,
                                           const std::string& QTDITE, std::vector<std::string>& pLista) {
    bool encontrou = false;
    const std::unique_ptr<std::vector<std::string>> escolhidos =
        frmSugestaoServicosAdicionais().SugereServicos(FILMAT, CODMAT, CODTAM, CODCOR, QTDITE, encontrou);
    pLista = escolhidos ? *escolhidos : std::vector<std::string>();
    return encontrou;
}
