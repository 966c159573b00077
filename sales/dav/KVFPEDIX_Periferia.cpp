// The periphery of the DAV screen's items: replicating items (their marks are the document's), the observations
// summary, the DAV-OS payment type, equipment and hour editors, the prescriptions, the search and copy buttons (the
// copy is the document's) and the gift-list search (the entry of its items is the document's).
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/PercorreLinhas.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TSemEventoGrade.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/dav/kvflcdou.h"
#include "sales/dialogs/KVFCDRCT.h"
#include "sales/dialogs/KVFLCEQP.h"
#include "sales/dialogs/KVFLCLIS.h"
#include "sales/followup/KVDLCORD.h"
#include "sales/followup/KVFLCORD.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoEntrega.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/FuncoesTela.h"
#include "shared/base/KVUFuncoes.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <string>

using namespace campos_linha;

namespace {

// Columns of an item without payment type that the user never edits.
constexpr std::array<const char*, 42> kColunasFixasItem = {
    "DESCRI",    "NOMITDIV", "NOMITSUB",  "QTDENT",     "QTDMUL",    "ESPMAT", "VLRENT", "VLRPGT",    "PROMOC",
    "NOMDOU",    "DIADUR",   "QTDEMB",    "SEREQP",     "DESEQP",    "PERIPI", "FLGSIT", "APLICACAO", "DESMAR",
    "EMBALAGEM", "LOCALI",   "VLRFRE",    "PESBRU",     "ICMTIP",    "BASICM", "VLRICM", "BASIPI",    "VLRIPI",
    "BASSUB",    "VLRSUB",   "VLRIPIFRE", "BASSTC",     "VLRSTC",    "MVAVEN", "DESRAT", "VLRSEG",    "TAXICM",
    "TAXSUB",    "REDICM",   "REDSUB",    "IPI_RESIPI", "VLRFREORI", "SUBTSF"};

// pCampo must already have passed through IdentificadorBanco, because only the names of the table
// are converted here.
bool ColunaFixa(const std::string& pCampo) {
    return std::any_of(kColunasFixasItem.begin(), kColunasFixasItem.end(),
                       [&](const char* c) { return vendalo::IdentificadorBanco(c) == pCampo; });
}

} // namespace

// ---- Replicating items

