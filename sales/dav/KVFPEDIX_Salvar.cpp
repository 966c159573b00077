// Conclusion of a DAV: the save sequence, the save command and its modes, the print-only path, the remote
// approval after a save, the kit detail and the DAV look-ups the save asks.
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
#include "sales/dialogs/KVFckaut.h"
#include "sales/dialogs/kvfvpdorc.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUDialetoBanco.h"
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
using campos_linha::R2;
using campos_linha::R4;
using verificacoes_pedix::Autorizacao;
using verificacoes_pedix::Recusa;

// One save mode: the menu item that selects it (for modes 10 to 14 the item the report entries hang under),
// the DAV type it writes (empty for the print-only modes) and its print kind.
struct TModoSalvar {
    int Modo;
    const char* Item;
    const char* Tipo;
    int Impressao;
};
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

const TModoSalvar* ModoSalvar(int pModo) {
    for (const TModoSalvar& m : kModos)
        if (m.Modo == pModo)
            return &m;
    return nullptr;
}

bool RelatorioPersonalizado(int pModo) {
    return pModo >= 10 && pModo <= 14;
}

// Pictures of the shared 16-pixel list the OK button shows.
constexpr int kFiguraGrava = 50;
constexpr int kFiguraImprime = 51;

// Quantities handed to the back office: a point as decimal separator.
TFormatSettings FormatoPonto() {
    TFormatSettings fs;
    fs.DecimalSeparator = '.';
    fs.ThousandSeparator = '\0';
    return fs;
}

// The report folder of the company settings with its trailing separator; a "\" stored there is a separator.
std::string PastaRelatorios(TDataSet& pCfg) {
    std::string pasta = pCfg.Active() && !pCfg.IsEmpty() ? pCfg.FieldByName("RBPATH").AsString() : std::string();
    std::replace(pasta.begin(), pasta.end(), '\\', '/');
    // a store that names no folder: the user's, as the report menus list it
    return Trim(pasta).empty() ? PastaRelatoriosUsuario() : IncluiBarraFinal(pasta);
}

std::string SemEComercial(std::string pTexto) {
    pTexto.erase(std::remove(pTexto.begin(), pTexto.end(), '&'), pTexto.end());
    return pTexto;
}

// A flag column read as text: "T" or a true Boolean.
bool Verdadeiro(const std::string& pValor) {
    return pValor == "T" || SameText(pValor, "true") || pValor == "1";
}

// The procedure's arguments: the four texts bound as parameters, then the item number and, for a quantity
// change, the quantity as written by the work list.
struct TEncomenda {
    std::string CodFil, FilPed, TipPed, NumPed, NumIte, Quantidade;
};

TEncomenda LeEncomenda(const std::string& pLinha) {
    std::vector<std::string> v;
    std::string resto = pLinha;
    for (size_t p; (p = resto.find(';')) != std::string::npos; resto.erase(0, p + 1))
        v.push_back(resto.substr(0, p));
    v.push_back(resto);
    v.resize(6);
    return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

void ChamaEncomenda(TDbConnection& pDb, const char* pProcedimento, const TEncomenda& e, bool pQuantidade) {
    std::string argumentos = ":CODFIL, :FILPED, :TIPPED, :NUMPED, " + IntToStr(StrToInt(e.NumIte));
    if (pQuantidade)
        argumentos += ", " + FormatFloat("0.0000", StrToFloat(e.Quantidade, FormatoPonto()), FormatoPonto());
    TDbQuery q(&pDb);
    q.SQL().SetText(vendalo::BlocoProcedimentoSQL(vendalo::IdentificadorBanco(pProcedimento), argumentos));
    q.ParamByName("CODFIL").SetAsString(e.CodFil);
    q.ParamByName("FILPED").SetAsString(e.FilPed);
    q.ParamByName("TIPPED").SetAsString(e.TipPed);
    q.ParamByName("NUMPED").SetAsString(e.NumPed);
    q.ExecSQL();
}

} // namespace

// The save of the DAV over its document: what its steps share (the datasets, the DAV's key, the dialog's answers,
// helpers over the items) and the steps, in their order; each says in its comment which steps of the sequence it
// holds. It asks its questions and dialogs of the document's screen; the rules it calls that still live on the
// window are reached through the window's object.
class TfrmPedix::TGravacaoPedix {
public:
    TGravacaoPedix(TDocumentoPedix& pDocumento, TfrmPedix& pTela)
        : doc(pDocumento), tela(pTela), vista(pDocumento.Tela()), dm(pDocumento.Dados()), cab(dm.qr_Pedido),
          itens(dm.qr_Item), db(dm.Conexao()), s(Sessao()) {}

    // 1. to 36.; the caller commits (37.) or rolls back.
    void Grava() {
        AplicaSugestoesEPromocoes();
        ValidaTabelaECliente();
        AjustaTiposEntrega();
        ConfereItensAbertos();
        ConfereQuantidades();
        ConfereSerie();
        DefineReserva();
        PedeAutorizacao();
        AplicaAutorizacao();
        ConfereIndicadorEServicos();
        GravaTudo();
    }
    // What the screen's work after the commit needs.
    TResultadoGravacao Resultado() const { return {codfil, tipped, numped, resultado, remota, enviaTintas, faturado}; }
    void passo(const char* pPasso) { doc.EscreveLogPedido("GravaOrcamento", pPasso); }

private:
    TDocumentoPedix& doc;
    TfrmPedix& tela;
    TTelaPedix& vista;
    TdmPedix& dm;
    TDataSet &cab, &itens;
    TDbConnection& db;
    TSessao& s;
    bool remota = false, enviaTintas = false, faturado = false, apenasOrcamento = false, televendas = false;
    int resultado = 0;
    std::string codfil, tipped, numped;
    std::vector<std::string> encomendas, alteracoes;

