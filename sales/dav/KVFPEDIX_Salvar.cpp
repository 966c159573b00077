// Conclusion of a DAV: the save sequence, the save command and its modes, the print-only path, the remote
// approval after a save, the kit detail and the DAV look-ups the save asks.
#include "sales/dav/KVFPEDIX.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/RunWith.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ModalDialog.h"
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

using campos_linha::EmEdicao;
using campos_linha::Escreve;
using campos_linha::R2;
using campos_linha::R4;
using verificacoes_pedix::Autorizacao;
using verificacoes_pedix::Foca;
using verificacoes_pedix::MostraPagina;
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

std::string Txt(const QLineEdit* pCampo) {
    return pCampo ? pCampo->text().toStdString() : std::string();
}

// The report folder of the company settings with its trailing separator; a "\" stored there is a separator.
std::string PastaRelatorios(TDataSet& pCfg) {
    std::string pasta = pCfg.Active() && !pCfg.IsEmpty() ? pCfg.FieldByName("RBPATH").AsString() : std::string();
    std::replace(pasta.begin(), pasta.end(), '\\', '/');
    return IncluiBarraFinal(pasta);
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

// What the steps of the save share: the datasets, the DAV's key, the dialog's answers, the helpers over the items.
struct TfrmPedix::TEstadoGravacao {
    explicit TEstadoGravacao(TfrmPedix& pTela)
        : tela(pTela), dm(dmPedix()), cab(dm.qr_Pedido), itens(dm.qr_Item), db(dm.Conexao()), s(Sessao()),
          ini(ObtemArquivoIni()) {}

    TfrmPedix& tela;
    TdmPedix& dm;
    TDataSet &cab, &itens;
    TDbConnection& db;
    TSessao& s;
    TIniFile ini;
    bool remota = false, enviaTintas = false, faturado = false, apenasOrcamento = false, televendas = false;
    int resultado = 0;
    std::string codfil, tipped, numped;
    std::vector<std::string> encomendas, alteracoes;

    void passo(const char* pPasso) { tela.EscreveLogPedido("GravaOrcamento", pPasso); }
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
            if (itens.State() == dsEdit || itens.State() == dsInsert)
                itens.Post();
        }
        if (!atual.IsClear())
            itens.Locate("NUMITE", atual);
    }
};

// 1. Product suggestions and the minimum-quantity promotions.
void TfrmPedix::AplicaSugestoesEPromocoes(TEstadoGravacao& g) {
    TdmPedix& dm = g.dm;
    TDataSet& itens = g.itens;
    if (StrToIntDef(g.cfg("TIPSUGPRO"), 0) == 2 && ExisteSugestao(0)) {
        const Variant atual = itens.IsEmpty() ? Variant::Null() : itens.FieldByName("NUMITE").Value();
        TControlesDesligados congelada(itens);
        ComFim(
            [&] {
                SugereProdutos(0);
                if (SugestaoIncluida)
                    ExecutaParte(TGatilhoCalculo::GravaOrcamento, TCondicaoPasso::SugestaoIncluida, "GravaOrcamento");
            },
            [&] {
                if (!atual.IsClear() && itens.Active())
                    itens.Locate("NUMITE", atual);
                SugestaoIncluida = false;
            });
    }
    TDataSet& sav = dm.qr_SrvAdicionais;
    ExecutaCadeia(
        TGatilhoCalculo::GravaOrcamento, "GravaOrcamento", [this](TPassoCalculo) { Aplica_PromocaoQuantidadeMinima(); },
        [&](TCondicaoPasso pSe) {
            if (pSe == TCondicaoPasso::ServicosPendentes)
                return sav.Active() && sav.UpdatesPending();
            return pSe == TCondicaoPasso::AposSugestoes;
        });
}

// 2. The transaction, the service-order rules, the price table against the customer.
void TfrmPedix::ValidaTabelaECliente(TEstadoGravacao& g) {
    TdmPedix& dm = g.dm;
    TDbConnection& db = g.db;
    TSessao& s = g.s;
    // 2.
    g.passo("2");
    if (!db.InTransaction())
        db.StartTransaction();
    g.codfil = g.cabecalho("CODFIL");
    g.tipped = g.cabecalho("TIPPED");
    g.numped = g.cabecalho("NUMPED");
    if (!NovoPedido && cbTipOrc->Value() == "S")
        Recusa("Não é permitido editar uma Ordem de Serviço.");
    if (!s.Permitido(Permissao::ConcluirItemOS) && g.item("CONCLU") == "T")
        Recusa("Para concluir uma ordem de serviço, deve-se ter a permissão 218 - Concluir item de OS.");
    {
        std::string filpre, codpre, varejo;
        TabelaUtilizada(filpre, codpre);
        VerificaVarejo(filpre, codpre, varejo);
        TDbDataSet& cli = dm.qr_Cliente;
        cli.Close();
        cli.ParamByName("FILPAR").SetAsString(g.cabecalho("FILCLI"));
        cli.ParamByName("CODPAR").SetAsString(g.cabecalho("CODCLI"));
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
            MostraPagina(Fichario, FichaDados);
            Foca(cb_FilCli);
            Recusa(recusa);
        }
    }
    MostraPagina(pgEndereco, FichaDestino);
}