void TfrmPedix::bt_ReplicarClick() {
    EscreveLogPedido("bt_ReplicarClick", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    TField* campo = gd_Item->SelectedField();
    if (!campo || !itens.Active() || itens.IsEmpty())
        return;
    // 1. and 2.
    const std::string coluna = UpperCase(campo->FieldName());
    // The two flags decide how the value is captured and, in the loop, which branch writes it.
    const bool numero = coluna == "VLRDES_DESC" || coluna == "VLRDES_ACRE" || coluna == "TAXDES" || coluna == "TOTDES";
    const bool texto = coluna == "DESMUL" || coluna == "FILRES" || coluna == "TIPENT";
    // The value is copied before the loop because campo reads the current row and would change as
    // the cursor moves.
    const double valorNumero = numero ? campo->AsFloat() : 0.0;
    const std::string valorTexto = texto ? campo->AsString() : std::string();
    // 3.
    const bool todos = coluna == "VLRDES_DESC";
    // VLRDES_DESC goes to every row, without looking at FLGEST or REPLICAR. The other columns
    // reach only rows marked "T" in REPLICAR whose FLGEST is not "C".
    if (ExibeMensagem(todos ? "Replicar o valor do campo selecionado?"
                            : "Replicar o valor do campo selecionado para os itens marcados?",
                      "Confirmação", TTipoMensagem::OkCancela) != idOK)
        return;
    // 4.
    const bool eventos = gd_Item->EventsEnabled();
    itens.DisableControls();
    const int marca = itens.RecNo();
    // Undoes the preparation on any way out of the method, including an exception thrown by one of
    // the handlers called in the loop.
    struct TRetorno {
        TfrmPedix& tela;
        TDataSet& itens;
        int marca;
        bool eventos;
        ~TRetorno() {
            // 7.
            if (IsEditing(itens))
                itens.Post();
            itens.EnableControls();
            // The position is a row number, not a bookmark, so it is used only while it still
            // falls within the row count.
            if (marca >= 1 && marca <= itens.RecordCount())
                itens.SetRecNo(marca);
            // Puts back the state found before the loop, whatever the handlers called there did to
            // it.
            tela.gd_Item->SetEventsEnabled(eventos);
            tela.gd_Item->update();
            if (tela.gd_Item->isVisible() && tela.gd_Item->isEnabled())
                tela.gd_Item->setFocus();
        }
    } retorno{*this, itens, marca, eventos};
    itens.First();
    const std::string padrao = Trim(ConfigTexto("Config", "Transportadora"));
    // 5. and 6.
    while (!itens.Eof()) {
        if (todos || (Texto(itens, "FLGEST") != "C" && Texto(itens, "REPLICAR") == "T")) {
            EnsureEditing(itens);
            if (numero) {
                EscreveCampo(itens, coluna.c_str(), valorNumero);
            } else if (coluna == "FILRES") {
                // The reserve branch is written only on rows whose own delivery type is known and
                // has EntregaFilial 0. The other marked rows keep the value they have.
                const TTipoEntrega* tipo = TiposEntrega ? TiposEntrega->Localiza(Texto(itens, "TIPENT")) : nullptr;
                if (tipo && tipo->EntregaFilial == 0)
                    EscreveCampo(itens, "FILRES", valorTexto.empty() ? Variant::Null() : Variant(valorTexto));
            } else if (coluna == "TIPENT") {
                // A user without the AlterarTipoEntrega permission cannot spread the budget-only
                // type when the station's default is sale on order: the default is written in its
                // place.
                const bool encomenda = valorTexto == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) &&
                                       padrao == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda) &&
                                       !Sessao().Permitido(Permissao::AlterarTipoEntrega);
                const std::string tipo = encomenda ? padrao : valorTexto;
                EscreveCampo(itens, "TIPENT", tipo.empty() ? Variant::Null() : Variant(tipo));
                // The combo's handler runs only when the combo does not already hold this type.
                // The row is put in edit again afterwards, whatever state the handler left it in.
                if (cb_IorTipent->Value() != tipo) {
                    cb_IorTipent->SetValue(tipo);
                    cb_IorTipentCloseUp();
                    EnsureEditing(itens);
                }
            } else if (coluna == "DESMUL") {
                EscreveCampo(itens, "DESMUL", valorTexto.empty() ? Variant::Null() : Variant(valorTexto));
                // lc_EstoqueCloseUp is called as if the user had picked the entry, so the combo
                // has to show the value first.
                lc_Estoque->setCurrentText(QString::fromStdString(valorTexto));
                lc_EstoqueCloseUp(true);
                EnsureEditing(itens);
                TCellStyle estilo;
                gd_ItemCalcCellColors(*campo, estilo, true, TGridDrawState{gdSelected});
                gd_Item->update();
            }
            if (TField* f = itens.FindField(coluna))
                gd_ItemFieldChanged(*f);
        }
        itens.Next();
    }
}

// ---- Observations summary

