// Customer of the DAV on the screen: the entry key, confirming a customer, the consumer-sale customer's fields, the
// vehicle plate and the simplified sales history (the customer's change is the document's).
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/EditMode.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/BuscaParceiro.h"
#include "sales/dav/CabecalhoPedix.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/foundation/FuncoesDiversas.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "shared/base/KVUFuncoes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace cabecalho;

// Keeps the customer shown in the boxes, the one in the header and the items' tax data in step.
// Entering the code field stores the customer's key in ChaveEntrada, and ConfirmaParceiro later
// uses it to recognise an unchanged customer or to restore the former one, so entry must come
// before confirmation. Leaving the field confirms the customer, refreshes the items' tax
// attributes and runs the calculation chain. A vehicle plate joins the same path by writing its
// owner to the header and passing the focus through the code field.
void TfrmPedix::cb_CodCliEnter() {
    EscreveLogPedido("cb_CodCliEnter", "1");
    ChaveEntrada = cb_FilCli->Value() + cb_CodCli->text().toStdString();
}

// A user without the permission gets a warning and nothing opens. A blank branch box opens the
// history without a customer, even if a code is typed.
void TfrmPedix::btnBuscaHistoricoVendaSimplificadoClick() {
    const TSessao& s = Sessao();
    if (!s.Permitido(Permissao::HistoricoVendasSimplificado)) {
        ExibeMensagem("Usuário não tem permissão para acessar a tela de Histórico de vendas simplificado!", "Aviso",
                      TTipoMensagem::Aviso);
        return;
    }
    EscreveLogPedido("btnBuscaHistoricoVendaSimplificadoClick", "1");
    if (Trim(cb_FilCli->currentText().toStdString()).empty())
        MostraHistorico(s.FilialAtual, "", "");
    else
        MostraHistorico(s.FilialAtual, cb_FilCli->Value(), cb_CodCli->text().toStdString());
    EscreveLogPedido("btnBuscaHistoricoVendaSimplificadoClick", "2");
}