    std::string cfg(const char* pCampo) const { return Campo(dm.qr_CFG, pCampo); }
    std::string item(const char* pCampo) const { return Campo(itens, pCampo); }
    std::string cabecalho(const char* pCampo) const { return Campo(cab, pCampo); }
    std::string tipoItem() const { return item("TIPENT"); }
    bool todosItens(const std::function<bool()>& f) {
        bool todos = !itens.IsEmpty();
        PercorreLinhas(itens, [&](int) { todos = todos && f(); });
        return todos;
    }
    bool algumItem(const std::function<bool()>& f) {
        bool algum = false;
        PercorreLinhas(itens, [&](int) { algum = algum || f(); });
        return algum;
    }
    void paraCadaItem(const std::function<void()>& f) {
        TControlesDesligados desligados(itens);
        const Variant atual = itens.IsEmpty() ? Variant::Null() : itens.FieldByName("NUMITE").Value();
        for (itens.First(); !itens.Eof(); itens.Next()) {
            f();
            if (IsEditing(itens))
                itens.Post();
        }
        if (!atual.IsClear())
            itens.Locate("NUMITE", atual);
    }

    void AplicaSugestoesEPromocoes();
    void ValidaTabelaECliente();
    void AjustaTiposEntrega();
    void ConfereItensAbertos();
    void ConfereQuantidades();
    void ConfereSerie();
    void DefineReserva();
    void PedeAutorizacao();
    void AplicaAutorizacao();
    void ConfereIndicadorEServicos();
    void GravaTudo();
    void GravaSoEntrega();
    void ConfereItensGravacao();
    void MarcaEncomendaItem(const std::string& ordite);
    void DesmarcaEncomendaItem(const std::string& ordite, bool cabecalhoAtivo);
    void ConfereReservaELoteItem(const std::string& ordite, bool enviarEntrega);
    void GravaCabecalhoEItens();
    void GravaComplementos();
};

// 1. Product suggestions and the minimum-quantity promotions.
void TfrmPedix::TGravacaoPedix::AplicaSugestoesEPromocoes() {
    if (StrToIntDef(cfg("TIPSUGPRO"), 0) == 2 && tela.ExisteSugestao(0)) {
        const Variant atual = itens.IsEmpty() ? Variant::Null() : itens.FieldByName("NUMITE").Value();
        TControlesDesligados congelada(itens);
        ComFim(
            [&] {
                tela.SugereProdutos(0);
                if (doc.SugestaoIncluida)
                    tela.ExecutaParte(TGatilhoCalculo::GravaOrcamento, TCondicaoPasso::SugestaoIncluida,
                                      "GravaOrcamento");
            },
            [&] {
                if (!atual.IsClear() && itens.Active())
                    itens.Locate("NUMITE", atual);
                doc.SugestaoIncluida = false;
            });
    }
    TDataSet& sav = dm.qr_SrvAdicionais;
    tela.ExecutaCadeia(
        TGatilhoCalculo::GravaOrcamento, "GravaOrcamento",
        [this](TPassoCalculo) { tela.Aplica_PromocaoQuantidadeMinima(); },
        [&](TCondicaoPasso pSe) {
            if (pSe == TCondicaoPasso::ServicosPendentes)
                return sav.Active() && sav.UpdatesPending();
            return pSe == TCondicaoPasso::AposSugestoes;
        });
}

// 2. The transaction, the service-order rules, the price table against the customer.
void TfrmPedix::TGravacaoPedix::ValidaTabelaECliente() {
    // 2.
    passo("2");
    if (!db.InTransaction())
        db.StartTransaction();
    codfil = cabecalho("CODFIL");
    tipped = cabecalho("TIPPED");
    numped = cabecalho("NUMPED");
    if (!doc.NovoPedido && doc.TipoEscolhido == "S")
        Recusa("Não é permitido editar uma Ordem de Serviço.");
    if (!s.Permitido(Permissao::ConcluirItemOS) && item("CONCLU") == "T")
        Recusa("Para concluir uma ordem de serviço, deve-se ter a permissão 218 - Concluir item de OS.");
    {
        std::string filpre, codpre, varejo;
        doc.TabelaUtilizada(filpre, codpre);
        doc.VerificaVarejo(filpre, codpre, varejo);
        TDbDataSet& cli = dm.qr_Cliente;
        cli.Close();
        cli.ParamByName("FILPAR").SetAsString(cabecalho("FILCLI"));
        cli.ParamByName("CODPAR").SetAsString(cabecalho("CODCLI"));
        cli.Open();
        const bool pessoa = Campo(cli, "FLGTIP") == "0";
        const bool isento = Verdadeiro(Campo(cli, "ISENTO"));
        std::string recusa;
        if (varejo == "1" && pessoa)
            recusa = "Tabela de atacado não pode ser utilizada para pessoa física.";
        else if (varejo == "3" && pessoa)
            recusa = "Tabela de Revenda não pode ser utilizada para pessoa física.";
        else if (varejo == "3" && isento)
            recusa = "Tabela de Revenda só pode ser utilizada para pessoa jurídica contribuinte.\r\n"
                     "(Cadastro de Parceiros -> Identificação -> Revenda - Contribuinte do ICMS)";
        if (!recusa.empty()) {
            vista.MostraPagina(TPaginaPedix::Dados);
            vista.Foca(TCampoPedix::Cliente);
            Recusa(recusa);
        }
    }
    vista.MostraPagina(TPaginaPedix::Destino);
}

// 3. and 4. The delivery kinds of the header and the items.
void TfrmPedix::TGravacaoPedix::AjustaTiposEntrega() {
    // 3. and 4.
    if (s.PAPHOTO) {
        if (!itens.IsEmpty() && R4(itens.FieldByName("QTDORI").AsFloat()) == 0)
            Escreve(itens, "QTDORI", itens.FieldByName("QTDITE").Value());
        paraCadaItem([&] {
            if (tipoItem() != CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) && item("TIPPRO") != "0" &&
                item("CONCLU") == "F") {
                Escreve(itens, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento));
                if (cabecalho("TIPENT") != CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento))
                    Escreve(cab, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento));
            }
        });
        const bool concluidos = !algumItem([&] { return item("CONCLU") == "F"; });
        if (!concluidos &&
            algumItem([&] { return tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento); }))
            Escreve(cab, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento));
        passo("3");
        if (concluidos) {
            const std::string padrao = IntToStr(StrToIntDef(Trim(ConfigTexto("Config", "Transportadora")), 0));
            paraCadaItem([&] {
                if (tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento))
                    Escreve(itens, "TIPENT", padrao);
            });
            if (cabecalho("TIPENT") == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento))
                Escreve(cab, "TIPENT", padrao);
        }
    } else {
        passo("4");
        if (todosItens([&] { return tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teClienteLeva); }))
            Escreve(cab, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teClienteLeva));
        else if (todosItens([&] { return tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teRetiraDeposito); }))
            Escreve(cab, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teRetiraDeposito));
    }
}