void TfrmPedix::PreencheObservacoesItens() {
    EscreveLogPedido("PreencheObservacoesItens", "1");
    TDataSet& itens = dmPedix().qr_Item;
    // Taking the focus away lets the editor in use finish, so that text just typed can reach the
    // item before the rows are read.
    if (QWidget* ativo = focusWidget())
        ativo->clearFocus();
    // Emptied before the test below, so a closed dataset leaves a blank summary and not the
    // previous one.
    re_ObservacoesItensGeral->clear();
    if (!itens.Active())
        return;
    EscreveLogPedido("PreencheObservacoesItens", "2");
    std::string resumo;
    PercorreLinhas(itens, [&](int) {
        if (Texto(itens, "FLGEST") == "C")
            return;
        // The emptiness test is made on the converted text, because RTF with nothing visible in it
        // still contains markup.
        const std::string texto = RtfParaTexto(Texto(itens, "OBSERV_ITEM"), this);
        if (Trim(texto).empty())
            return;
        // ORDITE 3, REFPRO 10 and DESMAT Mesa give the heading "Item 3 (ref. 10 - Mesa):", with
        // the observation on the lines after it.
        resumo += "Item " + Texto(itens, "ORDITE") + " (ref. " + Texto(itens, "REFPRO") + " - " +
                  Texto(itens, "DESMAT") + "):\n" + texto + "\n";
    });
    EscreveLogPedido("PreencheObservacoesItens", "3");
    re_ObservacoesItensGeral->setPlainText(QString::fromStdString(resumo));
    EscreveLogPedido("PreencheObservacoesItens", "4");
}

// ---- DAV-OS data

void TfrmPedix::ReadOnlyTIPPGT(const std::string& TipPgt, const std::string& FlgEst) {
    // Once an item has a payment type, TIPPGT is the only column that can stay open. Without one,
    // only the columns in kColunasFixasItem are locked.
    const std::string tipPgt = vendalo::IdentificadorBanco("TIPPGT");
    const bool comTipo = !Trim(TipPgt).empty();
    for (const TColumnLine& l : gd_Item->CurrentLines()) {
        const std::string nome = vendalo::IdentificadorBanco(l.FieldName);
        const bool somenteLeitura = comTipo ? nome != tipPgt : ColunaFixa(nome);
        // FLGEST "E" locks TIPPGT too, so an item with a payment type and "E" has no editable
        // column left.
        gd_Item->SetColumnReadOnly(l.FieldName, somenteLeitura || (nome == tipPgt && FlgEst == "E"));
    }
}

void TfrmPedix::cbTipPgtCloseUp() {
    EscreveLogPedido("cbTipPgtCloseUp", "1");
    TDataSet& itens = dmPedix().qr_Item;
    if (!itens.Active() || itens.IsEmpty() || gd_Item->ReadOnly())
        return;
    TField& tipo = itens.FieldByName("TIPPGT");
    // The field has a read-only flag of its own, tested apart from the grid's.
    if (tipo.ReadOnly())
        return;
    TControlesDesligados desligados(itens);
    EnsureEditing(itens);
    const std::string valor = cbTipPgt->Value();
    // Both the shown text and the value must be filled; a blank choice removes the payment type.
    if (!Trim(cbTipPgt->currentText().toStdString()).empty() && !valor.empty()) {
        EscreveCampo(itens, "TIPPGT", valor);
        // An item with a payment type counts as fully delivered: QTDITE 5 gives QTDENT 5 and
        // FLGEST "E". Removing the type goes back to 0 and "A".
        EscreveCampo(itens, "QTDENT", Numero(itens, "QTDITE"));
        EscreveCampo(itens, "FLGEST", "E");
    } else {
        EscreveCampo(itens, "TIPPGT", Variant::Null());
        EscreveCampo(itens, "QTDENT", 0.0);
        EscreveCampo(itens, "FLGEST", "A");
    }
    itens.Post();
    // Runs after the post because the column locks depend on the TIPPGT and FLGEST just written.
    ReadOnlyTIPPGT(Texto(itens, "TIPPGT"), Texto(itens, "FLGEST"));
}

void TfrmPedix::cbTipPgtExit() {
    EscreveLogPedido("cbTipPgtExit", "1");
    // Leaving the combo applies its value as well, so a choice made without closing the list is
    // not lost.
    cbTipPgtCloseUp();
}