// 3. and 4. The delivery kinds of the header and the items.
void TfrmPedix::AjustaTiposEntrega(TEstadoGravacao& g) {
    TDataSet &cab = g.cab, &itens = g.itens;
    TSessao& s = g.s;
    // 3. and 4.
    if (s.PAPHOTO) {
        if (!itens.IsEmpty() && R4(itens.FieldByName("QTDORI").AsFloat()) == 0)
            Escreve(itens, "QTDORI", itens.FieldByName("QTDITE").Value());
        g.paraCadaItem([&] {
            if (g.tipoItem() != CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) && g.item("TIPPRO") != "0" &&
                g.item("CONCLU") == "F") {
                Escreve(itens, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento));
                if (g.cabecalho("TIPENT") != CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento))
                    Escreve(cab, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento));
            }
        });
        const bool concluidos = !g.algumItem([&] { return g.item("CONCLU") == "F"; });
        if (!concluidos &&
            g.algumItem([&] { return g.tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento); }))
            Escreve(cab, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento));
        g.passo("3");
        if (concluidos) {
            const std::string padrao = IntToStr(StrToIntDef(Trim(ConfigTexto("Config", "Transportadora")), 0));
            g.paraCadaItem([&] {
                if (g.tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento))
                    Escreve(itens, "TIPENT", padrao);
            });
            if (g.cabecalho("TIPENT") == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento))
                Escreve(cab, "TIPENT", padrao);
        }
    } else {
        g.passo("4");
        if (g.todosItens([&] { return g.tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teClienteLeva); }))
            Escreve(cab, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teClienteLeva));
        else if (g.todosItens([&] { return g.tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teRetiraDeposito); }))
            Escreve(cab, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teRetiraDeposito));
    }
}

// 5. The open items: delivery kinds, categories, instalments, supervisor permissions.
void TfrmPedix::ConfereItensAbertos(TEstadoGravacao& g) {
    TdmPedix& dm = g.dm;
    TDataSet &cab = g.cab, &itens = g.itens;
    TSessao& s = g.s;
    // 5. Over the items that are not cancelled.
    g.apenasOrcamento = false;
    {
        const auto aberto = [&] { return g.item("FLGEST") != "C"; };
        if (!s.PAPHOTO && g.algumItem([&] {
                return aberto() && g.tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento);
            }) &&
            g.algumItem([&] {
                return aberto() && g.tipoItem() != CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) &&
                       g.tipoItem() >= CodigoEntrega(TEnumTipoEntregaItemOrc::teClienteLeva) &&
                       g.tipoItem() <= CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda);
            }))
            Recusa("O tipo de entrega deve ser exclusivamente \"Não entrega (Apenas orçamento)\" ou demais "
                   "tipos de entrega!");
        g.apenasOrcamento = g.algumItem(
            [&] { return aberto() && g.tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento); });
        if (!itens.IsEmpty())
            EmEdicao(itens);
        ProdutosDuracao.clear();
        CalculaPlano();
        CheckPedido();
        TDataSet& tabelas = dm.qr_TabPre;
        if (tabelas.Active() && !tabelas.IsEmpty() && Campo(tabelas, "CODFIL") == g.cabecalho("FILPRE") &&
            Campo(tabelas, "CODPRE") == g.cabecalho("CODPRE")) {
            for (int i = 1; i <= 3; ++i) {
                const std::string c = Campo(tabelas, ("CATEG" + IntToStr(i)).c_str());
                if (!c.empty() && c != g.cabecalho(("TPRCT" + IntToStr(i)).c_str()))
                    Recusa("A tabela de preços " + Campo(tabelas, "DESPRE") +
                           " selecionada, não pode ser usada para esta categoria de cliente. Verifique.");
            }
        }
        if (TDataSet* plano = PlanoDoPedido())
            for (int i = 1; i <= 3; ++i) {
                const std::string c = Campo(*plano, ("CATEG" + IntToStr(i)).c_str());
                if (!c.empty() && c != g.cabecalho(("PLACT" + IntToStr(i)).c_str()))
                    Recusa("O plano de pagamento " + Campo(*plano, "DESPGT") +
                           " selecionado, não pode ser usado para esta categoria de cliente. Verifique.");
            }
        if (Visible(cb_TabPre) && cb_TabPre->currentText().isEmpty())
            Recusa("Informe a Tabela de Preços.");
        if (!UsaServicos && Editavel) {
            TSomaParcelas somas;
            SomaParcelas(somas);
            if (R2(somas.ValorParcelas) != R2(cab.FieldByName("VLRTOT").AsFloat()))
                Recusa("Valor do Parcelamento difere do Total de Itens + Frete + Desconto/Acréscimo.");
        }
        const auto supervisor = [this](int pPermissao) {
            TfrmAutoriza autoriza(nullptr, this);
            std::string filial, codigo;
            if (autoriza.SolicitaAutorizacao(filial, codigo, pPermissao, true) != 0)
                Recusa("");
        };
        if (g.cabecalho("FILPRE") + g.cabecalho("CODPRE") != FilialPrecoTela + CodigoPrecoTela &&
            !s.Permitido(Permissao::AlterarTabelaPreco))
            supervisor(Permissao::AlterarTabelaPreco);
        if (g.algumItem([&] { return aberto() && g.item("CONTRO") == "T"; }) &&
            !s.Permitido(Permissao::VenderProdutoControlado))
            supervisor(Permissao::VenderProdutoControlado);
    }
    g.passo("5");
}

