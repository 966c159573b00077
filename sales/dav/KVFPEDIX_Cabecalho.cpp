// Header routines every start of the DAV screen runs: colours of the states, the save menu's entries, the
// DAV-OS columns, a plan's description and the pharmacy panel.
#include "sales/dav/KVFPEDIX.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/shell/RBPOPMEN.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <QToolButton>

// Swaps two colour sets: when pOcioso is true the key fields get the window colour and the data
// fields the button face, otherwise the reverse. It only paints, so enabling or locking a field is
// left to the caller.
void TfrmPedix::HabilitaCor(bool pOcioso) {
    EscreveLogPedido("HabilitaCor", "1");
    const QColor chave = pOcioso ? clWindow : clBtnFace;
    const QColor dados = pOcioso ? clBtnFace : clWindow;
    for (QWidget* w : std::initializer_list<QWidget*>{EditFilial, EditCodigo, edNumBlo})
        SetControlColor(w, chave);
    for (QWidget* w : std::initializer_list<QWidget*>{
             dbQTDITE,     dbAPLICA,     dbREPETE,      dbPeriod2,     ed_Entrega, dt_HORENT,
             cb_Transpor,  edReferencia, cb_Plano,      cb_Financeira, ed_PriPar,  ed_Adiantamento,
             ed_Entrada,   ed_Vezes,     ed_Saldo,      meObs,         ed_Frete,   ed_Desconto,
             ed_Acrescimo, ed_Desconto2, ed_Acrescimo2, cb_FilCli,     cb_CodCli})
        SetControlColor(w, dados);
    // Painted only when the screen is not idle; an idle call leaves the colour this field already
    // has.
    if (!pOcioso)
        SetControlColor(ed_SegPar, clWindow);
    EscreveLogPedido("HabilitaCor", "2");
}

// Starts with the three groups allowed and only takes away, so no later step can bring back a
// group an earlier one refused. The bool argument is ignored. The result is true while at least
// one group is left.
bool TfrmPedix::HabilitaOpcoesMenuSalvar(bool) {
    EscreveLogPedido("HabilitaOpcoesMenuSalvar", "1");
    TSessao& s = Sessao();
    TdmPedix& dm = dmPedix();
    // 1.
    bool dav = true, os = true, preVenda = true;
    // 2.
    std::string tipo = Campo(dm.qr_Pedido, "TIPPED");
    // The type stored in the order wins; the combo decides only when that field is empty.
    if (tipo.empty())
        tipo = cbTipOrc->Value();
    // 3. The options each type keeps.
    const auto mantem = [this](std::initializer_list<int> pOpcoes) {
        // Forgets a remembered option the type does not offer. With type "P" and OpcaoSalvar 4,
        // the list {7, 8} has no 4, so it becomes 0 and the button gets the image set in step 4.
        if (std::find(pOpcoes.begin(), pOpcoes.end(), OpcaoSalvar) == pOpcoes.end())
            OpcaoSalvar = 0;
    };
    // A type other than O, S or P, an empty one included, leaves the three groups and OpcaoSalvar
    // as they are.
    if (tipo == "O") {
        os = preVenda = false;
        mantem({1, 2, 3, 10, 11, 15});
    } else if (tipo == "S") {
        dav = preVenda = false;
        mantem({4, 5, 6, 12});
    } else if (tipo == "P") {
        os = dav = false;
        mantem({7, 8});
    }
    // 4.
    if (OpcaoSalvar == 0)
        btnOk->setProperty("ImageIndex", 50);
    // 5.
    const auto disponivel = [&s](char pTipo) { return s.OperacoesDisponiveis.find(pTipo) != std::string::npos; };
    if (!disponivel('O') || !s.EmiteDavNaoFiscal)
        dav = false;
    if (!disponivel('S') || !s.EmiteDavNaoFiscal)
        os = false;
    // Only the exact value "F" in PREVEN refuses the group; an empty field lets it through.
    if (!disponivel('P') || Campo(dm.qr_fil, "PREVEN") == "F")
        preVenda = false;
    // 6.
    if (!Trim(edNumBlo->text().toStdString()).empty())
        dav = os = false;
    // 7.
    const auto visivel = [this](const char* pNome, bool pVisivel) {
        // A name that is not in the map is skipped, so a menu without that entry does no harm.
        if (auto it = itensSalvar_.find(pNome); it != itensSalvar_.end())
            it->second->Visible = pVisivel;
    };
    for (const char* nome : {"MenuItemSalvaDAV", "MenuItemSalvaDAVImprime", "MenuItemDAVNaoFiscal",
                             "MenuItemSomenteImprimirDAV", "MenuItemSomenteImprimirNaoFiscal"})
        visivel(nome, dav);
    for (const char* nome : {"MenuItemSalvaDAVOS", "MenuItemSalvaDAVOSImprime", "MenuItemDAVOSNaoFiscal",
                             "MenuItemSomenteImprimirDAVOS", "MenuItemSomenteImprimirDAVOSNaoFiscal"})
        visivel(nome, os);
    visivel("MenuItemSalvaPreVenda", preVenda);
    visivel("MenuItemSalvaPreVendaImprime", preVenda && s.EmitePreVenda);
    if (preVenda)
        visivel("MenuItemSalvareEnviarDAV", s.EmitePreVenda);
    EscreveLogPedido("HabilitaOpcoesMenuSalvar", "2");
    return dav || os || preVenda;
}

// An empty type counts like "S" here, but the session must still offer operation S.
bool TfrmPedix::MostraInformacoesOS() {
    const std::string tipo = cbTipOrc->Value();
    if (!tipo.empty() && tipo != "S")
        return false;
    return Sessao().OperacoesDisponiveis.find('S') != std::string::npos;
}

// pPlano must be branch and code joined with nothing between them, as the query compares it with
// the same join. The query component is a general one, so it is closed before its SQL is replaced
// and again at the end. No match gives an empty description, and several matches give the first by
// branch and code.
void TfrmPedix::LocalizaDescricaoPlano(const std::string& pPlano, std::string& pDescricao) {
    EscreveLogPedido("LocalizaDescricaoPlano", "1");
    TDbDataSet& q = dmPedix().qr_UsoGeral;
    q.Close();
    // A null SIGNAT counts as 0 and a null PROPOR passes, but a null RENEGO does not satisfy the
    // comparison and drops the plan.
    q.SQL().SetText(R"(SELECT DESPGT FROM KV_PLA
 WHERE NVL(FILPGT, '') || NVL(CODPGT, '') = :PLANO AND NVL(SIGNAT, 0) >= 0 AND APLICA IN (0, 2)
   AND (PROPOR IS NULL OR PROPOR = 'F') AND RENEGO = 'F'
 ORDER BY FILPGT, CODPGT)");
    q.ParamByName("PLANO").SetAsString(pPlano);
    q.Open();
    pDescricao = q.IsEmpty() ? std::string() : q.FieldByName("DESPGT").AsString();
    q.Close();
    EscreveLogPedido("LocalizaDescricaoPlano", "2");
}

void TfrmPedix::HabilitaFarmacia(bool pVisivel) {
    EscreveLogPedido("HabilitaFarmacia", "1");
    pnlFarmacia->setVisible(pVisivel);
    EscreveLogPedido("HabilitaFarmacia", "2");
}
