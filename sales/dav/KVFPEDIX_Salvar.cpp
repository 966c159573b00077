// Conclusion of a DAV on the screen: the document's save run with the screen's work after its commit, the save
// command and its modes, the print-only path, the remote approval after a save and the kit detail.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/EditMode.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/RunWith.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/PercorreLinhas.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/dav/VerificacoesPedix.h"
#include "sales/dialogs/ArquivoPedido.h"
#include "sales/dialogs/KVFAUTRE.h"
#include "sales/dialogs/kvfvpdorc.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/products/KVFDETKIT.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/RBPOPMEN.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/log/KVULogErro.h"
#include "signing/ReportSignature.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

using campos_linha::Escreve;
using verificacoes_pedix::Autorizacao;

// One save mode: the menu item that selects it (for modes 10 to 14 the item the report entries hang under),
// the DAV type it writes (empty for the print-only modes) and its print kind.
struct TModoSalvar {
    // Number kept in OpcaoSalvar between clicks. The value 0 has no row in kModos and means that
    // no mode was chosen yet.
    int Modo;
    const char* Item;
    // Must point to a string, even an empty one: btnOkClick reads its first character to choose
    // between saving and printing.
    const char* Tipo;
    // Copied to TipoImpressao by btnOkClick; a mode without a row there counts as 0.
    int Impressao;
};
// A new row also needs a look at RelatorioPersonalizado and at the somenteImprime test of
// btnOkClick, which list modes by number. A mode 17 that writes a DAV, for instance, would get the
// print picture, since that test takes 16 and above as print-only.
constexpr TModoSalvar kModos[] = {
    {1, "MenuItemSalvaDAV", "O", 0},
    {2, "MenuItemDAVNaoFiscal", "O", 1},
    {3, "MenuItemSomenteImprimirNaoFiscal", "", 1},
    {4, "MenuItemSalvaDAVOS", "S", 0},
    {5, "MenuItemDAVOSNaoFiscal", "S", 1},
    {6, "MenuItemSomenteImprimirDAVOSNaoFiscal", "", 1},
    {7, "MenuItemSalvaPreVenda", "P", 0},
    {8, "MenuItemSalvaPreVendaImprime", "P", 2},
    {9, "MenuItemSalvareEnviarPadrao", "O", 1},
    {10, "MenuItemSalvaDAVImprime", "O", 1},
    {11, "MenuItemSomenteImprimirDAV", "", 1},
    {12, "MenuItemSalvaDAVOSImprime", "S", 1},
    {13, "MenuItemSomenteImprimirDAVOS", "", 1},
    {14, "MenuItemSalvareEnviarDAV", "O", 1},
    {15, "MenuItemSalvaImprimeOrdemTingimento", "O", 1},
    {16, "MenuItemImprimeOrdemTingimento", "", 1},
};

// The pointer leads into the constant table, so it stays valid. Mode 0 and unknown numbers give
// nullptr, which callers must test before reading the row.
const TModoSalvar* ModoSalvar(int pModo) {
    for (const TModoSalvar& m : kModos)
        if (m.Modo == pModo)
            return &m;
    return nullptr;
}

// Modes 10 to 14 are chosen through a report entry below the menu item, so they need a report
// file. btnOkClick uses this both to match the clicked item and to decide whether to build the
// report path.
bool RelatorioPersonalizado(int pModo) {
    return pModo >= 10 && pModo <= 14;
}

// Pictures of the shared 16-pixel list the OK button shows.
constexpr int kFiguraGrava = 50;
// Shown for the print-only modes, see somenteImprime in btnOkClick.
constexpr int kFiguraImprime = 51;

// The report folder of the company settings with its trailing separator; a "\" stored there is a separator.
std::string PastaRelatorios(TDataSet& pCfg) {
    // A settings dataset that is closed or has no row counts as an empty folder, which leads to
    // the user's report folder below.
    std::string pasta = pCfg.Active() && !pCfg.IsEmpty() ? pCfg.FieldByName("RBPATH").AsString() : std::string();
    std::replace(pasta.begin(), pasta.end(), '\\', '/');
    // a store that names no folder: the user's, as the report menus list it
    return Trim(pasta).empty() ? PastaRelatoriosUsuario() : IncluiBarraFinal(pasta);
}