// Looks the equipment up by code, falls back to the search form, checks its owner against the
// order's client, and then copies its data to the item and its owner to the order. With pLimpa it
// only empties the item's equipment fields.
void TfrmPedix::InsereEquipamento(const std::string& pCodigo, bool pLimpa) {
    EscreveLogPedido("InsereEquipamento: " + pCodigo, "1");
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    TDbDataSet& equip = dm.qrEquip;
    // 1.
    if (pLimpa) {
        for (const char* c : {"FILEQP", "SEQEQP", "SEREQP", "CODEQP", "DESEQP", "TECEQP", "FLGSIT"})
            Escreve(itens, c, Variant::Null());
        return;
    }
    auto abre = [&](const std::string& pFilial, const std::string& pSequencia) {
        equip.Close();
        equip.ParamByName("CODFIL").SetAsString(pFilial);
        equip.ParamByName("SEQUEN").SetAsString(pSequencia);
        equip.Open();
    };
    // 2.
    const std::string codigo = Trim(pCodigo);
    if (!codigo.empty()) {
        // The first three characters are the branch, the fourth is skipped and the rest is the
        // sequence, padded on the left to ten. "001-25" gives branch "001" and sequence "25" after
        // eight spaces.
        const std::string sequencia = Trim(codigo.size() > 4 ? codigo.substr(4) : std::string());
        abre(codigo.substr(0, 3), PreencheEsquerda(sequencia, U' ', 10));
    }
    // 3.
    TDataSet& cab = dm.qr_Pedido;
    const std::string filCli = Trim(Texto(cab, "FILCLI")), codCli = Trim(Texto(cab, "CODCLI"));
    // The search form opens both when no code was given and when the code finds nothing.
    if (codigo.empty() || !equip.Active() || equip.IsEmpty()) {
        equip.Close();
        DefineParceiroAtual(filCli, codCli);
        // The current partner is set only for the search; this clears it at the end of the block,
        // even if the search throws.
        struct TLimpaParceiro {
            ~TLimpaParceiro() { DefineParceiroAtual("", ""); }
        } limpa;
        TfrmBusEqui busca(this);
        std::string filial, sequencia;
        // If nothing is chosen, the query stays closed and the copy in step 4 is skipped, leaving
        // the item as it was.
        if (busca.LeEquipamento(filial, sequencia))
            abre(filial, sequencia);
    }
    // 4.
    if (equip.Active() && !equip.IsEmpty()) {
        EnsureEditing(itens);
        const std::string dono = Trim(equip.FieldByName("FILCLI").AsString() + equip.FieldByName("CODCLI").AsString());
        // An order without a client accepts equipment of any owner, and that owner becomes its
        // client below.
        if (!Trim(filCli + codCli).empty() && filCli + codCli != dono) {
            ExibeMensagem("O equipamento informado não pertence ao cliente da Ordem de Serviço.", "Aviso",
                          TTipoMensagem::Aviso);
            equip.Close();
            // With pLimpa true the call returns right after emptying the fields, so it goes no
            // deeper than this one level.
            InsereEquipamento("", true);
            return;
        }
        // 5.
        auto copia = [&](const char* pItem, const char* pEquip) {
            EscreveCampo(itens, pItem, equip.FieldByName(pEquip).Value());
        };
        copia("FILEQP", "CODFIL");
        copia("SEQEQP", "SEQUEN");
        copia("SEREQP", "SEREQP");
        copia("CODEQP", "CODEQP");
        copia("DESEQP", "DESEQP");
        const std::string tecnico = Trim(equip.FieldByName("APEUSU").AsString());
        // Equipment without a technician gets the nickname of the user in session.
        EscreveCampo(itens, "TECEQP", tecnico.empty() ? Sessao().UsuarioApelido : tecnico);
        // the task status is a TD_SIT code: a flag that is no number leaves it empty
        const std::string aberta = Trim(equip.FieldByName("FLGABE").AsString());
        const bool numerica =
            !aberta.empty() && std::all_of(aberta.begin(), aberta.end(), [](char c) { return c >= '0' && c <= '9'; });
        EscreveCampo(itens, "FLGSIT", numerica ? Variant(std::stoi(aberta)) : Variant::Null());
        // The owner is copied out first because the query is closed before AtualizaParceiro runs.
        const std::string filDono = equip.FieldByName("FILCLI").AsString();
        const std::string codDono = equip.FieldByName("CODCLI").AsString();
        equip.Close();
        AtualizaParceiro(filDono, codDono);
        // From here on the equipment determines the client, so branch and code can no longer be
        // changed by hand.
        cb_FilCli->setEnabled(false);
        cb_CodCli->setEnabled(false);
    }
    // 6.
    equip.Close();
}