// 5. The open items: delivery kinds, categories, instalments, supervisor permissions.
void TfrmPedix::TGravacaoPedix::ConfereItensAbertos() {
    // 5. Over the items that are not cancelled.
    apenasOrcamento = false;
    {
        const auto aberto = [&] { return item("FLGEST") != "C"; };
        if (!s.PAPHOTO && algumItem([&] {
                return aberto() && tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento);
            }) &&
            algumItem([&] {
                return aberto() && tipoItem() != CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) &&
                       tipoItem() >= CodigoEntrega(TEnumTipoEntregaItemOrc::teClienteLeva) &&
                       tipoItem() <= CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda);
            }))
            Recusa("O tipo de entrega deve ser exclusivamente \"Não entrega (Apenas orçamento)\" ou demais "
                   "tipos de entrega!");
        apenasOrcamento = algumItem(
            [&] { return aberto() && tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento); });
        if (!itens.IsEmpty())
            EnsureEditing(itens);
        tela.ProdutosDuracao.clear();
        tela.CalculaPlano();
        tela.CheckPedido();
        TDataSet& tabelas = dm.qr_TabPre;
        if (tabelas.Active() && !tabelas.IsEmpty() && Campo(tabelas, "CODFIL") == cabecalho("FILPRE") &&
            Campo(tabelas, "CODPRE") == cabecalho("CODPRE")) {
            for (int i = 1; i <= 3; ++i) {
                const std::string c = Campo(tabelas, ("CATEG" + IntToStr(i)).c_str());
                if (!c.empty() && c != cabecalho(("TPRCT" + IntToStr(i)).c_str()))
                    Recusa("A tabela de preços " + Campo(tabelas, "DESPRE") +
                           " selecionada, não pode ser usada para esta categoria de cliente. Verifique.");
            }
        }
        if (TDataSet* plano = tela.PlanoDoPedido())
            for (int i = 1; i <= 3; ++i) {
                const std::string c = Campo(*plano, ("CATEG" + IntToStr(i)).c_str());
                if (!c.empty() && c != cabecalho(("PLACT" + IntToStr(i)).c_str()))
                    Recusa("O plano de pagamento " + Campo(*plano, "DESPGT") +
                           " selecionado, não pode ser usado para esta categoria de cliente. Verifique.");
            }
        if (doc.TabelaPrecoVisivel && doc.TabelaPrecoMostrada.empty())
            Recusa("Informe a Tabela de Preços.");
        if (!doc.UsaServicos && doc.Editavel) {
            TSomaParcelas somas;
            tela.SomaParcelas(somas);
            if (R2(somas.ValorParcelas) != R2(cab.FieldByName("VLRTOT").AsFloat()))
                Recusa("Valor do Parcelamento difere do Total de Itens + Frete + Desconto/Acréscimo.");
        }
        const auto supervisor = [this](int pPermissao) {
            if (!vista.AutorizaPermissao(pPermissao))
                Recusa("");
        };
        if (cabecalho("FILPRE") + cabecalho("CODPRE") != doc.Precos.FilialPrecoTela + doc.Precos.CodigoPrecoTela &&
            !s.Permitido(Permissao::AlterarTabelaPreco))
            supervisor(Permissao::AlterarTabelaPreco);
        if (algumItem([&] { return aberto() && item("CONTRO") == "T"; }) &&
            !s.Permitido(Permissao::VenderProdutoControlado))
            supervisor(Permissao::VenderProdutoControlado);
    }
    passo("5");
}

// 6. and 7. The typed total quantity against the items.
void TfrmPedix::TGravacaoPedix::ConfereQuantidades() {
    // 6. and 7.
    if (doc.Precos.ExigeQuantidadeGravacao) {
        if (Trim(doc.QuantidadeTotalDigitada).empty()) {
            vista.MostraPagina(TPaginaPedix::Outros);
            vista.Foca(TCampoPedix::QuantidadeTotal);
            Recusa("Informe a quantidade total de itens do Orçamento.");
        }
        passo("6");
        double soma = 0;
        PercorreLinhas(itens, [&](int) {
            if (item("FLGEST") != "C")
                soma += itens.FieldByName("QTDITE").AsFloat();
        });
        passo("7");
        if (R4(StrToFloatDef(doc.QuantidadeTotalDigitada, -1)) != R4(soma)) {
            vista.MostraPagina(TPaginaPedix::Outros);
            vista.Foca(TCampoPedix::QuantidadeTotal);
            Recusa("A quantidade total de itens do Orçamento não confere.");
        }
    }
}