// Takes the menu accelerator marks out of a caption so it can be quoted in a message: "&Somente
// Imprimir" gives "Somente Imprimir". A doubled "&&" goes away too.
std::string SemEComercial(std::string pTexto) {
    pTexto.erase(std::remove(pTexto.begin(), pTexto.end(), '&'), pTexto.end());
    return pTexto;
}

} // namespace

// 39. to 46. After the commit: the remote approval, the tint queue, the print and the screen.
void TfrmPedix::DepoisDaGravacao(const TResultadoGravacao& pGravado) {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDbConnection& db = dm.Conexao();
    // References into pGravado, not copies, so the key of the saved document stays at hand while
    // qr_Pedido is closed and reopened below.
    const std::string &codfil = pGravado.CodFil, &tipped = pGravado.TipPed, &numped = pGravado.NumPed;
    const auto passo = [this](const char* pPasso) { EscreveLogPedido("GravaOrcamento", pPasso); };
    const auto cabecalho = [&cab](const char* pCampo) { return Campo(cab, pCampo); };
    // After the commit.
    passo("39");
    // What follows reads the header's fields, so a header that is closed after the save is opened
    // again by the key the save returned.
    if (!cab.Active())
        dm.AbreQueryPedido(codfil, tipped, numped);
    // The header is closed while the remote approval window is open and read again afterwards, so
    // that the tests below see the state the approval left in the database.
    const auto remotaEReabre = [&] {
        dm.qr_Pedido.Close();
        AbreAutorizacaoRemota(codfil, tipped, numped);
        dm.AbreQueryPedido(codfil, tipped, numped);
    };
    // Reads the flags from the reopened header, so it has to run after remotaEReabre. An order
    // counts as e-commerce as soon as FLGECO is not null, whatever its value, and ContaRdvPedido
    // is asked just for those.
    const auto marcas = [&] {
        PedidoEcommerce = !cab.FieldByName("FLGECO").IsNull();
        PedidoComRdv = PedidoEcommerce && ContaRdvPedido(codfil, numped, tipped);
        PedidoBonus = cabecalho("FLGBON") == "T";
        LimpaAvisosFrete();
        CarregaComboTipped();
    };
    // An invoiced document skips the tint queue, the seller reload and the removal of the order
    // file, which belong to the other branch.
    if (pGravado.Faturado) {
        if (ModoAlteracaoEntrega) {
            passo("43");
            if (pGravado.Remota)
                remotaEReabre();
        }
        // State "C" is a DAV the customer gave up, and it is not printed.
        if (cabecalho("FLGEST") != "C")
            ImprimeOrcamento(false);
        marcas();
        if (ModoAlteracaoEntrega) {
            passo("44");
            HabilitaCor(true);
            HabilitaDados(false, false);
        } else {
            passo("45");
            if (UsaServicos)
                dm.qr_Servicos.Close();
        }
    } else {
        passo("40");
        // Comes before the APROVA test below: an approval given in the remote window can turn the
        // order into "A" and so let its tints go to the queue.
        if (pGravado.Remota)
            remotaEReabre();
        passo("41");
        const std::string estado = cabecalho("FLGEST");
        // Two ways in: an approved order whose tints are to be sent and are not queued yet, or an
        // order in state "C" or "X". The second way ignores EnviaTintas and TintasNaFila.
        if ((cabecalho("APROVA") == "A" && pGravado.EnviaTintas && !TintasNaFila) || estado == "C" || estado == "X") {
            TDbQuery q(&db);
            q.SQL().SetText("SELECT 1 FROM KV_BSC WHERE FLGORI = 'O' AND FLGEST = 'A' AND FILPED = :FILPED"
                            " AND TIPPED = :TIPPED AND NUMPED = :NUMPED");
            q.ParamByName("FILPED").SetAsString(codfil);
            q.ParamByName("TIPPED").SetAsString(tipped);
            q.ParamByName("NUMPED").SetAsString(FormataNumPed(numped));
            q.Open();
            // Needs ImprimeTinta, plus either an active KV_BSC row of this order or result 3, the
            // withdrawal that is announced further down. Without ImprimeTinta nothing is sent,
            // even if the query finds a row.
            if ((!q.IsEmpty() || pGravado.Resultado == 3) && ImprimeTinta) {
                const TEnumTintometrico sistema = ObtemSistemaTintometrico(codfil, numped, tipped);
                // The queue is told 1 for tint system 1 and 2 for any other value.
                EnviaFilaDispensa(codfil, numped, static_cast<int>(sistema) == 1 ? 1 : 2, "O");
            }
        }
        CarregaComboTipped();
        {
            // The sellers are loaded again under the saved key, because the number may have been
            // given by this very save.
            TDbDataSet& vdd = dm.qr_MultVendedor;
            vdd.Close();
            vdd.ParamByName("FILPED").SetAsString(codfil);
            vdd.ParamByName("TIPPED").SetAsString(tipped);
            vdd.ParamByName("NUMPED").SetAsString(FormataNumPed(numped));
            vdd.Open();
        }
        ApagaArquivoPedido(Campo(dm.qr_fil, "PATPED"), tipped, numped, TextOf(edNumBlo));
        passo("42");
        if (cabecalho("FLGEST") != "C")
            ImprimeOrcamento(false);
        marcas();
        if (UsaServicos)
            dm.qr_Servicos.Close();
        if (pGravado.Resultado == 3)
            Tela().Informa("Desistência registrada com sucesso.", "Informação", TTipoMensagem::Informacao);
        HabilitaCor(true);
        HabilitaDados(false, false);
        // The timer may not exist; the two flags below are cleared in either case, so no
        // suggestion mark carries over to the next document.
        if (TmrPisca)
            TmrPisca->stop();
        PiscaSugestao = MarcaSugestao = false;
        DoAlteraTabela(false);
    }

    // Concluded: an undo from here on goes back to this state.
    RetratoConcluido();
    // the number shown is the one the save gave, not one typed to open
    NumeroDaGravacao = true;

    // 46.
    const std::string mensagem = TIniFile(ObtemArquivoIni()).ReadString("Mensagem", "MensagemVendedor", "");
    // A blank or absent MensagemVendedor in the station's ini file shows nothing.
    if (!Trim(mensagem).empty())
        Tela().Informa(mensagem, "Aviso", TTipoMensagem::Informacao);
    passo("46");
}