void TfrmPedix::cdEquipamentoExit() {
    EscreveLogPedido("cdEquipamentoExit", "1");
    if (cdEquipamento->isReadOnly())
        return;
    const std::string texto = cdEquipamento->text().toStdString();
    // An emptied field means that the equipment is to be removed from the item.
    InsereEquipamento(texto, Trim(texto).empty());
}

void TfrmPedix::edHorCobKeyPress(char32_t& Key) {
    EscreveLogPedido("edHorCobKeyPress: " + QString::fromUcs4(&Key, 1).toStdString(), "1");
    // Digits, the colon, backspace and 0 pass through. Anything else is replaced by 7, the bell
    // control character and not the digit, so it adds no text.
    if (Key != 0 && Key != U'\b' && !(Key >= U'0' && Key <= U'9') && Key != U':')
        Key = 7;
}

// ---- Pharmacy data

void TfrmPedix::gd_ItemColExit() {
    EscreveLogPedido("gd_ItemColExit", "1");
    TDataSet& itens = dmPedix().qr_Item;
    if (!itens.Active() || Trim(Texto(itens, "REFPRO")).empty())
        return;
    if (Sessao().TIPFAR && !itens.IsEmpty()) {
        // The handler is taken out so that what the calculation writes to the item does not come
        // back as a cell edit.
        auto evento = std::move(gd_Item->OnCellChanged);
        // A moved-from callable has no guaranteed content, so it is emptied explicitly.
        gd_Item->OnCellChanged = {};
        try {
            // A std::exception stops here, so the handler is put back below and leaving the column
            // is not interrupted.
            CalculaDuracaoDoRemedio();
        } catch (const std::exception&) {
        }
        gd_Item->OnCellChanged = std::move(evento);
    }
    EscreveLogPedido("gd_ItemColExit", "2");
}

// ---- Searching and copying a DAV

bool TfrmPedix::EscolheDav(std::string& CodFil, std::string& TipPed, std::string& NumPed) {
    // A cancelled search returns before the three outputs are touched. Otherwise they come from
    // the current row of the search's own result.
    if (!frmAchaOrd().PesquisaDav(Sessao().OperacoesDisponiveis))
        return false;
    TDataSet& r = dmAchaOrd().qrDin_Pes;
    CodFil = r.FieldByName("CODFIL").AsString();
    TipPed = r.FieldByName("TIPPED").AsString();
    NumPed = r.FieldByName("NUMPED").AsString();
    return true;
}

void TfrmPedix::btnBuscaClick() {
    EscreveLogPedido("btnBuscaClick", "1");
    // 1. leaving the number field loads nothing
    EditCodigo->removeEventFilter(saidaCodigo_);
    // The focus has to move while the exit filter is off. LigaSaidaCodigo turns it on again before
    // the search opens.
    focusNextChild();
    LigaSaidaCodigo();
    // 2.
    std::string filial, tipo, numero;
    if (!EscolheDav(filial, tipo, numero))
        return;
    EditFilial->SetValue(filial);
    // "00" in front only where the field holds ten characters; the load reads the last eight either way
    EditCodigo->setText(QString::fromStdString(EditCodigo->maxLength() >= 10 ? "00" + numero : numero));
    cbTipOrc->SetValue(tipo);
    // LePedido receives no key, so branch, number and type are put in their fields beforehand.
    if (LePedido(false) && Sessao().TIPFAR)
        pnlFarmacia->setVisible(true);
    EscreveLogPedido("btnBuscaClick", "2");
}