// 8. to 12. The series and document model against the delivery kinds and the customer.
void TfrmPedix::TGravacaoPedix::ConfereSerie() {
    // 8. and 9.
    passo("8");
    const bool entregaCF = cfg("ENTREGA_CF") == "F";
    televendas = cabecalho("TELEVE") == "T";
    const auto exigeOutraSerie = [&](const std::string& t) {
        return t == CodigoEntrega(TEnumTipoEntregaItemOrc::teEntregaFutura) ||
               t == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda) ||
               (t == CodigoEntrega(TEnumTipoEntregaItemOrc::teLojaEntrega) && (televendas || entregaCF));
    };
    bool marcaSerie = false, marcaDeposito = false;
    for (int n = 1; n <= itens.RecordCount() && !marcaSerie && !marcaDeposito; ++n)
        itens.ReadRecord(n, [&] {
            marcaSerie = exigeOutraSerie(tipoItem());
            marcaDeposito = !marcaSerie && tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teRetiraDeposito) &&
                            cfg("BLQ_CF_RETIRA_DEPOSITO") == "T";
        });
    passo("9");
    if (exigeOutraSerie(cabecalho("TIPENT")))
        marcaSerie = true;

    // 10.
    passo("10");
    if (!s.PAPHOTO && apenasOrcamento) {
        paraCadaItem([&] { Escreve(itens, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento)); });
        Escreve(cab, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento));
    }

    // 11.
    passo("11");
    const std::string modelo = Trim(cabecalho("MODNOT"));
    if ((marcaSerie || marcaDeposito) && (Trim(cabecalho("CODSER")) == "CF" || modelo == "65" || modelo == "59")) {
        vista.MostraPagina(TPaginaPedix::Outros);
        vista.Foca(TCampoPedix::Serie);
        if (marcaSerie)
            Recusa("Série: \"CF/CF-e/SAT\" inválida para os seguintes tipos de entrega:\r\n"
                   "- Loja Entrega com Televendas \r\n- Venda Sob Encomenda\r\n- Entrega Futura\r\n\r\n"
                   "Loja Entrega sem Televendas pode ser habilitada mediante configuração \"Permite Entrega p/ "
                   "CF, NFCe ou SAT?\", localizada no Korvel Config em:\r\nVenda >>> Checkout >>> Geral (guia "
                   "Opções)");
        const TTipoEntrega* deposito =
            doc.TiposEntrega ? doc.TiposEntrega->Localiza(CodigoEntrega(TEnumTipoEntregaItemOrc::teRetiraDeposito))
                             : nullptr;
        Recusa("Não é permitido utilizar a Série \"CF/CF-e/SAT\" em item com tipo de entrega: \r\n - " +
               (deposito ? deposito->Descricao : std::string()));
    }

    // 12.
    passo("12");
    if (modelo == "1") {
        const std::string cliente = Trim(cabecalho("FILCLI") + cabecalho("CODCLI"));
        const bool documento = !Campo(dm.qr_Cliente, "NUMDOC").empty() || !Campo(dm.qr_Cliente, "DOCVIN").empty();
        if (cabecalho("FILCLI").empty() || cabecalho("CODCLI").empty() ||
            cliente == Trim(cfg("VC_FILCLI") + cfg("VC_CODCLI")) || !documento) {
            vista.MostraPagina(TPaginaPedix::Dados);
            vista.Foca(TCampoPedix::Cliente);
            Recusa("Para notas com série de modelo \"1\" deve-se informar um cliente com CPF válido e diferente "
                   "de venda ao consumidor.");
        }
    }
}

// 13. The advance payment and the reservation mark.
void TfrmPedix::TGravacaoPedix::DefineReserva() {
    // 13.
    passo("13");
    if (s.PAPHOTO && R4(cab.FieldByName("VLRADI").AsFloat()) > R4(cab.FieldByName("SINAL").AsFloat())) {
        vista.MostraPagina(TPaginaPedix::Dados);
        vista.Foca(TCampoPedix::Adiantamento);
        Recusa("O valor do adiantamento não pode ser maior que o valor da entrada.");
    }
    {
        std::string reservado = cabecalho("ESTA_RESERVADO");
        if (!ConfigLogico("Config", "SempreReserva"))
            reservado = "F";
        else if (cabecalho("TIPENT") == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) &&
                 ConfigLogico("Config", "SempreReservaExcetoApenasOrcamento"))
            reservado = "F";
        if (doc.Televendas && cabecalho("TIPENT") != CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda))
            reservado = "T";
        Escreve(cab, "ESTA_RESERVADO", reservado);
    }
}

// 14. The authorisation dialog.
void TfrmPedix::TGravacaoPedix::PedeAutorizacao() {
    // 14.
    passo("14");
    if (!doc.ParcelasEmDia() && doc.Editavel && cab.FieldByName("FLGECO").IsNull())
        Recusa("Há parcelas com data de vencimento menor que a data atual. Verifique!");
    doc.ImprimeTinta = doc.PossuiItemTinta(codfil, numped, tipped, 0, true);
    if (doc.ImprimeTinta) {
        if (doc.OpcaoSalvar != 15 && doc.Editavel &&
            vista.Pergunta("DAV/Pré-Venda possui produtos Tinta, deseja imprimir a Ordem de Tingimento?", "Aviso",
                           TTipoMensagem::SimNao) == idYes) {
            doc.OpcaoSalvar = 15;
            doc.TipoImpressao = 1;
        }
    } else
        doc.ImprimeTinta = doc.PossuiItemTinta(codfil, numped, tipped, 0, false);
    TPedidoAutorizacao pedido;
    pedido.PodeGravar = doc.Editavel;
    pedido.NovoPedido = doc.NovoPedido;
    pedido.ImprimeTinta = doc.ImprimeTinta;
    pedido.TintasNaFila = doc.TintasNaFila;
    TRespostaAutorizacao resposta;
    try {
        resposta = vista.PedeAutorizacao(pedido);
    } catch (...) {
        Escreve(cab, "FLGEST", "A");
        throw;
    }
    resultado = resposta.Resultado;
    if (resultado == 1 && resposta.SolicitacaoRemota)
        remota = true;
    if (resultado == 1 && resposta.EnviarTintasFila)
        enviaTintas = true;
    doc.ReservaEscolhida = resposta.ReservaSolicitada;
    Escreve(cab, "FLGEST", resultado == 3 ? "X" : "A");
}