// Saves the document on the screen and, when GravaPedido returns, runs the work that follows the
// commit. A refused save is told to the user and ends here with a normal return, while other
// errors are passed on to the caller.
void TfrmPedix::GravaOrcamento() {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    SincronizaDocumento();
    TResultadoGravacao gravado;
    try {
        gravado = GravaPedido();
    } catch (const TKorvelException& e) {
        // An exception without text is a silent refusal: the save stops and no message box
        // appears.
        if (!Trim(e.what()).empty())
            Tela().Informa(e.what(), "Aviso", TTipoMensagem::Aviso);
        AtualizaSignatPedido();
        return;
    } catch (...) {
        // Puts the screen back into a state where work can go on: the header is in edit mode again
        // and the services get their filter back. The total is then cleared and the error
        // rethrown.
        if (cab.Active() && !cab.IsEmpty())
            EnsureEditing(cab);
        if (UsaServicos && dm.qr_Servicos.Active())
            dm.qr_Servicos.SetFiltered(true);
        lbTotal->clear();
        AtualizaSignatPedido();
        throw;
    }

    // Reached after a successful save. DepoisDaGravacao stands outside the try block on purpose of
    // order: an error in printing or queueing comes after the commit and must not run the handlers
    // of a failed save.
    lbTotal->setText(lbTotalItens->text());
    DepoisDaGravacao(gravado);
}

