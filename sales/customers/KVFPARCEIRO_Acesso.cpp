// What the partner document asks of its screen, the "&Protege" lock and the history button.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFBLOQUEIO.h"
#include "sales/customers/ServicosParceiro.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/TravaControles.h"

#include <QDialog>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Results of LiberaAcesso that btnProtegeClick acts on: Accepted (1) lifts the lock, 3 closes the
// form. Another value, such as Rejected (0), matches neither branch and leaves the form locked.
constexpr int kReleaseLibera = QDialog::Accepted, kReleaseFecha = 3;
} // namespace

// What the document asks of the screen.
void TfrmParceiro::MostraPagina(TPaginaParceiro pPagina) {
    Fichario->setCurrentIndex(pPagina);
}

void TfrmParceiro::FocaCampo(const std::string& pControle) {
    // Looks the control up by its Qt object name, through nested children too. An unknown name, or
    // a control CanFocus refuses, leaves the focus where it was, with no message.
    if (QWidget* w = findChild<QWidget*>(QString::fromStdString(pControle)); w && CanFocus(w))
        w->setFocus();
}

int TfrmParceiro::Pergunta(const std::string& pTexto, const std::string& pCaption, TTipoMensagem pTipo) {
    return ExibeMensagem(pTexto, pCaption, pTipo);
}

void TfrmParceiro::Avisa(const std::string& pTexto, const std::string& pCaption, TTipoMensagem pTipo) {
    ExibeMensagem(pTexto, pCaption, pTipo);
}

void TfrmParceiro::MostraTipoPessoa() {
    MostraCombos();
    DBFLGTIPChange();
}

int TfrmParceiro::PedeAutorizacao(int pPermissao, std::string& pFilial, std::string& pCodigo,
                                  std::string& pPermissoes) {
    return Servico<ISolicitacaoAutorizacao>().SolicitaAutorizacao(pFilial, pCodigo, pPermissoes, pPermissao, false);
}

// Works as a toggle whose state is FBloqueioUsuario: empty means unlocked, so the click locks;
// filled means locked, so the click asks for release.
void TfrmParceiro::btnProtegeClick() {
    // 1.
    if (FBloqueioUsuario.empty()) {
        std::string usuario, senha;
        // A refusal here returns before anything is stored, so the next click starts locking
        // again.
        if (!ImpedeAcesso(usuario, senha))
            return;
        FBloqueioUsuario = usuario;
        FBloqueioSenha = senha;
        TravaControles(this, 0);
        // Must follow TravaControles, which is given the whole form: this button has to stay
        // clickable, as it leads to the release.
        BtnProtege->setEnabled(true);
        BtnBusca->setEnabled(false);
        BtnNovo->setEnabled(false);
        return;
    }
    // 2.
    const int resultado = LiberaAcesso(FBloqueioUsuario, FBloqueioSenha);
    if (resultado == kReleaseLibera) {
        TravaControles(this, 1);
        BtnProtege->setEnabled(true);
        // Emptying the user puts the toggle back to unlocked; otherwise the next click would ask
        // for release again.
        FBloqueioUsuario.clear();
        FBloqueioSenha.clear();
        BtnBusca->setEnabled(true);
        BtnNovo->setEnabled(true);
    } else if (resultado == kReleaseFecha) {
        close();
    }
}

void TfrmParceiro::btnHistoricoClick() {
    // Moves the focus on first, so a field being edited loses it before the history opens, even
    // when permission is then denied.
    focusNextChild();
    if (!Sessao().Permitido(Permissao::HistoricoParceiro)) {
        Mensagem("Usuário sem permissão 323 - Consultar Histórico de Parceiro.", "Aviso", TTipoMensagem::Informacao);
        return;
    }
    // Without a main menu nothing opens and no message appears; the error message is for
    // exceptions only.
    try {
        if (TfrmMenu* menu = frmMenu())
            menu->AbreTela("frmHistParc");
    } catch (const std::exception&) {
        Mensagem("Não foi possível abrir o histórico !", "Erro", TTipoMensagem::Erro);
    }
}