// 6. and 7. The typed total quantity against the items.
void TfrmPedix::ConfereQuantidades(TEstadoGravacao& g) {
    TDataSet& itens = g.itens;
    // 6. and 7.
    if (ExigeQuantidadeGravacao) {
        if (Trim(Txt(DBTOTQTDITE)).empty()) {
            MostraPagina(Fichario, FichaOutros);
            Foca(DBTOTQTDITE);
            Recusa("Informe a quantidade total de itens do Orçamento.");
        }
        g.passo("6");
        double soma = 0;
        PercorreLinhas(itens, [&](int) {
            if (g.item("FLGEST") != "C")
                soma += itens.FieldByName("QTDITE").AsFloat();
        });
        g.passo("7");
        if (R4(StrToFloatDef(Txt(DBTOTQTDITE), -1)) != R4(soma)) {
            MostraPagina(Fichario, FichaOutros);
            Foca(DBTOTQTDITE);
            Recusa("A quantidade total de itens do Orçamento não confere.");
        }
    }
}

// 8. to 12. The series and document model against the delivery kinds and the customer.
void TfrmPedix::ConfereSerie(TEstadoGravacao& g) {
    TdmPedix& dm = g.dm;
    TDataSet &cab = g.cab, &itens = g.itens;
    TSessao& s = g.s;
    // 8. and 9.
    g.passo("8");
    const bool entregaCF = g.cfg("ENTREGA_CF") == "F";
    g.televendas = g.cabecalho("TELEVE") == "T";
    const auto exigeOutraSerie = [&](const std::string& t) {
        return t == CodigoEntrega(TEnumTipoEntregaItemOrc::teEntregaFutura) ||
               t == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda) ||
               (t == CodigoEntrega(TEnumTipoEntregaItemOrc::teLojaEntrega) && (g.televendas || entregaCF));
    };
    bool marcaSerie = false, marcaDeposito = false;
    for (int n = 1; n <= itens.RecordCount() && !marcaSerie && !marcaDeposito; ++n)
        itens.ReadRecord(n, [&] {
            marcaSerie = exigeOutraSerie(g.tipoItem());
            marcaDeposito = !marcaSerie && g.tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teRetiraDeposito) &&
                            g.cfg("BLQ_CF_RETIRA_DEPOSITO") == "T";
        });
    g.passo("9");
    if (exigeOutraSerie(g.cabecalho("TIPENT")))
        marcaSerie = true;

    // 10.
    g.passo("10");
    if (!s.PAPHOTO && g.apenasOrcamento) {
        g.paraCadaItem([&] { Escreve(itens, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento)); });
        Escreve(cab, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento));
    }

    // 11.
    g.passo("11");
    const std::string modelo = Trim(g.cabecalho("MODNOT"));
    if ((marcaSerie || marcaDeposito) && (Trim(g.cabecalho("CODSER")) == "CF" || modelo == "65" || modelo == "59")) {
        MostraPagina(Fichario, FichaOutros);
        Foca(CB_SERIE);
        if (marcaSerie)
            Recusa("Série: \"CF/CF-e/SAT\" inválida para os seguintes tipos de entrega:\r\n"
                   "- Loja Entrega com Televendas \r\n- Venda Sob Encomenda\r\n- Entrega Futura\r\n\r\n"
                   "Loja Entrega sem Televendas pode ser habilitada mediante configuração \"Permite Entrega p/ "
                   "CF, NFCe ou SAT?\", localizada no Korvel Config em:\r\nVenda >>> Checkout >>> Geral (guia "
                   "Opções)");
        const TTipoEntrega* deposito =
            TiposEntrega ? TiposEntrega->Localiza(CodigoEntrega(TEnumTipoEntregaItemOrc::teRetiraDeposito)) : nullptr;
        Recusa("Não é permitido utilizar a Série \"CF/CF-e/SAT\" em item com tipo de entrega: \r\n - " +
               (deposito ? deposito->Descricao : std::string()));
    }

    // 12.
    g.passo("12");
    if (modelo == "1") {
        const std::string cliente = Trim(g.cabecalho("FILCLI") + g.cabecalho("CODCLI"));
        const bool documento = !Campo(dm.qr_Cliente, "NUMDOC").empty() || !Campo(dm.qr_Cliente, "DOCVIN").empty();
        if (g.cabecalho("FILCLI").empty() || g.cabecalho("CODCLI").empty() ||
            cliente == Trim(g.cfg("VC_FILCLI") + g.cfg("VC_CODCLI")) || !documento) {
            MostraPagina(Fichario, FichaDados);
            Foca(cb_FilCli);
            Recusa("Para notas com série de modelo \"1\" deve-se informar um cliente com CPF válido e diferente "
                   "de venda ao consumidor.");
        }
    }
}