// The plain button click has no menu item, so the mode of the last choice in OpcaoSalvar is used.
void TfrmPedix::btnOkClick() {
    btnOkClick(nullptr);
}

// Finds the mode, checks the custom report and the delivery types, sets the print kind and then
// either saves through GravaOrcamento or prints through SomenteImpressao. Each check that fails
// returns before the document is touched by the save.
void TfrmPedix::btnOkClick(TRBMenuItem* Sender) {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TSessao& s = Sessao();
    // 1.
    EscreveLogPedido("btnOkClick",
                     "Pedido: " + Campo(cab, "CODFIL") + " | " + Campo(cab, "TIPPED") + " | " + Campo(cab, "NUMPED"));
    // The exit handling of the plates field is called directly, and moving the focus to the button
    // makes the control being edited lose it, before the values are read.
    ed_PlacasExit();
    btnOk->setFocus();
    // Cleared on each click, otherwise the custom report of an earlier choice would still be set
    // when a standard mode runs.
    CaminhoRelatorioPersonalizado.clear();

    // 2.
    const auto disponivel = [&s](char t) { return s.OperacoesDisponiveis.find(t) != std::string::npos; };
    // A name that is not in itensSalvar_ counts as hidden.
    const auto visivel = [this](const char* pNome) {
        auto it = itensSalvar_.find(pNome);
        return it != itensSalvar_.end() && it->second->Visible;
    };
    int modo = -1;
    if (!Sender) {
        modo = OpcaoSalvar;
        // With no choice made, the first type that the session offers and whose menu item is
        // visible wins, in the order O, S, P. If just S and P qualify, the mode is 4. If none
        // does, it stays 0, which has no row in kModos and ends in the print-only path.
        if (modo == 0) {
            if (disponivel('O') && visivel("MenuItemSalvaDAV"))
                modo = 1;
            else if (disponivel('S') && visivel("MenuItemSalvaDAVOS"))
                modo = 4;
            else if (disponivel('P') && visivel("MenuItemSalvaPreVenda"))
                modo = 7;
        }
    } else {
        // A generated report entry is recognised by the name of its parent item, a fixed item by
        // its own. Comparing RelatorioPersonalizado with entrada keeps the groups apart: an entry
        // below MenuItemSalvaDAVImprime gives mode 10, while a click on a fixed item can't give a
        // mode from 10 to 14.
        const bool entrada = Sender->Gerado();
        const std::string nome = entrada && Sender->Parent() ? Sender->Parent()->Name : Sender->Name;
        for (const TModoSalvar& m : kModos)
            if (RelatorioPersonalizado(m.Modo) == entrada && SameText(nome, m.Item))
                modo = m.Modo;
    }
    if (modo < 0) {
        ExibeMensagem("Opção de menu não encontrada.", "Erro", TTipoMensagem::Erro);
        return;
    }
    // Remembered before the checks that follow, so the next plain click repeats this mode even if
    // one of them refuses it now.
    OpcaoSalvar = modo;

    // 3.
    if (RelatorioPersonalizado(modo)) {
        const std::string pasta = PastaRelatorios(dm.qr_CFG) + "ORCAMENT/";
        // Without a menu item, as when the button repeats the last mode, the file name comes from
        // the entry last chosen in the popup menu.
        const std::string relatorio = pasta + (Sender ? Sender->NomeArquivo() : PopupMenuPrincipal->NomeEscolhido());
        // The signature lies beside the report under the same name: VENDA.RTM goes with VENDA.ass.
        const std::string assinatura = ChangeFileExt(relatorio, ".ass");
        if (modo != 14) {
            if (!ConfigLogico("Config", "DavConfiguravel")) {
                ExibeMensagem("Personalização de DAV não fiscal está desativada.\r\n"
                              "Preferências -> Pedidos -> Personalizar Formato de DAV em Impressora não Fiscal",
                              "Informação", TTipoMensagem::Informacao);
                return;
            }
            if (s.ExigePaf) {
                if (!FileExists(assinatura)) {
                    ExibeMensagem("Para utilizar a impressão de DAV personalizado é necessário aprovação da Korvel "
                                  "Sistemas.\r\nOs arquivos personalizados podem ser encontrados na pasta: \r\n" +
                                      pasta +
                                      "\r\nApós aprovação, será enviado o arquivo assinado que deve ser colocado no "
                                      "mesmo diretório do relatório personalizado.",
                                  "Aviso", TTipoMensagem::Informacao);
                    return;
                }
                // An empty result means that report and signature match; a text means that they
                // don't.
                if (!ConfereRegistroASS(relatorio, assinatura).empty()) {
                    ExibeMensagem("Arquivo de assinatura não confere com o relatório selecionado.\r\n"
                                  "Caso tenha sido realizada alguma alteração no layout do relatório\r\n"
                                  "será necessário submetê-lo a nova aprovação da Korvel.",
                                  "Informação", TTipoMensagem::Informacao);
                    return;
                }
            }
        }
        // Set after the checks above, so a refused report leaves the path empty.
        CaminhoRelatorioPersonalizado = relatorio;
    }

    // 4.
    TDataSet& itens = dm.qr_Item;
    // Applies to the pre-sale modes, and just while the delivery panel is not hidden and there are
    // items to look at.
    if ((modo == 7 || modo == 8) && !pnEnt->isHidden() && itens.Active() && !itens.IsEmpty()) {
        TControlesDesligados desligados(itens);
        bool recusado = false;
        for (itens.First(); !itens.Eof() && !recusado; itens.Next()) {
            const std::string tipo = Campo(itens, "TIPENT"), cabecalho = cb_Transpor->Value();
            const auto aceito = [](const std::string& t) {
                return t == CodigoEntrega(TEnumTipoEntregaItemOrc::teClienteLeva) ||
                       t == CodigoEntrega(TEnumTipoEntregaItemOrc::teLojaEntrega) ||
                       t == CodigoEntrega(TEnumTipoEntregaItemOrc::teRetiraDeposito);
            };
            // An empty header type is let through, but each item must carry one of the three
            // accepted types. A checked ck_Televendas refuses the pre-sale whatever the types are.
            recusado = ck_Televendas->isChecked() || (!cabecalho.empty() && !aceito(cabecalho)) || !aceito(tipo);
            if (recusado)
                break;
        }
        if (recusado) {
            ExibeMensagem("Para gravar uma Pré-venda informe somente os seguintes tipos de entrega:\r\n"
                          "- Cliente Leva\r\n- Retira no Depósito\r\n- Loja Entrega (Sem Televendas)",
                          "Aviso", TTipoMensagem::Aviso);
            return;
        }
        itens.First();
    }

    // 5.
    const bool somenteImprime = modo == 0 || modo == 3 || modo == 6 || modo == 11 || modo == 13 || modo >= 16;
    btnOk->setProperty("ImageIndex", somenteImprime ? kFiguraImprime : kFiguraGrava);
    const TModoSalvar* m = ModoSalvar(modo);
    TipoImpressao = m ? m->Impressao : 0;

    // 6.
    if (modo == 15 || modo == 16) {
        // Modes 15 and 16 need a tint item. Without one the click goes on as mode 1, a plain save
        // without print, and m, TipoImpressao and the picture must change along with modo, since
        // they were set from the old mode.
        ImprimeTinta = PossuiItemTinta(Campo(cab, "CODFIL"), Campo(cab, "NUMPED"), Campo(cab, "TIPPED"), 0, true);
        if (!ImprimeTinta) {
            modo = OpcaoSalvar = 1;
            m = ModoSalvar(1);
            TipoImpressao = 0;
            btnOk->setProperty("ImageIndex", kFiguraGrava);
        }
    }

    // The test for null covers mode 0; an empty Tipo marks the print-only modes.
    if (m && *m->Tipo) {
        // 7.
        if (Campo(cab, "FLGEST") == "C") {
            ExibeMensagem("Não é permitido gravar uma DAV/Pré-venda após sua desistência.", "Aviso",
                          TTipoMensagem::Aviso);
            return;
        }
        std::string tipo = m->Tipo;
        // A session without the S operation writes a service order as a budget. Mode 12 then gives
        // TIPPED "O", PREDAV "D" and the description "ORCAMENTO".
        if (tipo == "S" && !disponivel('S'))
            tipo = "O";
        const char* descricao = tipo == "P" ? "PRE-VENDA" : tipo == "S" ? "ORDEM DE SERVICO" : "ORCAMENTO";
        // The header must be in edit mode before its type fields are written, and they must be
        // written before GravaOrcamento saves them.
        EnsureEditing(cab);
        Escreve(cab, "PREDAV", tipo == "P" ? "P" : "D");
        Escreve(cab, "TIPPED", tipo);
        Escreve(cab, "DES_TIPPED", descricao);
        EscreveLogPedido("btnOkClick", "2");
        GravaOrcamento();
        EscreveLogPedido("btnOkClick", "3 - Gravou Pedido.");
        EscreveLogPedido("BtnDesfaz", "****** FECHOU ******");
    } else {
        // 8.
        EscreveLogPedido("btnOkClick", "4");
        SomenteImpressao(false);
        EscreveLogPedido("btnOkClick", "5");
    }
}