// 15. to 18. The reservation or the giving up the dialog decided, and the lost sale.
void TfrmPedix::TGravacaoPedix::AplicaAutorizacao() {
    // 15. and 16.
    passo("15");
    if (resultado == 2)
        Recusa("");
    const bool desistencia = cabecalho("FLGEST") == "X";
    if (doc.ReservaEscolhida || desistencia) {
        paraCadaItem([&] {
            if (item("FLGEST") == "C" || item("FLGEST") == "E")
                return;
            if (doc.ReservaEscolhida && tipoItem() != CodigoEntrega(TEnumTipoEntregaItemOrc::teEntregaFutura) &&
                tipoItem() != CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda))
                Escreve(itens, "FLGEST", "R");
            if (desistencia &&
                !tela.ItemEmCargaFechada(numped, tipped, codfil, itens.FieldByName("NUMITE").AsInteger())) {
                Escreve(itens, "FLGEST", "C");
                Escreve(itens, "DUMMY", "B");
            }
            Escreve(itens, "NOVO_ITEM", "F");
        });
        passo("16");
    }
    if (!doc.ReservaEscolhida) {
        TDbDataSet& rxf = dm.qr_RXF;
        paraCadaItem([&] {
            const std::string estado = item("FLGEST");
            if (estado == "C" || estado == "E" || (estado == "R" && item("PROMOC") != "N"))
                return;
            rxf.Close();
            rxf.ParamByName("CODFIL").SetAsString(doc.FilialPedido);
            rxf.ParamByName("CODRGC").SetAsInteger(StrToIntDef(item("CODRGC"), 0));
            rxf.Open();
            Escreve(itens, "FLGEST", Campo(rxf, "RESERV") == "T" ? "R" : "A");
            rxf.Close();
        });
    }
    if (desistencia)
        tela.CancelaTodosSrvAdicionais();

    // 17. and 18.
    passo("17");
    if ((cabecalho("APRCLI") == "2" || resultado == 3) && !vista.MostraVendasPerdidas())
        Recusa("");
    passo("18");
}

// 19. to 22. The copied DAV, the referrer, the service values, the customer relations.
void TfrmPedix::TGravacaoPedix::ConfereIndicadorEServicos() {
    // 19.
    passo("19");
    if (Verdadeiro(cabecalho("COPIADO"))) {
        TDbQuery q(&db);
        q.SQL().SetText("UPDATE KV_RDV SET NUMPED = :NUMPED WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED"
                        " AND NUMPED = :ORIGEM");
        q.ParamByName("NUMPED").SetAsString(FormataNumPed(numped));
        q.ParamByName("CODFIL").SetAsString(cabecalho("CODFIL_COPIADO"));
        q.ParamByName("TIPPED").SetAsString(cabecalho("TIPPED_COPIADO"));
        q.ParamByName("ORIGEM").SetAsString(cabecalho("NUMPED_COPIADO"));
        q.ExecSQL();
    }

    // 20.
    passo("20");
    const bool filGui = !Trim(cabecalho("FILGUI")).empty(), codGui = !Trim(cabecalho("CODGUI")).empty();
    if (filGui != codGui) {
        vista.MostraPagina(TPaginaPedix::Dados);
        vista.Foca(filGui ? TCampoPedix::CodigoIndicador : TCampoPedix::FilialIndicador);
        Recusa(filGui ? "O orçamento não pode ser concluído porque o código do indicador não está preenchido."
                      : "O orçamento não pode ser concluído porque a filial do indicador não está preenchida.");
    }

    // 21.
    passo("21");
    if (TDataSet& sav = dm.qr_SrvAdicionais; sav.Active()) {
        bool semValor = false;
        PercorreLinhas(sav, [&](int) { semValor = semValor || R4(sav.FieldByName("VALSAD").AsFloat()) <= 0; });
        if (semValor)
            Recusa("Há serviços adicionais sem valor total. Verifique!");
    }

    // 22.
    passo("22");
    for (TDbDataSet* q : {&dm.qrParentes, &dm.qrContatos}) {
        q->Close();
        q->ParamByName("FILCLI").SetAsString(cabecalho("FILCLI"));
        q->ParamByName("CODCLI").SetAsString(cabecalho("CODCLI"));
        q->Open();
    }
}

// 23. to 35. What the save writes: the delivery of an invoiced DAV, or the whole DAV.
void TfrmPedix::TGravacaoPedix::GravaTudo() {
    // 23.
    passo("23");
    faturado = cabecalho("FLGEST") == "E" || doc.ModoAlteracaoEntrega;
    if (faturado) {
        GravaSoEntrega();
        return;
    }
    ConfereItensGravacao();
    GravaCabecalhoEItens();
    GravaComplementos();
}

// 23. Only the delivery changes: the changed and new items and the header, nothing else.
void TfrmPedix::TGravacaoPedix::GravaSoEntrega() {
    if (doc.ModoAlteracaoEntrega)
        passo("36");
    if (itens.Active()) {
        TControlesDesligados desligados(itens);
        const TUpdateRecordTypes anteriores = itens.UpdateRecordTypes();
        itens.SetUpdateRecordTypes({rtModified, rtInserted});
        ComFim(
            [&] {
                for (itens.First(); !itens.Eof(); itens.Next())
                    dm.upItem.Apply(itens, itens.UpdateStatus() == usInserted ? ukInsert : ukModify);
            },
            [&] { itens.SetUpdateRecordTypes(anteriores); });
    }
    if (IsEditing(cab))
        cab.Post();
    if (cab.UpdatesPending())
        dm.upPedido.Apply(cab, ukModify);
}

// 24. to 28. The items' orders, reservations, freight and lots before the write.
void TfrmPedix::TGravacaoPedix::ConfereItensGravacao() {
    if (Trim(cabecalho("FILPGT")).empty())
        Recusa("Plano de pagamento não informado.");

    // 24.
    passo("24");
    const bool aprovadoTelevendas = cabecalho("APROVA") == "A" && televendas;
    const bool cabecalhoAtivo = cabecalho("FLGEST") != "C" && cabecalho("FLGEST") != "X";
    const bool enviarEntrega = cfg("ENVIAR_ENTREGA") == "T";
    paraCadaItem([&] {
        const std::string ordite = Trim(item("ORDITE"));
        if (item("FLGEST") != "O") {
            EnsureEditing(itens);
            passo("25");
            if (aprovadoTelevendas && tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda) &&
                cabecalhoAtivo)
                MarcaEncomendaItem(ordite);
            else
                DesmarcaEncomendaItem(ordite, cabecalhoAtivo);
            if (IsEditing(itens))
                itens.Post();
        }
        ConfereReservaELoteItem(ordite, enviarEntrega);
    });
}

