// Customer of the DAV: the entry key, confirming and copying a customer, the consumer-sale customer, the sales
// restriction, the debt and exempt-entity label, the credit balance, the vehicle plate and the simplified sales
// history.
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
#include "sales/dialogs/LeCampoUsuario.h"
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

namespace {

constexpr const char* kLegendaDivida = "Registro no \"SPC\"";
constexpr const char* kLegendaEntidade = "Entidade com Isenção de ICMS";

void CorRotulo(QLabel* pRotulo, const QColor& pCor) {
    QPalette p = pRotulo->palette();
    p.setColor(QPalette::WindowText, pCor);
    pRotulo->setPalette(p);
}

} // namespace

void TfrmPedix::cb_CodCliEnter() {
    EscreveLogPedido("cb_CodCliEnter", "1");
    ChaveEntrada = cb_FilCli->Value() + cb_CodCli->text().toStdString();
}

void TfrmPedix::VerificaDivida(const std::string& FilCli, const std::string& CodCli) {
    EscreveLogPedido("VerificaDivida", "1");
    if (Trim(FilCli).empty() || Trim(CodCli).empty())
        return;
    TDbDataSet& q = dmPedix().qr_UsoGeral;
    q.Close();
    q.SQL().SetText(R"(SELECT COUNT(*) AS CONTAR FROM KV_DEV DEV
 WHERE DEV.REGEXC IS NULL AND DEV.FILCLI = :FILCLI AND DEV.CODCLI = :CODCLI)");
    q.ParamByName("FILCLI").SetAsString(FilCli);
    q.ParamByName("CODCLI").SetAsString(CodCli);
    q.Open();
    const bool devedor = q.FieldByName("CONTAR").AsInteger() > 0;
    q.Close();
    lb_spc->setVisible(devedor);
    EscreveLogPedido("VerificaDivida", "2");
}

void TfrmPedix::ChecaEntidade() {
    EscreveLogPedido("ChecaEntidade", "1");
    TdmPedix& dm = dmPedix();
    if (!dm.qr_Cliente.Active())
        return;
    const bool isenta = Campo(dm.qr_Cliente, "FLGTIP") == "2" && Campo(dm.qr_Cliente, "DETTIP") == "E" &&
                        Campo(dm.qr_Cliente, "ENTISE") == "T" &&
                        Campo(dm.qr_Endereco, "SIGEST") == Campo(dm.qr_fil, "UFLOJA");
    EntidadeIsenta = isenta;
    lb_spc->setText(QString::fromUtf8(isenta ? kLegendaEntidade : kLegendaDivida));
    CorRotulo(lb_spc, isenta ? QColor(Qt::blue) : QColor(Qt::red));
    lb_spc->setVisible(isenta);
}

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
        TabelaUtilizada(filPre, codPre);
        const std::string filial = EditFilial->Value();
        TDbDataSet& detalhe = dm.qr_Detalhe;
        for (itens.First(); !itens.Eof(); itens.Next()) {
            if (Campo(itens, "FLGEST") == "C")
                continue;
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
            EnsureEditing(itens);
            AtualizaAtributosFiscaisItem(itens, detalhe);
            // a read-only column of the grid, written by the program
            EscreveCampo(itens, "SUBTSF",
                         Variant(PercentualSubstituicao(
                             Campo(detalhe, "CLASS1"), Campo(detalhe, "CLASS2"), Campo(detalhe, "CLASS3"),
                             Campo(detalhe, "CLASS4"), Campo(detalhe, "DEPART"), Campo(cab, "CATEG1"),
                             Campo(cab, "CATEG2"), Campo(cab, "CATEG3"), Campo(cab, "CODFIL"))));
            PostaSeEditando(itens);
        }
    }
    // 5.
    ExecutaCadeia(TGatilhoCalculo::cb_CodCliExit, "cb_CodCliExit");
    EscreveLogPedido("cb_CodCliExit", "2");
}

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
        const TBookmark marca = itens.GetBookmark();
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
        if (!Trim(ChaveEntrada).empty() && cab.Active()) {
            EnsureEditing(cab);
            cab.FieldByName("FILCLI").SetAsString(Copy(ChaveEntrada, 1, 3));
            cab.FieldByName("CODCLI").SetAsString(Copy(ChaveEntrada, 4, 6));
            CabecalhoParaCliente();
        }
        return;
    }
    // 4.
    TDataSet& cliente = dm.qr_Cliente;
    const std::string chaveCliente = Campo(cliente, "FILCLI") + Campo(cliente, "CODCLI");
    if (!Trim(chaveCliente).empty() && chaveCliente == FilCli + CodCli) {
        EscreveLogPedido("ConfirmaParceiro", "2");
        return;
    }
    std::string filial = FilCli, codigo = CodCli;
    if (PesquisaParceiro(filial, codigo, true))
        AtualizaParceiro(filial, codigo);
    EscreveLogPedido("ConfirmaParceiro", "2");
}