// Takes the snapshot that an undo returns to, by the key of the open header. Without an open
// header row the old snapshot is dropped, so an undo can't bring back another document.
void TfrmPedix::RetratoConcluido() {
    TDataSet& cab = dmPedix().qr_Pedido;
    if (cab.Active() && !cab.IsEmpty())
        RetratoGravado.Tira(dmPedix().Conexao(), Campo(cab, "CODFIL"), Campo(cab, "TIPPED"), Campo(cab, "NUMPED"));
    else
        RetratoGravado.Esquece();
}

// Prints a document that already has a number. One in state "E" or "C" goes straight to the print;
// any other must be within its validity and approved, and is saved again first.
void TfrmPedix::SomenteImpressao(bool pEdicaoFormato) {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    EscreveLogPedido("SomenteImpressao", "1");
    if (Trim(Campo(cab, "NUMPED")).empty()) {
        ExibeMensagem("Esse orçamento ainda não foi gravado. Impressão não permitida.", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    const std::string opcao =
        SemEComercial(pEdicaoFormato ? "Alterar Formato de DAV para Impressora Não Fiscal" : "Somente Imprimir DAV");
    const std::string estado = Campo(cab, "FLGEST");
    if (estado != "E" && estado != "C") {
        // The last valid day still passes: with DATVAL on the 10th, printing works on the 10th and
        // is refused on the 11th. A null DATVAL sets no limit.
        if (!cab.FieldByName("DATVAL").IsNull() && cab.FieldByName("DATVAL").AsDateTime().Val < Date().Val) {
            ExibeMensagem(
                Format("%s passou do prazo de validade.\r\nNão é permitido utilizar a opção \"" + opcao + "\"",
                       std::string(cbTipOrc->Value() == "S" ? "Esta O.S." : "Este orçamento")),
                "Atenção", TTipoMensagem::Aviso);
            return;
        }
        try {
            CheckPedido();
            TDataSet& aut = Autorizacao().qrAUT;
            bool pendente = false;
            // One authorisation in state "P" is enough to mark the whole order as not approved.
            PercorreLinhas(aut, [&](int) { pendente = pendente || Campo(aut, "FLGEST") == "P"; });
            if (pendente)
                Escreve(cab, "APROVA", "E");
        } catch (const TKorvelException& e) {
            // Both handlers set APROVA to "E", so a check that failed can't leave an earlier "A"
            // standing for the test below. A TKorvelException is shown to the user, other errors
            // go to the log.
            Escreve(cab, "APROVA", "E");
            if (!Trim(e.what()).empty())
                ExibeMensagem(e.what(), "Aviso", TTipoMensagem::Aviso);
        } catch (const std::exception& e) {
            GravaLogErro(e.what(), "Erro", "SomenteImpressao");
            Escreve(cab, "APROVA", "E");
        }
        if (Campo(cab, "APROVA") != "A") {
            ExibeMensagem("Necessário pedido estar \"Aprovado\" para utilizar a opção \"" + opcao + "\".", "Aviso",
                          TTipoMensagem::Aviso);
            return;
        }
        // The plan is calculated before GravaDavPreVenda so that the stored document holds the
        // figures that are printed.
        CalculaPlano();
        Escreve(cab, "DAV_GRAVAR", "T");
        GravaDavPreVenda("SomenteImpressao");
    }
    ImprimeOrcamento(pEdicaoFormato);
    // Taken after the print, so an undo returns to the document as it stands now.
    RetratoConcluido();
    for (const auto& [plano, campos] : {std::pair{"PlanoPagamento1", std::pair{"VLRPGT1", "DES_VLRPGT1"}},
                                        std::pair{"PlanoPagamento2", std::pair{"VLRPGT2", "DES_VLRPGT2"}}}) {
        // Each plan setting governs a pair of item columns. A blank value or "0" hides both; a
        // setting of "12" for PlanoPagamento1 shows VLRPGT1 and DES_VLRPGT1. Columns the dataset
        // lacks are skipped.
        const std::string valor = Trim(ConfigTexto("Config", plano));
        const bool mostra = !valor.empty() && valor != "0";
        for (const char* c : {campos.first, campos.second})
            if (TField* f = dm.qr_Item.FindField(c))
                f->SetVisible(mostra);
    }
    EscreveLogPedido("SomenteImpressao", "2");
}

// Blocks the screen while the approval window for the given document is open. Enabling it again is
// the closing step given to ComFim. The caller closes qr_Pedido before and opens it after.
void TfrmPedix::AbreAutorizacaoRemota(const std::string& CodFil, const std::string& TipPed, const std::string& NumPed) {
    setEnabled(false);
    ComFim(
        [&] {
            TfrmAutorizacaoRemota janela(&dmPedix().Conexao(), this);
            janela.CodFil = CodFil;
            janela.TipPed = TipPed;
            janela.NumPed = NumPed;
            ShowModalDialog(janela);
        },
        [this] { setEnabled(true); });
}

// True when the dialog was accepted; closing it any other way gives false, which callers can take
// as no answer.
bool TfrmPedix::MostraVendasPerdidas() {
    TfrmVendasPerdidasOrc dialogo(this);
    dialogo.Pedido = &dmPedix().qr_Pedido;
    return ShowModalDialog(dialogo) == QDialog::Accepted;
}

void TfrmPedix::btnDETKITClick() {
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    // Copied before the component query runs; a row without product has no kit to look up and ends
    // without a message.
    const std::string filmat = Campo(itens, "FILMAT"), codmat = Campo(itens, "CODMAT");
    if (filmat.empty() || codmat.empty())
        return;
    // A false result means that the product has no components. The query is closed again so that
    // no empty kit list stays open.
    if (!AbreComponentesItem(filmat, codmat, false, Campo(itens, "SEQTIN"), Campo(itens, "FILTIN"),
                             Campo(itens, "CODTAM"), Campo(itens, "CODCOR"))) {
        ExibeMensagem("Produto não é um Kit!", "Aviso", TTipoMensagem::Aviso);
        dm.qr_KITXGRA.Close();
        return;
    }
    // The window frees itself when it closes; one left open is freed here.
    QPointer<TfrmDetKit> janela(new TfrmDetKit(this, &dm.qr_KITXGRA));
    ComFim([&] { janela->Exibe(Campo(itens, "DESMAT") + " " + Campo(itens, "ESPMAT")); },
           [&] { delete janela.data(); });
}

void TfrmPedix::cb_PlanoBeforeDropDown() {
    EscreveLogPedido("cb_PlanoBeforeDropDown", "1");
}