// 25. An item sold to order on an approved tele-sale: marked, its quantity change noted (never raised once a
// purchase order is linked).
void TfrmPedix::TGravacaoPedix::MarcaEncomendaItem(const std::string& ordite) {
    const std::string chave =
        item("CODFIL") + ";" + item("CODFIL") + ";" + item("TIPPED") + ";" + item("NUMPED") + ";" + item("NUMITE");
    Escreve(itens, "FLGENC", "T");
    encomendas.push_back(chave);
    if (item("OLD_FLGENC") != "T")
        return;
    const double nova = R4(itens.FieldByName("QTDITE").AsFloat());
    const double antiga = R4(itens.FieldByName("OLD_QTDITE").AsFloat());
    if (nova > antiga && item("TEM_PEDIDO") == "T")
        Recusa("O item " + ordite + " não pode ter a quantidade aumentada porque está vinculado a um pedido.");
    if (nova != antiga)
        alteracoes.push_back(chave + ";" + FormatFloat("0.0000", nova, FormatoPonto()));
}

// 26. and 27. Any other item leaves the order: refused once the order was received, its order cancelled.
void TfrmPedix::TGravacaoPedix::DesmarcaEncomendaItem(const std::string& ordite, bool cabecalhoAtivo) {
    passo("26");
    if (item("RECEBEU_ENCOMENDA") == "T" && cabecalhoAtivo)
        Recusa("O item " + ordite + " não pode ser alterado porque está vinculado a um pedido que já foi recebido.");
    if (item("FLGEST") == "E")
        return;
    passo("27");
    if (item("FLGEST") == "R" && item("PROMOC") != "N" && cabecalhoAtivo)
        return;
    Escreve(itens, "FLGENC", "F");
    if (item("FLGEST") == "R" &&
        (tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teEntregaFutura) ||
         tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda)) &&
        cabecalho("APROVA") != "A")
        Escreve(itens, "FLGEST", "A");
    doc.CancelaEncomendaItem(item("CODFIL"), item("TIPPED"), item("NUMPED"), item("NUMITE"));
}

// 28. A reserved future delivery or order, the freight without subsidy, the lot a lot product needs.
void TfrmPedix::TGravacaoPedix::ConfereReservaELoteItem(const std::string& ordite, bool enviarEntrega) {
    passo("28");
    if ((tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teEntregaFutura) ||
         tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda)) &&
        item("FLGEST") == "R" && item("FLGENC") != "T" && enviarEntrega)
        Recusa("Não é permitido reservar orçamento com entrega futura ou encomenda.");
    if (R4(itens.FieldByName("VLRFREORI").AsFloat()) == 0 && R4(itens.FieldByName("VLRFRE").AsFloat()) != 0)
        Escreve(itens, "VLRFREORI", itens.FieldByName("VLRFRE").Value());
    if (item("USALOT") == "T" && Trim(item("FILLOT")).empty() && item("FLGEST") != "C" &&
        tipoItem() != CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) &&
        tipoItem() != CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda))
        Recusa("Item: " + ordite + ". É obrigatório informar o número de lote, para produtos que usam lote.");
}

// 29. and 30. The header, tasks, services, instalments and items written.
void TfrmPedix::TGravacaoPedix::GravaCabecalhoEItens() {
    // 29.
    passo("29");
    if (doc.UsaServicos && dm.qr_Servicos.Active()) {
        TDbDataSet& srv = dm.qr_Servicos;
        const bool filtrado = srv.Filtered();
        srv.SetFiltered(false);
        ComFim(
            [&] {
                TControlesDesligados desligados(srv);
                for (srv.First(); !srv.Eof(); srv.Next())
                    if (Trim(Campo(srv, "NUMPED")).empty())
                        Escreve(srv, "NUMPED", numped);
                if (srv.State() == dsEdit)
                    srv.Post();
            },
            [&] { srv.SetFiltered(filtrado); });
    }
    EnsureEditing(cab);
    Escreve(
        cab, "DATVAL",
        Variant(TDateTime(Date().Val +
                          (dm.qr_SrvAdicionais.Active() && !dm.qr_SrvAdicionais.IsEmpty() ? 0 : s.ValidadeOrcamento))));
    Escreve(cab, "ATU_EM", Variant(Now()));
    const TDateTime agora = ObtemDataHoraServidor(db);
    if (cabecalho("APROVA") == "A")
        Escreve(cab, "DATAPR", Variant(agora));
    Escreve(cab, "DAV_GRAVAR", "T");
    if (doc.NaoEnviaNfp)
        Escreve(cab, "DOCNFP", "00000000000000");
    else if (doc.EnviaNfp && !Trim(doc.DocumentoNfp).empty())
        Escreve(cab, "DOCNFP", doc.DocumentoNfp);
    // The service rows removed on the screen are deleted once, by GravaServicosItens below.

    // 30.
    passo("30");
    if (TDbDataSet& tarefas = dm.qr_Tarefas; tarefas.Active()) {
        TControlesDesligados desligados(tarefas);
        const TUpdateRecordTypes anteriores = tarefas.UpdateRecordTypes();
        bool outros = false;
        ComFim(
            [&] {
                tarefas.SetUpdateRecordTypes({rtModified});
                for (tarefas.First(); !tarefas.Eof(); tarefas.Next())
                    dm.up_Tarefas.Apply(tarefas, ukModify);
                tarefas.SetUpdateRecordTypes({rtInserted, rtDeleted});
                outros = tarefas.RecordCount() > 0;
            },
            [&] { tarefas.SetUpdateRecordTypes(anteriores); });
        // Written: the task changes applied at step 32 must not write them again.
        if (!outros)
            tarefas.CommitUpdates();
    }
    tela.PersisteServicosAdicionais();
    if (TDbDataSet& parcelas = dm.qr_Parcelas; parcelas.Active() && parcelas.UpdatesPending()) {
        if (IsEditing(parcelas))
            parcelas.Post();
        parcelas.ApplyUpdates();
    }
    tela.GravaItens();
    tela.GravaServicosItens();
    tela.GravaDavPreVenda("GravaOrcamento");
}