// 13. The advance payment and the reservation mark.
void TfrmPedix::DefineReserva(TEstadoGravacao& g) {
    TDataSet& cab = g.cab;
    TSessao& s = g.s;
    // 13.
    g.passo("13");
    if (s.PAPHOTO && R4(cab.FieldByName("VLRADI").AsFloat()) > R4(cab.FieldByName("SINAL").AsFloat())) {
        MostraPagina(Fichario, FichaDados);
        Foca(ed_Adiantamento);
        Recusa("O valor do adiantamento não pode ser maior que o valor da entrada.");
    }
    {
        std::string reservado = g.cabecalho("ESTA_RESERVADO");
        if (!ConfigLogico("Config", "SempreReserva"))
            reservado = "F";
        else if (g.cabecalho("TIPENT") == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) &&
                 ConfigLogico("Config", "SempreReservaExcetoApenasOrcamento"))
            reservado = "F";
        if (ck_Televendas->isChecked() &&
            g.cabecalho("TIPENT") != CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda))
            reservado = "T";
        Escreve(cab, "ESTA_RESERVADO", reservado);
    }
}

// 14. The authorisation dialog.
void TfrmPedix::PedeAutorizacao(TEstadoGravacao& g) {
    TDataSet &cab = g.cab, &itens = g.itens;
    // 14.
    g.passo("14");
    if (!ParcelasEmDia() && Editavel && cab.FieldByName("FLGECO").IsNull())
        Recusa("Há parcelas com data de vencimento menor que a data atual. Verifique!");
    ImprimeTinta = PossuiItemTinta(g.codfil, g.numped, g.tipped, 0, true);
    if (ImprimeTinta) {
        if (OpcaoSalvar != 15 && Editavel &&
            ExibeMensagem("DAV/Pré-Venda possui produtos Tinta, deseja imprimir a Ordem de Tingimento?", "Aviso",
                          TTipoMensagem::SimNao) == idYes) {
            OpcaoSalvar = 15;
            TipoImpressao = 1;
        }
    } else
        ImprimeTinta = PossuiItemTinta(g.codfil, g.numped, g.tipped, 0, false);
    {
        TfrmAutorizacao& autorizacao = Autorizacao();
        autorizacao.SolicitacaoRemota = false;
        QCheckBox* tintas = autorizacao.ckFabricacaoTintaLojaneWeb;
        if (ImprimeTinta && TintasNaFila) {
            tintas->setText(QString::fromUtf8("Enviado para Fila de Dispensa"));
            tintas->setChecked(true);
            tintas->setEnabled(false);
            tintas->setVisible(true);
        } else {
            tintas->setText(QString::fromUtf8("Enviar Tintas para Fila de Dispensa"));
            tintas->setChecked(false);
            tintas->setEnabled(ImprimeTinta);
            tintas->setVisible(ImprimeTinta);
        }
        autorizacao.PodeGravar = Editavel;
        autorizacao.Pedido = &cab;
        autorizacao.Itens = &itens;
        autorizacao.NovoPedido = NovoPedido;
        autorizacao.TextoTipoEntrega = cb_Transpor->currentText().toStdString();
        autorizacao.OnPossuiItensEmAberto = [this](const std::string& n, const std::string& t, const std::string& f) {
            return PossuiItensEmAberto(n, t, f);
        };
        autorizacao.OnItemEmCargaFechada = [this](const std::string& n, const std::string& t, const std::string& f,
                                                  int i) { return ItemEmCargaFechada(n, t, f, i); };
        try {
            g.resultado = autorizacao.isVisible() ? autorizacao.result() : ShowModalDialog(autorizacao);
        } catch (...) {
            Escreve(cab, "FLGEST", "A");
            throw;
        }
        if (g.resultado == 1 && autorizacao.SolicitacaoRemota)
            g.remota = true;
        if (g.resultado == 1 && autorizacao.EnviarTintasFila)
            g.enviaTintas = true;
        ReservaEscolhida = autorizacao.ReservaSolicitada;
        Escreve(cab, "FLGEST", g.resultado == 3 ? "X" : "A");
    }
}