void TfrmPedix::btnCopiaClick() {
    EscreveLogPedido("btnCopiaClick", "1");
    // 1.
    if (!ItemSemQuantidade.empty()) {
        ExibeMensagem("Obrigatório informar a quantidade do item: " + ItemSemQuantidade, "Aviso", TTipoMensagem::Aviso);
        return;
    }
    // 2.
    std::string filial, tipo, numero;
    // The copy is attempted only after a DAV was chosen. If either step fails, PedidoCopiavel
    // keeps its value and nothing is recalculated.
    if (!EscolheDav(filial, tipo, numero) || !CopiePedido(filial, tipo, numero))
        return;
    // 3.
    PedidoCopiavel = true;
    // The step passed by the chain is ignored: whichever one calls back, the items are renumbered.
    ExecutaCadeia(TGatilhoCalculo::btnCopiaClick, "btnCopiaClick", [&](TPassoCalculo) { Renumera(); });
    EscreveLogPedido("btnCopiaClick", "2");
}

// ---- Prescriptions

void TfrmPedix::dbCODCRMCustomDlg() {
    EscreveLogPedido("dbCODCRMCustomDlg", "1");
    TDataSet& itens = dmPedix().qr_Item;
    if (!itens.Active() || itens.IsEmpty())
        return;
    EnsureEditing(itens);
    std::string crm, nome, fil, seq;
    frmlcdou().PesquisaMedico(crm, nome, fil, seq);
    // An empty code or a single blank means that no doctor was chosen, and the item keeps its four
    // fields.
    if (crm.empty() || crm == " ")
        return;
    Escreve(itens, "CODCRM", crm);
    Escreve(itens, "NOMDOU", nome);
    Escreve(itens, "FILDOU", fil);
    Escreve(itens, "SEQDOU", seq);
}

TDateTime TfrmPedix::DataMaximaReceita(const std::string& Fil, const std::string& Seq) {
    TdmPedix& dm = dmPedix();
    if (!dm.qr_CFG.Active())
        dm.qr_CFG.Open();
    // Without a configuration row the term is 0 days, so the limit is the date of the prescription
    // itself.
    const int dias = dm.qr_CFG.IsEmpty() ? 0 : dm.qr_CFG.FieldByName("MAXDIAREC").AsInteger();
    // This query is shared for general use, so it is closed before its text changes and again once
    // the date has been read.
    TDbDataSet& q = dm.qr_UsoGeral;
    q.Close();
    q.SQL().SetText("SELECT ADD_DAY(DATRCT, :DIAS) AS DIAMAX FROM KV_RCT WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN");
    q.ParamByName("DIAS").SetAsInteger(dias);
    q.ParamByName("CODFIL").SetAsString(Fil);
    q.ParamByName("SEQUEN").SetAsString(Seq);
    q.Open();
    const TDateTime maxima = q.FieldByName("DIAMAX").AsDateTime();
    q.Close();
    return maxima;
}