// 31. to 35. Orders, tasks, lost sales, authorisation complements and the sale number.
void TfrmPedix::TGravacaoPedix::GravaComplementos() {
    // 31.
    passo("31");
    for (const std::string& e : encomendas)
        ChamaEncomenda(db, "PROCESSA_ENCOMENDA", LeEncomenda(e), false);
    for (const std::string& a : alteracoes)
        ChamaEncomenda(db, "ALTERA_ENCOMENDA_PEDIDO", LeEncomenda(a), true);

    // 32.
    passo("32");
    tela.GeraTarefas();

    // 33.
    passo("33");
    {
        const std::string aprcli = cabecalho("APRCLI"), estado = cabecalho("FLGEST");
        const auto chave = [&](TDbQuery& q) {
            q.ParamByName("CODFIL").SetAsString(codfil);
            q.ParamByName("TIPPED").SetAsString(tipped);
            q.ParamByName("NUMPED").SetAsString(FormataNumPed(numped));
        };
        if (aprcli == "1" && estado != "C") {
            TDbQuery q(&db);
            q.SQL().SetText("UPDATE KV_VPE SET STATUS = 'R' WHERE FILPED = :CODFIL AND TIPPED = :TIPPED"
                            " AND NUMPED = :NUMPED");
            chave(q);
            q.ExecSQL();
        } else if (aprcli == "2" || estado == "C") {
            TDbQuery apaga(&db);
            apaga.SQL().SetText("DELETE FROM KV_VPE WHERE FILPED = :CODFIL AND TIPPED = :TIPPED"
                                " AND NUMPED = :NUMPED");
            chave(apaga);
            apaga.ExecSQL();
            TDbQuery insere(&db);
            insere.SQL().SetText(R"(INSERT INTO KV_VPE (CODFIL, FILPED, TIPPED, NUMPED, FILCLI, CODCLI, FILVDD,
       CODVDD, CODVPE, OBSERV, FILMAT, CODMAT, CODCOR, CODTAM, QTDPER, DATVPE)
SELECT ORC.CODFIL, ORC.CODFIL, ORC.TIPPED, ORC.NUMPED, ORC.FILCLI, ORC.CODCLI, ORC.FILVEN, ORC.CODVEN, ORC.CODVPE,
       ORC.MSGVPE, IOR.FILMAT, IOR.CODMAT, IOR.CODCOR, IOR.CODTAM, IOR.QTDITE, AGORA()
  FROM KV_ORC ORC
  JOIN KV_IOR IOR ON IOR.CODFIL = ORC.CODFIL AND IOR.TIPPED = ORC.TIPPED AND IOR.NUMPED = ORC.NUMPED
 WHERE ORC.CODFIL = :CODFIL AND ORC.TIPPED = :TIPPED AND ORC.NUMPED = :NUMPED)");
            chave(insere);
            insere.ExecSQL();
        }
    }

    // 34.
    passo("34");
    tela.ComplementaAutorizacao();
    if (cfg("MULT_VENDEDORES") == "T")
        tela.ComplementaVendedores();

    // 35.
    passo("35");
    doc.GravaNSU();
}