// 15. to 18. The reservation or the giving up the dialog decided, and the lost sale.
void TfrmPedix::AplicaAutorizacao(TEstadoGravacao& g) {
    TdmPedix& dm = g.dm;
    TDataSet& itens = g.itens;
    // 15. and 16.
    g.passo("15");
    if (g.resultado == 2)
        Recusa("");
    const bool desistencia = g.cabecalho("FLGEST") == "X";
    if (ReservaEscolhida || desistencia) {
        g.paraCadaItem([&] {
            if (g.item("FLGEST") == "C" || g.item("FLGEST") == "E")
                return;
            if (ReservaEscolhida && g.tipoItem() != CodigoEntrega(TEnumTipoEntregaItemOrc::teEntregaFutura) &&
                g.tipoItem() != CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda))
                Escreve(itens, "FLGEST", "R");
            if (desistencia &&
                !ItemEmCargaFechada(g.numped, g.tipped, g.codfil, itens.FieldByName("NUMITE").AsInteger())) {
                Escreve(itens, "FLGEST", "C");
                Escreve(itens, "DUMMY", "B");
            }
            Escreve(itens, "NOVO_ITEM", "F");
        });
        g.passo("16");
    }
    if (!ReservaEscolhida) {
        TDbDataSet& rxf = dm.qr_RXF;
        g.paraCadaItem([&] {
            const std::string estado = g.item("FLGEST");
            if (estado == "C" || estado == "E" || (estado == "R" && g.item("PROMOC") != "N"))
                return;
            rxf.Close();
            rxf.ParamByName("CODFIL").SetAsString(EditFilial->Value());
            rxf.ParamByName("CODRGC").SetAsInteger(StrToIntDef(g.item("CODRGC"), 0));
            rxf.Open();
            Escreve(itens, "FLGEST", Campo(rxf, "RESERV") == "T" ? "R" : "A");
            rxf.Close();
        });
    }
    if (desistencia)
        CancelaTodosSrvAdicionais();

    // 17. and 18.
    g.passo("17");
    if ((g.cabecalho("APRCLI") == "2" || g.resultado == 3) && !MostraVendasPerdidas())
        Recusa("");
    g.passo("18");
}

// 19. to 22. The copied DAV, the referrer, the service values, the customer relations.
void TfrmPedix::ConfereIndicadorEServicos(TEstadoGravacao& g) {
    TdmPedix& dm = g.dm;
    TDbConnection& db = g.db;
    // 19.
    g.passo("19");
    if (Verdadeiro(g.cabecalho("COPIADO"))) {
        TDbQuery q(&db);
        q.SQL().SetText("UPDATE KV_RDV SET NUMPED = :NUMPED WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED"
                        " AND NUMPED = :ORIGEM");
        q.ParamByName("NUMPED").SetAsString(FormataNumPed(g.numped));
        q.ParamByName("CODFIL").SetAsString(g.cabecalho("CODFIL_COPIADO"));
        q.ParamByName("TIPPED").SetAsString(g.cabecalho("TIPPED_COPIADO"));
        q.ParamByName("ORIGEM").SetAsString(g.cabecalho("NUMPED_COPIADO"));
        q.ExecSQL();
    }

    // 20.
    g.passo("20");
    const bool filGui = !Trim(g.cabecalho("FILGUI")).empty(), codGui = !Trim(g.cabecalho("CODGUI")).empty();
    if (filGui != codGui) {
        MostraPagina(Fichario, FichaDados);
        Foca(filGui ? static_cast<QWidget*>(DBCODGUI) : static_cast<QWidget*>(DBFILGUI));
        Recusa(filGui ? "O orçamento não pode ser concluído porque o código do indicador não está preenchido."
                      : "O orçamento não pode ser concluído porque a filial do indicador não está preenchida.");
    }

    // 21.
    g.passo("21");
    if (TDataSet& sav = dm.qr_SrvAdicionais; sav.Active()) {
        bool semValor = false;
        PercorreLinhas(sav, [&](int) { semValor = semValor || R4(sav.FieldByName("VALSAD").AsFloat()) <= 0; });
        if (semValor)
            Recusa("Há serviços adicionais sem valor total. Verifique!");
    }

    // 22.
    g.passo("22");
    for (TDbDataSet* q : {&dm.qrParentes, &dm.qrContatos}) {
        q->Close();
        q->ParamByName("FILCLI").SetAsString(g.cabecalho("FILCLI"));
        q->ParamByName("CODCLI").SetAsString(g.cabecalho("CODCLI"));
        q->Open();
    }
}

// 23. to 35. What the save writes: the delivery of an invoiced DAV, or the whole DAV.
void TfrmPedix::GravaTudo(TEstadoGravacao& g) {
    // 23.
    g.passo("23");
    lbTotal->setText(lbTotalItens->text());
    g.faturado = g.cabecalho("FLGEST") == "E" || ModoAlteracaoEntrega;
    if (g.faturado) {
        GravaSoEntrega(g);
        return;
    }
    ConfereItensGravacao(g);
    GravaCabecalhoEItens(g);
    GravaComplementos(g);
}