// Finds the prescription for the typed number in three steps: another item of this order, the
// registered ones, and finally the registration form. The result is then checked against its last
// valid date.
void TfrmPedix::dbNUMRCTCustomDlg() {
    EscreveLogPedido("dbNUMRCTCustomDlg", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    if (!itens.Active() || itens.IsEmpty())
        return;
    const std::string digitado = dbNUMRCT->text().toStdString();
    // Number, branch, sequence and patient are written together, so the item never mixes data of
    // two prescriptions.
    auto define = [&](const Variant& pNumero, const std::string& pFil, const std::string& pSeq,
                      const std::string& pPaciente) {
        Escreve(itens, "NUMRCT", pNumero);
        Escreve(itens, "FILRCT", pFil);
        Escreve(itens, "SEQRCT", pSeq);
        Escreve(itens, "NOMPAC", pPaciente);
    };
    // 1. another item of the same prescription
    const int numite = itens.FieldByName("NUMITE").AsInteger();
    bool achou = false;
    std::string fil, seq, paciente;
    Variant numero;
    PercorreLinhas(itens, [&](int) {
        // The current item is left out by its NUMITE, since it could match its own number. After
        // the first match the remaining rows are passed over.
        if (achou || itens.FieldByName("NUMITE").AsInteger() == numite ||
            itens.FieldByName("NUMRCT").AsString() != digitado)
            return;
        achou = true;
        // Kept in locals because define writes to the current item, not to the row where the match
        // was found.
        numero = itens.FieldByName("NUMRCT").Value();
        fil = itens.FieldByName("FILRCT").AsString();
        seq = itens.FieldByName("SEQRCT").AsString();
        paciente = itens.FieldByName("NOMPAC").AsString();
    });
    // 2.
    if (achou) {
        define(numero, fil, seq, paciente);
        return;
    }
    // 3.
    TDbDataSet& rct = dm.qr_rct;
    rct.Close();
    rct.ParamByName("FILMAT").SetAsString(itens.FieldByName("FILMAT").AsString());
    rct.ParamByName("CODMAT").SetAsString(itens.FieldByName("CODMAT").AsString());
    rct.Open();
    // Read before the query closes; it depends on the item's material and goes into both searches
    // below.
    const bool geraNumero = !rct.IsEmpty() && rct.FieldByName("TIPRCE").AsString() == "T";
    rct.Close();
    {
        TSemEventoGrade semEvento(*gd_Item);
        EnsureEditing(itens);
        TfrmCadRct cadastro(nullptr, this);
        cadastro.NumeroDigitado = digitado;
        cadastro.Pedido = &dm.qr_Pedido;
        if (!LocalizaReceita(geraNumero, digitado, fil, seq, paciente)) {
            // NovaReceita is shared by the whole class, so it is turned on for this dialog only
            // and off right after it.
            TfrmCadRct::NovaReceita = true;
            ShowModalDialog(cadastro);
            TfrmCadRct::NovaReceita = false;
            const std::string gravado = TfrmCadRct::NumeroGravado;
            // The number saved by the form may differ from the typed one, so the search is
            // repeated with it. If it still finds nothing, the item is not changed.
            if (LocalizaReceita(geraNumero, gravado, fil, seq, paciente))
                define(Variant(gravado), fil, seq, paciente);
        } else if (fil != "xxx" && seq != "xxx") {
            define(Variant(digitado), fil, seq, paciente);
        } else {
            // LocalizaReceita can return true with "xxx" as branch or sequence; that is not a key,
            // so the item's prescription is emptied.
            define(Variant::Null(), "", "", "");
        }
    }
    // 4.
    fil = Trim(itens.FieldByName("FILRCT").AsString());
    seq = Trim(itens.FieldByName("SEQRCT").AsString());
    if (!fil.empty() && !seq.empty() &&
        ObtemDataHoraServidor(dm.Conexao()) >
            DataMaximaReceita(itens.FieldByName("FILRCT").AsString(), itens.FieldByName("SEQRCT").AsString())) {
        ExibeMensagem("A receita informada já passou da data máxima válida.", "Aviso", TTipoMensagem::Aviso);
        define(Variant::Null(), "", "", "");
    }
}

// ---- Gift-list items

bool TfrmPedix::SelecionaItensListaPresente(TStringList& Lista) {
    // The form fills Lista itself, and its result goes back to the caller unchanged.
    return frmAchaLis().SelecionaItensLista(Lista, "1");
}