// 39. to 46. After the commit: the remote approval, the tint queue, the print and the screen.
void TfrmPedix::DepoisDaGravacao(const TResultadoGravacao& pGravado) {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDbConnection& db = dm.Conexao();
    const std::string &codfil = pGravado.CodFil, &tipped = pGravado.TipPed, &numped = pGravado.NumPed;
    const auto passo = [this](const char* pPasso) { EscreveLogPedido("GravaOrcamento", pPasso); };
    const auto cabecalho = [&cab](const char* pCampo) { return Campo(cab, pCampo); };
    // After the commit.
    passo("39");
    if (!cab.Active())
        dm.AbreQueryPedido(codfil, tipped, numped);
    const auto remotaEReabre = [&] {
        dm.qr_Pedido.Close();
        AbreAutorizacaoRemota(codfil, tipped, numped);
        dm.AbreQueryPedido(codfil, tipped, numped);
    };
    const auto marcas = [&] {
        PedidoEcommerce = !cab.FieldByName("FLGECO").IsNull();
        PedidoComRdv = PedidoEcommerce && ContaRdvPedido(codfil, numped, tipped);
        PedidoBonus = cabecalho("FLGBON") == "T";
        LimpaAvisosFrete();
        CarregaComboTipped();
    };
    if (pGravado.Faturado) {
        if (ModoAlteracaoEntrega) {
            passo("43");
            if (pGravado.Remota)
                remotaEReabre();
        }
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
        if (pGravado.Remota)
            remotaEReabre();
        passo("41");
        const std::string estado = cabecalho("FLGEST");
        if ((cabecalho("APROVA") == "A" && pGravado.EnviaTintas && !TintasNaFila) || estado == "C" || estado == "X") {
            TDbQuery q(&db);
            q.SQL().SetText("SELECT 1 FROM KV_BSC WHERE FLGORI = 'O' AND FLGEST = 'A' AND FILPED = :FILPED"
                            " AND TIPPED = :TIPPED AND NUMPED = :NUMPED");
            q.ParamByName("FILPED").SetAsString(codfil);
            q.ParamByName("TIPPED").SetAsString(tipped);
            q.ParamByName("NUMPED").SetAsString(FormataNumPed(numped));
            q.Open();
            if ((!q.IsEmpty() || pGravado.Resultado == 3) && ImprimeTinta) {
                const TEnumTintometrico sistema = ObtemSistemaTintometrico(codfil, numped, tipped);
                EnviaFilaDispensa(codfil, numped, static_cast<int>(sistema) == 1 ? 1 : 2, "O");
            }
        }
        CarregaComboTipped();
        {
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
    if (!Trim(mensagem).empty())
        Tela().Informa(mensagem, "Aviso", TTipoMensagem::Informacao);
    passo("46");
}

void TfrmPedix::GravaOrcamento() {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDbConnection& db = dm.Conexao();
    EscreveLogPedido("GravaOrcamento", "1");
    ReservaEscolhida = false;
    SincronizaDocumento();
    TGravacaoPedix g(*this, *this);
    try {
        g.Grava();

        // 37.
        g.passo("37");
        if (db.InTransaction())
            db.Commit();
        g.passo("38");
    } catch (const TKorvelException& e) {
        if (db.InTransaction())
            db.Rollback();
        if (!Trim(e.what()).empty())
            Tela().Informa(e.what(), "Aviso", TTipoMensagem::Aviso);
        AtualizaSignatPedido();
        return;
    } catch (...) {
        if (db.InTransaction())
            db.Rollback();
        if (cab.Active() && !cab.IsEmpty())
            EnsureEditing(cab);
        if (UsaServicos && dm.qr_Servicos.Active())
            dm.qr_Servicos.SetFiltered(true);
        lbTotal->clear();
        AtualizaSignatPedido();
        throw;
    }

    lbTotal->setText(lbTotalItens->text());
    DepoisDaGravacao(g.Resultado());
}

void TfrmPedix::btnOkClick() {
    btnOkClick(nullptr);
}

void TfrmPedix::btnOkClick(TRBMenuItem* Sender) {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TSessao& s = Sessao();
    // 1.
    EscreveLogPedido("btnOkClick",
                     "Pedido: " + Campo(cab, "CODFIL") + " | " + Campo(cab, "TIPPED") + " | " + Campo(cab, "NUMPED"));
    ed_PlacasExit();
    btnOk->setFocus();
    CaminhoRelatorioPersonalizado.clear();

    // 2.
    const auto disponivel = [&s](char t) { return s.OperacoesDisponiveis.find(t) != std::string::npos; };
    const auto visivel = [this](const char* pNome) {
        auto it = itensSalvar_.find(pNome);
        return it != itensSalvar_.end() && it->second->Visible;
    };
    int modo = -1;
    if (!Sender) {
        modo = OpcaoSalvar;
        if (modo == 0) {
            if (disponivel('O') && visivel("MenuItemSalvaDAV"))
                modo = 1;
            else if (disponivel('S') && visivel("MenuItemSalvaDAVOS"))
                modo = 4;
            else if (disponivel('P') && visivel("MenuItemSalvaPreVenda"))
                modo = 7;
        }
    } else {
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
    OpcaoSalvar = modo;

    // 3.
    if (RelatorioPersonalizado(modo)) {
        const std::string pasta = PastaRelatorios(dm.qr_CFG) + "ORCAMENT/";
        const std::string relatorio = pasta + (Sender ? Sender->NomeArquivo() : PopupMenuPrincipal->NomeEscolhido());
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
                if (!ConfereRegistroASS(relatorio, assinatura).empty()) {
                    ExibeMensagem("Arquivo de assinatura não confere com o relatório selecionado.\r\n"
                                  "Caso tenha sido realizada alguma alteração no layout do relatório\r\n"
                                  "será necessário submetê-lo a nova aprovação da Korvel.",
                                  "Informação", TTipoMensagem::Informacao);
                    return;
                }
            }
        }
        CaminhoRelatorioPersonalizado = relatorio;
    }

    // 4.
    TDataSet& itens = dm.qr_Item;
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
        ImprimeTinta = PossuiItemTinta(Campo(cab, "CODFIL"), Campo(cab, "NUMPED"), Campo(cab, "TIPPED"), 0, true);
        if (!ImprimeTinta) {
            modo = OpcaoSalvar = 1;
            m = ModoSalvar(1);
            TipoImpressao = 0;
            btnOk->setProperty("ImageIndex", kFiguraGrava);
        }
    }

    if (m && *m->Tipo) {
        // 7.
        if (Campo(cab, "FLGEST") == "C") {
            ExibeMensagem("Não é permitido gravar uma DAV/Pré-venda após sua desistência.", "Aviso",
                          TTipoMensagem::Aviso);
            return;
        }
        std::string tipo = m->Tipo;
        if (tipo == "S" && !disponivel('S'))
            tipo = "O";
        const char* descricao = tipo == "P" ? "PRE-VENDA" : tipo == "S" ? "ORDEM DE SERVICO" : "ORCAMENTO";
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

void TfrmPedix::RetratoConcluido() {
    TDataSet& cab = dmPedix().qr_Pedido;
    if (cab.Active() && !cab.IsEmpty())
        RetratoGravado.Tira(dmPedix().Conexao(), Campo(cab, "CODFIL"), Campo(cab, "TIPPED"), Campo(cab, "NUMPED"));
    else
        RetratoGravado.Esquece();
}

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
            PercorreLinhas(aut, [&](int) { pendente = pendente || Campo(aut, "FLGEST") == "P"; });
            if (pendente)
                Escreve(cab, "APROVA", "E");
        } catch (const TKorvelException& e) {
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
        CalculaPlano();
        Escreve(cab, "DAV_GRAVAR", "T");
        GravaDavPreVenda("SomenteImpressao");
    }
    ImprimeOrcamento(pEdicaoFormato);
    RetratoConcluido();
    for (const auto& [plano, campos] : {std::pair{"PlanoPagamento1", std::pair{"VLRPGT1", "DES_VLRPGT1"}},
                                        std::pair{"PlanoPagamento2", std::pair{"VLRPGT2", "DES_VLRPGT2"}}}) {
        const std::string valor = Trim(ConfigTexto("Config", plano));
        const bool mostra = !valor.empty() && valor != "0";
        for (const char* c : {campos.first, campos.second})
            if (TField* f = dm.qr_Item.FindField(c))
                f->SetVisible(mostra);
    }
    EscreveLogPedido("SomenteImpressao", "2");
}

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

bool TfrmPedix::MostraVendasPerdidas() {
    TfrmVendasPerdidasOrc dialogo(this);
    dialogo.Pedido = &dmPedix().qr_Pedido;
    return ShowModalDialog(dialogo) == QDialog::Accepted;
}

void TfrmPedix::btnDETKITClick() {
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    const std::string filmat = Campo(itens, "FILMAT"), codmat = Campo(itens, "CODMAT");
    if (filmat.empty() || codmat.empty())
        return;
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