// 23. Only the delivery changes: the changed and new items and the header, nothing else.
void TfrmPedix::GravaSoEntrega(TEstadoGravacao& g) {
    TdmPedix& dm = g.dm;
    TDataSet &cab = g.cab, &itens = g.itens;
    if (ModoAlteracaoEntrega)
        g.passo("36");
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
    if (cab.State() == dsEdit || cab.State() == dsInsert)
        cab.Post();
    if (cab.UpdatesPending())
        dm.upPedido.Apply(cab, ukModify);
}

// 24. to 28. The items' orders, reservations, freight and lots before the write.
void TfrmPedix::ConfereItensGravacao(TEstadoGravacao& g) {
    TDataSet& itens = g.itens;
    if (Trim(g.cabecalho("FILPGT")).empty())
        Recusa("Plano de pagamento não informado.");

    // 24.
    g.passo("24");
    const bool aprovadoTelevendas = g.cabecalho("APROVA") == "A" && g.televendas;
    const bool cabecalhoAtivo = g.cabecalho("FLGEST") != "C" && g.cabecalho("FLGEST") != "X";
    const bool enviarEntrega = g.cfg("ENVIAR_ENTREGA") == "T";
    g.paraCadaItem([&] {
        const std::string ordite = Trim(g.item("ORDITE"));
        if (g.item("FLGEST") != "O") {
            EmEdicao(itens);
            g.passo("25");
            const std::string chave = g.item("CODFIL") + ";" + g.item("CODFIL") + ";" + g.item("TIPPED") + ";" +
                                      g.item("NUMPED") + ";" + g.item("NUMITE");
            if (aprovadoTelevendas && g.tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda) &&
                cabecalhoAtivo) {
                Escreve(itens, "FLGENC", "T");
                g.encomendas.push_back(chave);
                if (g.item("OLD_FLGENC") == "T") {
                    const double nova = R4(itens.FieldByName("QTDITE").AsFloat());
                    const double antiga = R4(itens.FieldByName("OLD_QTDITE").AsFloat());
                    if (nova > antiga && g.item("TEM_PEDIDO") == "T")
                        Recusa("O item " + ordite +
                               " não pode ter a quantidade aumentada porque está vinculado a um pedido.");
                    if (nova != antiga)
                        g.alteracoes.push_back(chave + ";" + FormatFloat("0.0000", nova, FormatoPonto()));
                }
            } else {
                g.passo("26");
                if (g.item("RECEBEU_ENCOMENDA") == "T" && cabecalhoAtivo)
                    Recusa("O item " + ordite +
                           " não pode ser alterado porque está vinculado a um pedido que já foi recebido.");
                if (g.item("FLGEST") != "E") {
                    g.passo("27");
                    if (!(g.item("FLGEST") == "R" && g.item("PROMOC") != "N" && cabecalhoAtivo)) {
                        Escreve(itens, "FLGENC", "F");
                        if (g.item("FLGEST") == "R" &&
                            (g.tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teEntregaFutura) ||
                             g.tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda)) &&
                            g.cabecalho("APROVA") != "A")
                            Escreve(itens, "FLGEST", "A");
                        CancelaEncomendaItem(g.item("CODFIL"), g.item("TIPPED"), g.item("NUMPED"), g.item("NUMITE"));
                    }
                }
            }
            if (itens.State() == dsEdit || itens.State() == dsInsert)
                itens.Post();
        }
        g.passo("28");
        if ((g.tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teEntregaFutura) ||
             g.tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda)) &&
            g.item("FLGEST") == "R" && g.item("FLGENC") != "T" && enviarEntrega)
            Recusa("Não é permitido reservar orçamento com entrega futura ou encomenda.");
        if (R4(itens.FieldByName("VLRFREORI").AsFloat()) == 0 && R4(itens.FieldByName("VLRFRE").AsFloat()) != 0)
            Escreve(itens, "VLRFREORI", itens.FieldByName("VLRFRE").Value());
        if (g.item("USALOT") == "T" && Trim(g.item("FILLOT")).empty() && g.item("FLGEST") != "C" &&
            g.tipoItem() != CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) &&
            g.tipoItem() != CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda))
            Recusa("Item: " + ordite + ". É obrigatório informar o número de lote, para produtos que usam lote.");
    });
}

