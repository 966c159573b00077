// The partner screen's entry gate, its "&Protege" lock and the history button.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/rtl/StrUtils.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFBLOQUEIO.h"
#include "sales/customers/ServicosParceiro.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/TravaControles.h"

#include <QDialog>
#include <QToolButton>

namespace {

constexpr int kReleaseLibera = QDialog::Accepted, kReleaseFecha = 3;
} // namespace

namespace {

bool Posicao(const std::string& pPermissoes, int pNumero) {
    return pNumero >= 1 && pNumero <= static_cast<int>(pPermissoes.size()) && pPermissoes[pNumero - 1] == 'S';
}
} // namespace

// The entry gate: with a password per operation the typed user's permissions decide, else the logged user's.
bool TfrmParceiro::Prossegue(bool pCriando) {
    TSessao& s = Sessao();
    if (ConfigTexto("Config", "SenhaOperacao") != "0") {
        std::string filial, codigo, permissoes;
        const int resultado = Servico<ISolicitacaoAutorizacao>().SolicitaAutorizacao(filial, codigo, permissoes,
                                                                                     prCadastraCliente, false);
        if (resultado == 0) {
            PodeAlterarFinanceiro = Posicao(permissoes, prFinanceiro);
            // kept until the next login
            s.Permissoes[prConsumidor - 1] = Posicao(permissoes, prConsumidor);
            return true;
        }
        if (pCriando)
            return false;
        SomenteConsulta = resultado != 2 && Posicao(permissoes, prConsulta);
        return SomenteConsulta;
    }
    if (s.Permitido(prCadastraCliente)) {
        PodeAlterarFinanceiro = s.Permitido(prFinanceiro);
        return true;
    }
    if (!pCriando && s.Permitido(prConsulta)) {
        SomenteConsulta = true;
        return true;
    }
    Mensagem("Usuário não tem permissão para acessar o cadastro de parceiros!", "Aviso", 1);
    return false;
}

void TfrmParceiro::btnProtegeClick() {
    // 1.
    if (BloqueioUsuario.empty()) {
        std::string usuario, senha;
        if (!ImpedeAcesso(usuario, senha))
            return;
        BloqueioUsuario = usuario;
        BloqueioSenha = senha;
        TravaControles(this, 0);
        BtnProtege->setEnabled(true);
        BtnBusca->setEnabled(false);
        BtnNovo->setEnabled(false);
        return;
    }
    // 2.
    const int resultado = LiberaAcesso(BloqueioUsuario, BloqueioSenha);
    if (resultado == kReleaseLibera) {
        TravaControles(this, 1);
        BtnProtege->setEnabled(true);
        BloqueioUsuario.clear();
        BloqueioSenha.clear();
        BtnBusca->setEnabled(true);
        BtnNovo->setEnabled(true);
    } else if (resultado == kReleaseFecha) {
        close();
    }
}

void TfrmParceiro::btnHistoricoClick() {
    focusNextChild();
    if (!Sessao().Permitido(prHistorico)) {
        Mensagem("Usuário sem permissão 323 - Consultar Histórico de Parceiro.", "Aviso", 2);
        return;
    }
    try {
        if (TfrmMenu* menu = frmMenu())
            menu->AbreTela("frmHistParc");
    } catch (const std::exception&) {
        Mensagem("Não foi possível abrir o histórico !", "Erro", 0);
    }
}
