// The main window's two BI binders: the menu "Consultas" and the popup "BI" of the query button.
#include "sales/shell/KVFPRINC.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/MessageBox.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/shell/BIObject.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/Sessao.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

// Builds the popup with its BI submenu and puts a user identification in front of both BI menus.
// Opening either one reaches AbreMenuBI, which hands over to ConsultasBIClick while biAutorizado_
// is unset; that method identifies the user, reads the query folder and has the binder rebuild its
// menu. Both menus share the flag, which PreparaBI and the opening of a Geral submenu clear.
// CriaMenus must run first, because Geral1 is looked up here, and both must precede PreparaBI,
// which looks up Listar1 and Listar2.
void TfrmMenu::CriaMenuConsulta() {
    pm_MenuConsulta = new QMenu(this);
    pm_MenuConsulta->setObjectName("pm_MenuConsulta");
    QMenu* bi = pm_MenuConsulta->addMenu(QString::fromUtf8("BI"));
    bi->setObjectName("BI1");
    bi->menuAction()->setObjectName("BI1");
    QMenu* geral = bi->addMenu(QString::fromUtf8("Geral"));
    geral->setObjectName("Geral2");
    geral->menuAction()->setObjectName("Geral2");
    geral->addAction(QString::fromUtf8("Listar"))->setObjectName("Listar2");

    connect(Consultas, &QMenu::aboutToShow, this, [this] { AbreMenuBI(Consultas, true); });
    connect(bi, &QMenu::aboutToShow, this, [this, bi] { AbreMenuBI(bi, false); });
    for (QMenu* m : {findChild<QMenu*>("Geral1"), geral})
        if (m)
            connect(m, &QMenu::aboutToShow, this, [this] { GeralBIClick(); });
}

void TfrmMenu::PreparaBI() {
    // Testing the first binder is enough, as both are made together. The connection data below is
    // rewritten at each call, so a change of user reaches binders that already exist.
    if (!KorvelBI1) {
        KorvelBI1 = std::make_unique<TKorvelBI>(this);
        KorvelBI2 = std::make_unique<TKorvelBI>(this);
    }
    const TSessao& s = Sessao();
    for (TKorvelBI* bi : {KorvelBI1.get(), KorvelBI2.get()}) {
        bi->BCOTipo = s.BancoPostgreSQL ? bdPostgreSQL : bdOracle;
        bi->BCOUsuario = s.UsuarioApelido;
        bi->BCOAlias = s.AliasBanco;
        bi->BCOServidor = s.ServidorBanco;
        bi->BCOSenha = s.UsuarioSenha;
        bi->Modulo = "Pedix";
    }
    KorvelBI1->SetMenuItem(Componente("Listar1"));
    KorvelBI2->SetMenuItem(Componente("Listar2"));
    // a new login asks again: the user identified in the session before must not open the queries
    biAutorizado_ = false;
}

bool TfrmMenu::AutorizaConsultasBI() {
    // With the setting at 0 a user already identified is accepted without the dialog. Otherwise
    // only the result 0 lets the user in, and the three strings are dropped.
    if (ConfigTexto("Config", "SenhaOperacao") == "0" && !Sessao().UsuarioIdentificado.empty())
        return true;
    std::string filial, codigo, permissoes;
    return Servico<IIdentificacaoUsuario>().IdentificaUsuario(filial, codigo, permissoes, false) == 0;
}

bool TfrmMenu::ConsultasBIClick(TKorvelBI& pBI) {
    if (!biAutorizado_ && AutorizaConsultasBI()) {
        biAutorizado_ = true;
        biReconstruir_ = true;
    }
    bool reabre = false;
    if (biAutorizado_ && biReconstruir_) {
        biReconstruir_ = false;
        TSessao& s = Sessao();
        // For the user already bound the menu is kept and no query runs.
        if (pBI.Usuario != s.UsuarioIdentificado) {
            try {
                TDbQuery usuario(&DBGeral);
                usuario.SQL().Add("SELECT PATNDB FROM KV_USU");
                // A name made of digits is matched against CODEXT, other text against APEUSU: 1234
                // goes to the first, caixa to the second as CAIXA.
                usuario.SQL().Add(SoNumeros(s.UsuarioIdentificado) ? " WHERE UPPER(CODEXT) = :NOME"
                                                                   : " WHERE UPPER(APEUSU) = :NOME");
                usuario.ParamByName("NOME").SetAsString(UpperCase(s.UsuarioIdentificado));
                usuario.Open();
                s.PastaConsultasBI = usuario.Eof() ? std::string() : Trim(usuario.FieldByName("PATNDB").AsString());
                usuario.Close();
                pBI.DirConsulta = s.PastaConsultasBI;
                pBI.Usuario = s.UsuarioIdentificado;
                pBI.Desconecta();
                pBI.MontaMenu();
            } catch (const std::exception& e) {
                ShowMessageBox(
                    {std::string("Não foi possível acionar o Korvel BI\n") + e.what(), "Erro", miError, mbOK});
            }
        }
        reabre = true;
    }
    biReconstruir_ = false;
    return reabre;
}

void TfrmMenu::AbreMenuBI(QMenu* pMenu, bool pPrimeiro) {
    TKorvelBI* bi = (pPrimeiro ? KorvelBI1 : KorvelBI2).get();
    if (!bi || biAutorizado_)
        return;
    // the identification is a modal dialog: it comes once the menu has opened, which it closes first; the
    // rebuilt menu then opens again where it was
    QTimer::singleShot(0, this, [this, pMenu, bi] {
        const QPoint posicao = pMenu->pos();
        // Each open submenu is a popup of its own, so they are closed one by one; the limit of 8
        // ends the loop if one refuses to close.
        for (int i = 0; i < 8 && QApplication::activePopupWidget(); ++i)
            QApplication::activePopupWidget()->close();
        bool reabre = false;
        RunGuarded([&] { reabre = ConsultasBIClick(*bi); });
        // This fires aboutToShow again, but biAutorizado_ is now set, so AbreMenuBI returns at
        // once and the dialog does not come twice.
        if (reabre)
            pMenu->popup(posicao);
    });
}