// 29. and 30. The header, tasks, services, instalments and items written.
void TfrmPedix::GravaCabecalhoEItens(TEstadoGravacao& g) {
    TdmPedix& dm = g.dm;
    TDataSet& cab = g.cab;
    TDbConnection& db = g.db;
    TSessao& s = g.s;
    // 29.
    g.passo("29");
    if (UsaServicos && dm.qr_Servicos.Active()) {
        TDbDataSet& srv = dm.qr_Servicos;
        const bool filtrado = srv.Filtered();
        srv.SetFiltered(false);
        ComFim(
            [&] {
                TControlesDesligados desligados(srv);
                for (srv.First(); !srv.Eof(); srv.Next())
                    if (Trim(Campo(srv, "NUMPED")).empty())
                        Escreve(srv, "NUMPED", g.numped);
                if (srv.State() == dsEdit)
                    srv.Post();
            },
            [&] { srv.SetFiltered(filtrado); });
    }
    EmEdicao(cab);
    Escreve(
        cab, "DATVAL",
        Variant(TDateTime(Date().Val +
                          (dm.qr_SrvAdicionais.Active() && !dm.qr_SrvAdicionais.IsEmpty() ? 0 : s.ValidadeOrcamento))));
    Escreve(cab, "ATU_EM", Variant(Now()));
    const TDateTime agora = ObtemDataHoraServidor(db);
    if (g.cabecalho("APROVA") == "A")
        Escreve(cab, "DATAPR", Variant(agora));
    Escreve(cab, "DAV_GRAVAR", "T");
    if (rbNaoEnviar->isChecked())
        Escreve(cab, "DOCNFP", "00000000000000");
    else if (rbEnviar->isChecked() && !Trim(Txt(DBDOCNFP)).empty())
        Escreve(cab, "DOCNFP", Txt(DBDOCNFP));
    // The service rows removed on the screen are deleted once, by GravaServicosItens below.

    // 30.
    g.passo("30");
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
    PersisteServicosAdicionais();
    if (TDbDataSet& parcelas = dm.qr_Parcelas; parcelas.Active() && parcelas.UpdatesPending()) {
        if (parcelas.State() == dsEdit || parcelas.State() == dsInsert)
            parcelas.Post();
        parcelas.ApplyUpdates();
    }
    GravaItens();
    GravaServicosItens();
    GravaDavPreVenda("GravaOrcamento");
}