// Does nothing more when ORC_CHAVEPARCEIRO already equals the header's branch and code, so passing
// through the field costs no recalculation. A typed code is padded on the left with spaces to six
// characters before it is confirmed: "123" becomes "   123".
void TfrmPedix::cb_CodCliExit() {
    EscreveLogPedido("cb_CodCliExit", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    ClienteParaCabecalho();
    // 1.
    if (Campo(cab, "ORC_CHAVEPARCEIRO") == Campo(cab, "FILCLI") + Campo(cab, "CODCLI"))
        return;
    // 2.
    const std::string codigo = Trim(cb_CodCli->text().toStdString());
    // An emptied code removes the customer and ends here; items, taxes and plan are not
    // recalculated on this path.
    if (codigo.empty()) {
        AtualizaParceiro("", "");
        EscreveLogPedido("cb_CodCliExit", "2");
        return;
    }
    // 3.
    ConfirmaParceiro(cb_FilCli->Value(), PreencheEsquerda(codigo, U' ', 6));
    DoVerificaEndereco();
    VerificaVendaConsumidor();
    if (QWidget* ativo = Foco())
        ativo->clearFocus();
    ChecaEntidade();
    // 4. The items' tax attributes for the destination state.
    TDataSet& itens = dm.qr_Item;
    if (itens.Active() && !itens.IsEmpty()) {
        TControlesDesligados desligados(itens);
        std::string filPre, codPre;
        // The price table is found once, before the loop, and serves for all the items.
        TabelaUtilizada(filPre, codPre);
        const std::string filial = EditFilial->Value();
        TDbDataSet& detalhe = dm.qr_Detalhe;
        for (itens.First(); !itens.Eof(); itens.Next()) {
            // Cancelled items keep the tax attributes they have.
            if (Campo(itens, "FLGEST") == "C")
                continue;
            // The query is closed and opened again for each item so that it runs with that item's
            // product keys and the header's state and payment terms.
            detalhe.Close();
            for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
                Parametro(detalhe, c, Campo(itens, c));
            detalhe.ParamByName("CODMUL").SetAsInteger(itens.FieldByName("CODMUL").AsInteger());
            Parametro(detalhe, "FILPRE", filPre);
            detalhe.ParamByName("CODPRE").SetAsInteger(StrToIntDef(codPre, 0));
            Parametro(detalhe, "DCODFIL", filial);
            Parametro(detalhe, "CODFIL", filial);
            Parametro(detalhe, "UFCLIENTE", Campo(cab, "EENT_SIGEST"));
            Parametro(detalhe, "FILPGT", Campo(cab, "FILPGT"));
            Parametro(detalhe, "CODPGT", Campo(cab, "CODPGT"));
            detalhe.Open();
            // The detail row must already be open here: the tax attributes are copied from it, and
            // its classes are combined with the customer's categories for SUBTSF.
            EnsureEditing(itens);
            AtualizaAtributosFiscaisItem(itens, detalhe);
            // a read-only column of the grid, written by the program
            EscreveCampo(itens, "SUBTSF",
                         Variant(PercentualSubstituicao(
                             Campo(detalhe, "CLASS1"), Campo(detalhe, "CLASS2"), Campo(detalhe, "CLASS3"),
                             Campo(detalhe, "CLASS4"), Campo(detalhe, "DEPART"), Campo(cab, "CATEG1"),
                             Campo(cab, "CATEG2"), Campo(cab, "CATEG3"), Campo(cab, "CODFIL"))));
            // Posted before moving to the next row, so the calculation chain after the loop works
            // from items already updated.
            PostaSeEditando(itens);
        }
    }
    // 5.
    ExecutaCadeia(TGatilhoCalculo::cb_CodCliExit, "cb_CodCliExit");
    EscreveLogPedido("cb_CodCliExit", "2");
}

// The empty key matches neither the entry key nor a loaded customer, so ConfirmaParceiro goes on
// to the search unless one of its earlier checks stops it. The plan, taxes and totals are
// recalculated afterwards whatever the outcome.
void TfrmPedix::cb_CodCliCustomDlg() {
    EscreveLogPedido("cb_CodCliCustomDlg", "1");
    TdmPedix& dm = dmPedix();
    ConfirmaParceiro("", "");
    VerificaVendaConsumidor();
    FPlanoPendente = true;
    CalculaPlano();
    CalculaImpostos(dm.qr_Pedido, dm.qr_Item, dm.qr_Plano, true);
    AtualizaPlano(true);
    CalculeTotal();
    TotalGeralPedido();
    EscreveLogPedido("cb_CodCliCustomDlg", "2");
}

// Settles which customer the DAV gets. With VLDCLIEXT set it does nothing. A key equal to the one
// stored on entry is applied again straight away, but the later checks still run.
void TfrmPedix::ConfirmaParceiro(const std::string& FilCli, const std::string& CodCli) {
    EscreveLogPedido("ConfirmaParceiro", "1");
    TdmPedix& dm = dmPedix();
    // 1.
    if (Sessao().VLDCLIEXT)
        return;
    // 2.
    if (!(FilCli + CodCli).empty() && FilCli + CodCli == ChaveEntrada)
        AtualizaParceiro(FilCli, CodCli);
    // 3. A DAV whose items carry a DAV-OS payment type keeps its customer.
    TDataSet& itens = dm.qr_Item;
    bool pagamento = false;
    if (itens.Active() && !itens.IsEmpty()) {
        TControlesDesligados desligados(itens);
        // Locate moves the cursor, so the current item is remembered and restored before the
        // result is used.
        const TBookmark marca = itens.GetBookmark();
        // FindField comes first so that a dataset without the TIPPGT column is never searched.
        // Either "C" or "F", in upper or lower case, on one item is enough to hold the customer.
        pagamento = itens.FindField("TIPPGT") && (itens.Locate("TIPPGT", Variant("C"), {loCaseInsensitive}) ||
                                                  itens.Locate("TIPPGT", Variant("F"), {loCaseInsensitive}));
        if (itens.BookmarkValid(marca))
            itens.GotoBookmark(marca);
    }
    if (pagamento) {
        ExibeMensagem("Não se pode alterar o cliente de um orçamento que\n\rcontém itens com meio de pagamento "
                      "definido.",
                      "Aviso", TTipoMensagem::Aviso);
        TDataSet& cab = dm.qr_Pedido;
        // With no customer on entry there is nothing to go back to, and the header is left as it
        // is.
        if (!Trim(ChaveEntrada).empty() && cab.Active()) {
            EnsureEditing(cab);
            // Copy counts from 1 and undoes the joining done on entry: "001   123" gives branch
            // "001" and code "   123". This depends on the branch having exactly three characters,
            // so a change in its width must be made here too.
            cab.FieldByName("FILCLI").SetAsString(Copy(ChaveEntrada, 1, 3));
            cab.FieldByName("CODCLI").SetAsString(Copy(ChaveEntrada, 4, 6));
            // The boxes still show the refused customer until the header is copied back to them.
            CabecalhoParaCliente();
        }
        return;
    }
    // 4.
    TDataSet& cliente = dm.qr_Cliente;
    const std::string chaveCliente = Campo(cliente, "FILCLI") + Campo(cliente, "CODCLI");
    // The customer already loaded in qr_Cliente needs no search.
    if (!Trim(chaveCliente).empty() && chaveCliente == FilCli + CodCli) {
        EscreveLogPedido("ConfirmaParceiro", "2");
        return;
    }
    std::string filial = FilCli, codigo = CodCli;
    // The search works on local copies, and the customer is applied with the values they hold
    // afterwards. If it returns false, the customer stays unchanged.
    if (PesquisaParceiro(filial, codigo, true))
        AtualizaParceiro(filial, codigo);
    EscreveLogPedido("ConfirmaParceiro", "2");
}

// Opens the name, telephone and e-mail boxes for typing only when the customer is the
// consumer-sale one. For anyone else they are greyed out and emptied, so details typed for a
// consumer do not remain under another customer.
void TfrmPedix::VerificaVendaConsumidor() {
    EscreveLogPedido("VerificaVendaConsumidor", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    if (!cab.Active())
        return;
    const bool consumidor = EhClienteConsumidor();
    for (TDbEdit* e : {DBNOMCLI, DBTELCLI, DBDDDCLI, DB_EMAILC}) {
        e->setEnabled(consumidor);
        SetControlColor(e, consumidor ? clWindow : clBtnFace);
        if (consumidor) {
            e->Refresh();
        } else {
            // The header field is cleared only if the header is already being edited; this method
            // does not start an edit by itself. The box on the screen is emptied either way.
            if (IsEditing(cab))
                if (TField* f = cab.FindField(e->DataField()))
                    f->Clear();
            e->clear();
        }
    }
    EscreveLogPedido("VerificaVendaConsumidor", "2");
}

// Checks the plate's format, then looks up its owner, and offers to make that owner the customer.
// A plate that fails either check is erased from the box and, if there is a header row, from
// PLACAS.
void TfrmPedix::ed_PlacasExit() {
    EscreveLogPedido("ed_PlacasExit", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    // 1.
    const std::string placa = Trim(ed_Placas->text().toStdString());
    if (placa.empty() || placa == UltimaPlaca)
        return;
    // Remembered before the checks, so leaving the field again with the same text repeats neither
    // the query nor the messages.
    UltimaPlaca = placa;
    const auto limpa = [&] {
        if (TemLinha(cab)) {
            EnsureEditing(cab);
            cab.FieldByName("PLACAS").Clear();
        }
        ed_Placas->clear();
    };
    // 2.
    if (!ValidaPlacaVeiculo(placa)) {
        ExibeMensagem("Formato de placa inválido", "Aviso", TTipoMensagem::Aviso);
        limpa();
        return;
    }
    // 3.
    TDbDataSet& veiculo = dm.qr_ValidaPlaca;
    veiculo.Close();
    veiculo.ParamByName("PLACAS").SetAsString(placa);
    veiculo.Open();
    if (veiculo.IsEmpty()) {
        veiculo.Close();
        ExibeMensagem("Placa não cadastrada", "Erro", TTipoMensagem::Erro);
        limpa();
        return;
    }
    // Copied out before the query is closed, since the owner's data are needed for the question
    // and the header.
    const std::string filVei = Campo(veiculo, "FILCLI"), codVei = Campo(veiculo, "CODCLI"),
                      nome = Campo(veiculo, "NOME");
    veiculo.Close();
    // 4.
    const std::string filCli = Campo(cab, "FILCLI"), codCli = Campo(cab, "CODCLI");
    // The question is asked only when the DAV already has a customer other than the one configured
    // in VC_FILCLI and VC_CODCLI. With a null customer or that configured one, the plate's owner
    // is taken without asking.
    if (!cab.FieldByName("FILCLI").IsNull() && !cab.FieldByName("CODCLI").IsNull() &&
        Trim(filCli + codCli) != Trim(Campo(dm.qr_CFG, "VC_FILCLI") + Campo(dm.qr_CFG, "VC_CODCLI"))) {
        if (filVei == filCli && codVei == codCli)
            return;
        if (ExibeMensagem("A placa não pertence ao cliente deste orçamento e sim ao cliente " + nome +
                              ". Deseja alterar o cliente deste orçamento?",
                          "Aviso", TTipoMensagem::SimNao) != idYes)
            return;
    }
    // 5. The owner becomes the customer; entering and leaving the code field confirms it.
    if (!TemLinha(cab))
        return;
    EnsureEditing(cab);
    cab.FieldByName("FILCLI").SetAsString(filVei);
    cab.FieldByName("CODCLI").SetAsString(codVei);
    // Must come before the focus moves: cb_CodCliEnter builds ChaveEntrada from the boxes, so they
    // have to show the new owner by then. ConfirmaParceiro then finds the key unchanged since
    // entry and applies the owner.
    CabecalhoParaCliente();
    if (CanFocus(cb_CodCli)) {
        cb_CodCli->setFocus();
        focusNextChild();
    }
    EscreveLogPedido("ed_PlacasExit", "2");
}