void TfrmPedix::AtualizaParceiro(const std::string& FilCli, const std::string& CodCli) {
    EscreveLogPedido("AtualizaParceiro", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    if (!IsEditing(cab) || !btnOk->isEnabled()) {
        EscreveLogPedido("AtualizaParceiro", "2");
        return;
    }
    TDataSet& itens = dm.qr_Item;
    const bool temItens = itens.Active() && !itens.IsEmpty();
    EscreveParceiroNoCabecalho(FilCli, CodCli, temItens);
    const std::string filtro = CopiaDadosCliente(FilCli, CodCli);
    FiltraTabelasCliente(filtro);
    FiltraPlanosCliente(filtro);
    AplicaIndicadorCliente();
    // 9.
    DoMudouCliente();
    AtualizaVendedorEEnderecos();
    // 12.
    VerificaDivida(FilCli, CodCli);
    // 13.
    LiberaTipoPagamento(Trim(FilCli + CodCli));
    OferecePlanoPadraoCliente();
    // 15.
    if (Campo(cab, "DFIL_UFLOJA") != Campo(cab, "EENT_SIGEST"))
        AtualizaImpostosDestino();
    if (temItens)
        RecalculaSubstituicaoItens();
    // 17.
    CalculeFrete(true, false);
    EscreveLogPedido("AtualizaParceiro", "2");
}

// 1. to 4. The customer in the controls and the header, the items' addresses of the former one cleared, the
// customer's e-mail and address list.
void TfrmPedix::EscreveParceiroNoCabecalho(const std::string& FilCli, const std::string& CodCli, bool temItens) {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& itens = dm.qr_Item;
    // 1.
    cb_FilCli->SetValue(FilCli);
    cb_CodCli->setText(QString::fromStdString(CodCli));
    cab.FieldByName("FILCLI").SetAsString(FilCli);
    cab.FieldByName("CODCLI").SetAsString(CodCli);
    cab.FieldByName("ORC_CHAVEPARCEIRO").SetAsString(Campo(cab, "FILCLI") + Campo(cab, "CODCLI"));
    // 2. The items' delivery addresses belonged to the former customer.
    if (temItens) {
        TControlesDesligados desligados(itens);
        for (itens.First(); !itens.Eof(); itens.Next()) {
            itens.Edit();
            for (const char* c : {"CHVEND", "FILEND", "NUMEND"})
                if (TField* f = itens.FindField(c))
                    f->Clear();
            itens.Post();
        }
    }
    // 3.
    std::string email;
    GetEmailCli(FilCli, CodCli, email);
    cab.FieldByName("E_MAIL").SetAsString(email);
    // 4.
    dm.Enderecos.Close();
    dm.Enderecos.ParamByName("FILCLI").SetAsString(FilCli);
    dm.Enderecos.ParamByName("CODCLI").SetAsString(CodCli);
    dm.Enderecos.Open();
}

// 5. The customer read and copied into the header; gives the price-table filter of its categories.
std::string TfrmPedix::CopiaDadosCliente(const std::string& FilCli, const std::string& CodCli) {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDbDataSet& cliente = dm.qr_Cliente;
    cliente.Close();
    cliente.ParamByName("FILPAR").SetAsString(FilCli);
    cliente.ParamByName("CODPAR").SetAsString(CodCli);
    cliente.Open();
    const auto copia = [&](const char* pDestino, const char* pOrigem) {
        cab.FieldByName(pDestino).SetValue(cliente.IsEmpty() ? Variant::Null() : cliente.FieldByName(pOrigem).Value());
    };
    for (auto [destino, origem] : std::initializer_list<std::pair<const char*, const char*>>{{"CLI_ISENTO", "ISENTO"},
                                                                                             {"CLI_INSEST", "INSEST"},
                                                                                             {"CLI_TIPDOC", "TIPDOC"},
                                                                                             {"NOMCLI", "NOMCLI"},
                                                                                             {"ULTNOM", "ULTNOM"},
                                                                                             {"CLI_FLGTIP", "FLGTIP"},
                                                                                             {"CLI_DETTIP", "DETTIP"},
                                                                                             {"CLI_NUMDOC", "NUMDOC"},
                                                                                             {"CLI_SIGNAT", "SIGNAT"},
                                                                                             {"CLI_SUFRAM", "SUFRAM"},
                                                                                             {"CATEG1", "CATEG1"},
                                                                                             {"CATEG2", "CATEG2"},
                                                                                             {"CATEG3", "CATEG3"},
                                                                                             {"SIMPLE", "SIMPLE"},
                                                                                             {"INSEST", "INSEST"}})
        copia(destino, origem);
    cab.FieldByName("CLI_ENTISE").SetAsBoolean(Campo(cliente, "ENTISE") == "T");
    cab.FieldByName("NOME_COMPLETO")
        .SetAsString(Campo(cliente, "FLGTIP") != "0" ? Campo(cliente, "NOMCLI")
                                                     : Campo(cliente, "NOMCLI") + " " + Campo(cliente, "ULTNOM"));
    std::string filtro;
    filtra_categorias(Campo(cliente, "CATEG1"), Campo(cliente, "CATEG2"), Campo(cliente, "CATEG3"), filtro);
    return filtro;
}

// 6. Price tables of the customer's categories.
void TfrmPedix::FiltraTabelasCliente(const std::string& filtro) {
    const TSessao& s = Sessao();
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDbDataSet& tabelas = dm.qr_TabPre;
    tabelas.Close();
    tabelas.ParamByName("CODFIL").SetAsString(s.FilialAtual);
    tabelas.SetFiltered(false);
    tabelas.Open();
    tabelas.SetFilter(filtro);
    tabelas.SetFiltered(true);
    std::string descricao;
    Precos.TabelaPrecos(Campo(cab, "FILPRE"), Campo(cab, "CODPRE"), descricao);
    cb_TabPre->setCurrentIndex(cb_TabPre->findText(QString::fromStdString(descricao)));
    if (!Campo(cab, "FILPRE").empty() && !Campo(cab, "CODPRE").empty() &&
        !tabelas.Locate("CODFIL;CODPRE", {Variant(Campo(cab, "FILPRE")), cab.FieldByName("CODPRE").Value()})) {
        cb_TabPre->clear();
        for (tabelas.First(); !tabelas.Eof(); tabelas.Next())
            cb_TabPre->addItem(QString::fromStdString(tabelas.FieldByName("DESPRE").AsString()));
        cb_TabPre->setCurrentIndex(-1);
        cab.FieldByName("FILPRE").Clear();
        cab.FieldByName("CODPRE").Clear();
    }
    for (const char* n : {"1", "2", "3"})
        cab.FieldByName(std::string("TPRCT") + n).SetAsString(Campo(tabelas, (std::string("CATEG") + n).c_str()));
}

// 7. Plans of the customer's categories; application 5 only on online-store DAVs.
void TfrmPedix::FiltraPlanosCliente(std::string filtro) {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDbDataSet& planos = dm.qr_Plano;
    planos.Close();
    planos.SetFiltered(false);
    planos.Open();
    if (Trim(Campo(cab, "FLGECO")).empty())
        filtro += " AND APLICA <> 5 ";
    planos.SetFilter(filtro);
    planos.SetFiltered(true);
    if (!planos.Locate("FILPGT;CODPGT", {Variant(Campo(cab, "FILPGT")), Variant(Campo(cab, "CODPGT"))})) {
        cb_Plano->Refresh();
        cb_Plano->setCurrentIndex(-1);
        cab.FieldByName("FILPGT").Clear();
        cab.FieldByName("CODPGT").Clear();
    }
    for (const char* n : {"1", "2", "3"})
        cab.FieldByName(std::string("PLACT") + n)
            .SetAsInteger(planos.IsEmpty() ? 0 : planos.FieldByName(std::string("CATEG") + n).AsInteger());
}

// 8. Referrer.
void TfrmPedix::AplicaIndicadorCliente() {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& cliente = dm.qr_Cliente;
    if (Campo(cab, "FILGUI").empty()) {
        cab.FieldByName("FILGUI").SetAsString(Campo(cliente, "FILGUI"));
        cab.FieldByName("CODGUI").SetAsString(Campo(cliente, "CODGUI"));
        ed_NOMGUI->setText(QString::fromStdString(Campo(cliente, "NOMGUI")));
    }
    if (!Campo(cab, "FILGUI").empty() && !Campo(cab, "CODGUI").empty()) {
        DBFILGUI->SetValue(Campo(cab, "FILGUI"));
        DBCODGUI->setText(QString::fromStdString(Campo(cab, "CODGUI")));
    }
}

// 10. and 11. The customer's seller, the addresses read again.
void TfrmPedix::AtualizaVendedorEEnderecos() {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& cliente = dm.qr_Cliente;
    // 10.
    if (!Campo(cliente, "FILVEN").empty() && !Campo(cliente, "CODVEN").empty())
        cab.FieldByName("VEND_APEUSU")
            .SetAsString(LeCampoUsuario(Campo(cliente, "FILVEN"), Campo(cliente, "CODVEN"), "APEUSU", &dm.Conexao()));
    // 11.
    cb_EndDestinoExit();
    cb_EndCobrancaExit();
    cb_EndFaturaExit();
    for (TLookupComboBox* c : {cb_EndDestino, cb_EndCobranca, cb_EndFatura})
        c->update();
}

// 14. The customer's default plan, when the user takes it.
void TfrmPedix::OferecePlanoPadraoCliente() {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& cliente = dm.qr_Cliente;
    if (!cliente.IsEmpty() && !cliente.FieldByName("PLANO").IsNull() &&
        Campo(cliente, "PLANO") != Campo(cab, "FILCODPLA") &&
        ExibeMensagem("Deseja usar o plano padrão do cliente?", "Aviso", TTipoMensagem::SimNao) == idYes) {
        cab.FieldByName("FILCODPLA").SetAsString(Campo(cliente, "PLANO"));
        AtualizaPlano(true);
    }
}

// 16. The items' tax substitution of the new customer's categories.
void TfrmPedix::RecalculaSubstituicaoItens() {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& itens = dm.qr_Item;
    TControlesDesligados desligados(itens);
    for (itens.First(); !itens.Eof(); itens.Next()) {
        if (Campo(itens, "FLGEST") == "C")
            continue;
        itens.Edit();
        EscreveCampo(
            itens, "SUBTSF",
            Variant(PercentualSubstituicao(Campo(itens, "CLASS1"), Campo(itens, "CLASS2"), Campo(itens, "CLASS3"),
                                           Campo(itens, "CLASS4"), Campo(itens, "DEPART"), Campo(cab, "CATEG1"),
                                           Campo(cab, "CATEG2"), Campo(cab, "CATEG3"), Campo(cab, "CODFIL"))));
        itens.Post();
    }
}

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
            if (IsEditing(cab))
                if (TField* f = cab.FindField(e->DataField()))
                    f->Clear();
            e->clear();
        }
    }
    EscreveLogPedido("VerificaVendaConsumidor", "2");
}

void TfrmPedix::ed_PlacasExit() {
    EscreveLogPedido("ed_PlacasExit", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    // 1.
    const std::string placa = Trim(ed_Placas->text().toStdString());
    if (placa.empty() || placa == UltimaPlaca)
        return;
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
    const std::string filVei = Campo(veiculo, "FILCLI"), codVei = Campo(veiculo, "CODCLI"),
                      nome = Campo(veiculo, "NOME");
    veiculo.Close();
    // 4.
    const std::string filCli = Campo(cab, "FILCLI"), codCli = Campo(cab, "CODCLI");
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
    CabecalhoParaCliente();
    if (CanFocus(cb_CodCli)) {
        cb_CodCli->setFocus();
        focusNextChild();
    }
    EscreveLogPedido("ed_PlacasExit", "2");
}