// 31. to 35. Orders, tasks, lost sales, authorisation complements and the sale number.
void TfrmPedix::GravaComplementos(TEstadoGravacao& g) {
    TDbConnection& db = g.db;
    // 31.
    g.passo("31");
    for (const std::string& e : g.encomendas)
        ChamaEncomenda(db, "PROCESSA_ENCOMENDA", LeEncomenda(e), false);
    for (const std::string& a : g.alteracoes)
        ChamaEncomenda(db, "ALTERA_ENCOMENDA_PEDIDO", LeEncomenda(a), true);

    // 32.
    g.passo("32");
    GeraTarefas();

    // 33.
    g.passo("33");
    {
        const std::string aprcli = g.cabecalho("APRCLI"), estado = g.cabecalho("FLGEST");
        const auto chave = [&](TDbQuery& q) {
            q.ParamByName("CODFIL").SetAsString(g.codfil);
            q.ParamByName("TIPPED").SetAsString(g.tipped);
            q.ParamByName("NUMPED").SetAsString(FormataNumPed(g.numped));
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
    g.passo("34");
    ComplementaAutorizacao();
    if (g.cfg("MULT_VENDEDORES") == "T")
        ComplementaVendedores();

    // 35.
    g.passo("35");
    GravaNSU();
}

// 39. to 46. After the commit: the remote approval, the tint queue, the print and the screen.
void TfrmPedix::DepoisDaGravacao(TEstadoGravacao& g) {
    TdmPedix& dm = g.dm;
    TDataSet& cab = g.cab;
    TDbConnection& db = g.db;
    // After the commit.
    g.passo("39");
    if (!cab.Active())
        dm.AbreQueryPedido(g.codfil, g.tipped, g.numped);
    const auto remotaEReabre = [&] {
        dm.qr_Pedido.Close();
        AbreAutorizacaoRemota(g.codfil, g.tipped, g.numped);
        dm.AbreQueryPedido(g.codfil, g.tipped, g.numped);
    };
    const auto marcas = [&] {
        PedidoEcommerce = !cab.FieldByName("FLGECO").IsNull();
        PedidoComRdv = PedidoEcommerce && ContaRdvPedido(g.codfil, g.numped, g.tipped);
        PedidoBonus = g.cabecalho("FLGBON") == "T";
        LimpaAvisosFrete();
        CarregaComboTipped();
    };
    if (g.faturado) {
        if (ModoAlteracaoEntrega) {
            g.passo("43");
            if (g.remota)
                remotaEReabre();
        }
        if (g.cabecalho("FLGEST") != "C")
            ImprimeOrcamento(false);
        marcas();
        if (ModoAlteracaoEntrega) {
            g.passo("44");
            HabilitaCor(true);
            HabilitaDados(false, false);
        } else {
            g.passo("45");
            if (UsaServicos)
                dm.qr_Servicos.Close();
        }
    } else {
        g.passo("40");
        if (g.remota)
            remotaEReabre();
        g.passo("41");
        const std::string estado = g.cabecalho("FLGEST");
        if ((g.cabecalho("APROVA") == "A" && g.enviaTintas && !TintasNaFila) || estado == "C" || estado == "X") {
            TDbQuery q(&db);
            q.SQL().SetText("SELECT 1 FROM KV_BSC WHERE FLGORI = 'O' AND FLGEST = 'A' AND FILPED = :FILPED"
                            " AND TIPPED = :TIPPED AND NUMPED = :NUMPED");
            q.ParamByName("FILPED").SetAsString(g.codfil);
            q.ParamByName("TIPPED").SetAsString(g.tipped);
            q.ParamByName("NUMPED").SetAsString(FormataNumPed(g.numped));
            q.Open();
            if ((!q.IsEmpty() || g.resultado == 3) && ImprimeTinta) {
                const TEnumTintometrico sistema = ObtemSistemaTintometrico(g.codfil, g.numped, g.tipped);
                EnviaFilaDispensa(g.codfil, g.numped, static_cast<int>(sistema) == 1 ? 1 : 2, "O");
            }
        }
        CarregaComboTipped();
        {
            TDbDataSet& vdd = dm.qr_MultVendedor;
            vdd.Close();
            vdd.ParamByName("FILPED").SetAsString(g.codfil);
            vdd.ParamByName("TIPPED").SetAsString(g.tipped);
            vdd.ParamByName("NUMPED").SetAsString(FormataNumPed(g.numped));
            vdd.Open();
        }
        ApagaArquivoPedido(Campo(dm.qr_fil, "PATPED"), g.tipped, g.numped, Txt(edNumBlo));
        g.passo("42");
        if (g.cabecalho("FLGEST") != "C")
            ImprimeOrcamento(false);
        marcas();
        if (UsaServicos)
            dm.qr_Servicos.Close();
        if (g.resultado == 3)
            ExibeMensagem("Desistência registrada com sucesso.", "Informação", TTipoMensagem::Informacao);
        HabilitaCor(true);
        HabilitaDados(false, false);
        if (TmrPisca)
            TmrPisca->stop();
        PiscaSugestao = MarcaSugestao = false;
        DoAlteraTabela(false);
    }

    // Concluded: an undo from here on goes back to this state.
    RetratoConcluido();

    // 46.
    const std::string mensagem = g.ini.ReadString("Mensagem", "MensagemVendedor", "");
    if (!Trim(mensagem).empty())
        ExibeMensagem(mensagem, "Aviso", TTipoMensagem::Informacao);
    g.passo("46");
}

void TfrmPedix::GravaOrcamento() {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDbConnection& db = dm.Conexao();
    EscreveLogPedido("GravaOrcamento", "1");
    ReservaEscolhida = false;
    TEstadoGravacao g(*this);
    try {
        AplicaSugestoesEPromocoes(g);
        ValidaTabelaECliente(g);
        AjustaTiposEntrega(g);
        ConfereItensAbertos(g);
        ConfereQuantidades(g);
        ConfereSerie(g);
        DefineReserva(g);
        PedeAutorizacao(g);
        AplicaAutorizacao(g);
        ConfereIndicadorEServicos(g);
        GravaTudo(g);

        // 37.
        g.passo("37");
        if (db.InTransaction())
            db.Commit();
        g.passo("38");
    } catch (const TKorvelException& e) {
        if (db.InTransaction())
            db.Rollback();
        if (!Trim(e.what()).empty())
            ExibeMensagem(e.what(), "Aviso", TTipoMensagem::Aviso);
        AtualizaSignatPedido();
        return;
    } catch (...) {
        if (db.InTransaction())
            db.Rollback();
        if (cab.Active() && !cab.IsEmpty())
            EmEdicao(cab);
        if (UsaServicos && dm.qr_Servicos.Active())
            dm.qr_Servicos.SetFiltered(true);
        lbTotal->clear();
        AtualizaSignatPedido();
        throw;
    }

    DepoisDaGravacao(g);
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
        const std::string relatorio =
            pasta + (Sender ? SemEComercial(Sender->Caption) + Sender->Extensao : PopupMenuPrincipal->NomeEscolhido());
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
        EmEdicao(cab);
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

void TfrmPedix::VerificaVarejo(const std::string& CodFil, const std::string& CodPre, std::string& Varejo) {
    EscreveLogPedido("VerificaVarejo: " + CodFil + "|" + CodPre, "1");
    Varejo.clear();
    if (CodFil.empty() || CodPre.empty())
        return;
    TDbDataSet& q = dmPedix().qr_UsoGeral;
    q.Close();
    q.SQL().SetText("SELECT VAREJO FROM KV_TPR WHERE CODFIL = :CODFIL AND CODPRE = :CODPRE AND SIGNAT >= 0");
    q.ParamByName("CODFIL").SetAsString(CodFil);
    q.ParamByName("CODPRE").SetAsInteger(StrToIntDef(CodPre, 0));
    q.Open();
    if (!q.IsEmpty())
        Varejo = q.FieldByName("VAREJO").AsString();
    q.Close();
}

void TfrmPedix::cb_PlanoBeforeDropDown() {
    EscreveLogPedido("cb_PlanoBeforeDropDown", "1");
}
