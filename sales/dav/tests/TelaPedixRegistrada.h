#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/TStringList.h"
#include "sales/dav/TelaPedix.h"
#include "sales/dialogs/DadosAutorizacao.h"
#include "sales/foundation/KVDDB.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korvel::test {

// Answers the DAV's rules in a window's place: records the pages, fields, messages, price tables, plans and
// services' totals, answers the questions with Respostas in their order, then with RespostaPergunta (No), the
// authorisation with Resposta, a supervisor's permission (recorded) with Permite and the lost-sale dialog with
// VendaPerdida, finds the commercial agreement Acordo (none unless told), and records what it is told of the items
// grid (and what the items' field rules ask of it), the additional services and the freight fields. The
// authorisation's rows are its own on the test database, no dialog, or those of Linhas when set; its last user is
// Autorizador; the observations pass with ObservacoesAceitas, a delivery period reads as its code and a reserve
// branch as its name in FiliaisReserva (its code when missing).
class TTelaPedixRegistrada final : public TTelaPedix {
public:
    std::vector<TPaginaPedix> Paginas;
    std::vector<TCampoPedix> Campos;
    std::vector<std::string> Avisos;
    // The titles of the questions and messages, in their order.
    std::vector<std::string> Titulos;
    // The kinds of the messages told (not of the questions), in their order.
    std::vector<TTipoMensagem> Tipos;
    // The answers to the questions, in their order.
    std::vector<int> Respostas;
    std::vector<TPedidoAutorizacao> Pedidos;
    // The price tables shown, by description; the commercial agreements looked up, the customer of the last one, and
    // the agreement found (none with Resultado 0).
    std::vector<std::string> Tabelas;
    // Where the description shown goes back, as the window's table box gives it to the document (none unless told).
    std::string* TabelaMostrada = nullptr;
    int BuscasAcordo = 0;
    std::string ClienteAcordo;
    struct TAcordo {
        int Resultado = 0;
        std::string Tipo;
        double Valor = 0;
        std::string FilPgt, CodPgt;
    } Acordo;
    // The plans and services' totals shown.
    std::vector<std::string> Planos;
    std::vector<double> TotaisServicos;
    // The items grid's columns selected; the services' cancel button as last told and the footer's repaints.
    std::vector<std::string> Colunas;
    bool CancelaServico = false;
    int RodapesServicos = 0;
    // The freight field's repaints and the vehicle boxes' clearings.
    int EdicoesFrete = 0, VeiculosLimpos = 0;
    // The plan fields' enablings after a change of plan.
    int CamposPlano = 0;
    // The second due date's field as last told.
    bool SegundoVencimento = false;
    // The numbers a new DAV took.
    std::vector<std::string> Numeros;
    TRespostaAutorizacao Resposta;
    std::vector<int> Permissoes;
    bool Permite = false, VendaPerdida = false;
    int RespostaPergunta = idNo;
    bool ObservacoesAceitas = true;
    std::string FilialAutorizador, CodigoAutorizador;
    int RestricoesLimpas = 0;
    // The suggestion dialogs asked for, by mode; none is ever taken.
    std::vector<int> Sugestoes;
    // Other rows to answer with (the program's authorisation dialog's), in place of its own.
    TDadosAutorizacao* Linhas = nullptr;
    // The reserve-branch box's names by branch code.
    std::map<std::string, std::string> FiliaisReserva;

    void MostraPagina(TPaginaPedix pPagina) override { Paginas.push_back(pPagina); }
    void Foca(TCampoPedix pCampo) override { Campos.push_back(pCampo); }
    int Pergunta(const std::string& pTexto, const std::string& pTitulo, TTipoMensagem) override {
        Avisos.push_back("? " + pTexto);
        Titulos.push_back(pTitulo);
        if (Respostas.empty())
            return RespostaPergunta;
        const int resposta = Respostas.front();
        Respostas.erase(Respostas.begin());
        return resposta;
    }
    void Informa(const std::string& pTexto, const std::string& pTitulo, TTipoMensagem pTipo) override {
        Avisos.push_back(pTexto);
        Titulos.push_back(pTitulo);
        Tipos.push_back(pTipo);
    }
    TRespostaAutorizacao PedeAutorizacao(const TPedidoAutorizacao& pPedido) override {
        Pedidos.push_back(pPedido);
        return Resposta;
    }
    bool AutorizaPermissao(int pPermissao) override {
        Permissoes.push_back(pPermissao);
        return Permite;
    }
    bool MostraVendasPerdidas() override { return VendaPerdida; }
    void MostraTabelaPreco(const std::string& pDescricao) override {
        Tabelas.push_back(pDescricao);
        if (TabelaMostrada)
            *TabelaMostrada = pDescricao;
    }
    void MostraPlano(const std::string& pPlano) override { Planos.push_back(pPlano); }
    void MostraTotalServicos(double pTotal) override { TotaisServicos.push_back(pTotal); }
    TLinhasAutorizacao LinhasAutorizacao() override {
        TDadosAutorizacao& linhas = Linhas ? *Linhas : autorizacao_;
        return {linhas.qrAUT, linhas.qr_Vdd};
    }
    TDbConnection& ConexaoAutorizacao() override { return dmGeral().Db; }
    void UltimoAutorizador(std::string& pFilial, std::string& pCodigo) override {
        pFilial = FilialAutorizador;
        pCodigo = CodigoAutorizador;
    }
    void LimpaRestricaoAutorizacao() override { ++RestricoesLimpas; }
    std::string DescricaoPeriodoEntrega(const std::string& pPeriodo) override { return pPeriodo; }
    std::string NomeFilialReserva(const std::string& pFilRes) override {
        const auto f = FiliaisReserva.find(pFilRes);
        return f == FiliaisReserva.end() ? pFilRes : f->second;
    }
    bool ConfereObservacoes() override { return ObservacoesAceitas; }
    bool MostraSugestaoProdutos(int pModo) override {
        Sugestoes.push_back(pModo);
        return false;
    }
    int BuscaAcordoComercial(const std::string& FilCli, const std::string& CodCli, const std::string&,
                             const std::string&, const std::string&, double, const std::string&, const std::string&,
                             const std::string&, const std::string&, const std::string&, const std::string&,
                             const std::string&, const std::string&, const std::string&, const std::string&,
                             const std::string&, std::string& Tipo, double& Valor, std::string& FilPgtAcordo,
                             std::string& CodPgtAcordo) override {
        ++BuscasAcordo;
        ClienteAcordo = FilCli + CodCli;
        if (Acordo.Resultado != 0) {
            Tipo = Acordo.Tipo;
            Valor = Acordo.Valor;
            FilPgtAcordo = Acordo.FilPgt;
            CodPgtAcordo = Acordo.CodPgt;
        }
        return Acordo.Resultado;
    }
    void SelecionaColunaItens(const std::string& pCampo) override { Colunas.push_back(pCampo); }
    void HabilitaCancelaServico(bool pHabilita) override { CancelaServico = pHabilita; }
    void MostraRodapeServicos() override { ++RodapesServicos; }
    // The price tables' listings, the new DAVs started on it and the pharmacy panel as last told.
    int TabelasListadas = 0, NovosPedidos = 0;
    bool Farmacia = false;
    void ListaTabelasPreco() override { ++TabelasListadas; }
    void MostraNovoPedido() override { ++NovosPedidos; }
    void MostraFarmacia(bool pVisivel) override { Farmacia = pVisivel; }
    // The main menu's preferences ticked; what the items' field rules asked of the grid, in their order: "lote do
    // campo", "lote da grade", "quantidade", "item", "observação".
    std::vector<std::string> Menus, Itens;
    bool MenuMarcado(const char* pNome) const override {
        return std::find(Menus.begin(), Menus.end(), pNome) != Menus.end();
    }
    void EscolheLoteItem(bool pCampoLote) override { Itens.push_back(pCampoLote ? "lote do campo" : "lote da grade"); }
    void EventoItens(bool) override {}
    void ItemComQuantidade() override { Itens.push_back("quantidade"); }
    void MostraItem() override { Itens.push_back("item"); }
    void AbreObservacaoItem() override { Itens.push_back("observação"); }
    // The products whose services were offered; the services chosen, and whether the product has any (none unless
    // told).
    std::vector<std::string> Servicos;
    std::vector<std::string> ServicosEscolhidos;
    bool ServicosVinculados = false;
    bool SugestaoServicosAdicionais(const std::string& FILMAT, const std::string& CODMAT, const std::string&,
                                    const std::string&, const std::string&, std::vector<std::string>& pLista) override {
        Servicos.push_back(FILMAT + CODMAT);
        pLista = ServicosEscolhidos;
        return ServicosVinculados;
    }
    std::string Titulo() override { return "DAV"; }
    void HabilitaEdicaoFrete() override { ++EdicoesFrete; }
    void LimpaVeiculo() override { ++VeiculosLimpos; }
    void HabilitaCamposPlano(bool, bool, bool) override { ++CamposPlano; }
    void HabilitaSegundoVencimento(bool pHabilita) override { SegundoVencimento = pHabilita; }
    void MostraNumeroPedido(const std::string& pNumero) override { Numeros.push_back(pNumero); }
    void VerificaVendaConsumidor() override {}
    // The save button as the screen gives it; the customers, price-table lists, referrers and address boxes shown,
    // the plan box's clearings, the debt and exempt-entity labels and the payment-kind box as last told.
    bool Gravacao = true;
    std::vector<std::string> Parceiros, Indicadores;
    std::vector<std::vector<std::string>> ListasTabelas;
    int PlanosLimpos = 0;
    bool Divida = false, EntidadeIsenta = false, TipoPagamento = false, EnderecosHabilitados = false,
         RegioesEndereco = false;
    struct TEnderecoMostrado {
        TDataSet* Lista = nullptr;
        int Indice = -1;
    };
    std::map<TCampoPedix, TEnderecoMostrado> Enderecos;
    bool GravacaoLiberada() override { return Gravacao; }
    void MostraParceiro(const std::string& pFilCli, const std::string& pCodCli) override {
        Parceiros.push_back(pFilCli + pCodCli);
    }
    void MostraTabelasPreco(const std::vector<std::string>& pDescricoes) override {
        ListasTabelas.push_back(pDescricoes);
    }
    void LimpaPlano() override { ++PlanosLimpos; }
    void MostraNomeIndicador(const std::string& pNome) override { Indicadores.push_back(pNome); }
    void MostraIndicador(const std::string& pFilGui, const std::string& pCodGui) override {
        Indicadores.push_back(pFilGui + pCodGui);
    }
    void MostraDivida(bool pDevedor) override { Divida = pDevedor; }
    void MostraEntidadeIsenta(bool pIsenta) override { EntidadeIsenta = pIsenta; }
    void HabilitaTipoPagamento(bool pHabilita) override { TipoPagamento = pHabilita; }
    void MostraEndereco(TCampoPedix pCampo, TDataSet* pLista, int pIndice, bool) override {
        Enderecos[pCampo] = {pLista, pIndice};
    }
    void HabilitaEnderecos(bool pHabilita) override { EnderecosHabilitados = pHabilita; }
    void MostraRegioesEndereco(bool pMostra) override { RegioesEndereco = pMostra; }
    // What the copy asked of the screen, in its order ("código", "cliente", "inserção"); the code field's entry
    // answered by EntradaCodigo (refused without one) and the customer field's confirmation by ConfirmacaoCliente
    // when set: a test gives them the document's own fill and customer change.
    std::vector<std::string> Copia;
    std::function<bool()> EntradaCodigo;
    std::function<void()> ConfirmacaoCliente;
    bool EntraCodigoCopiado() override {
        Copia.push_back("código");
        return EntradaCodigo && EntradaCodigo();
    }
    void ConfirmaClienteCopiado() override {
        Copia.push_back("cliente");
        if (ConfirmacaoCliente)
            ConfirmacaoCliente();
    }
    void PermiteNovosItens() override { Copia.push_back("inserção"); }
    // The gift-list entry: the lines its search gives (none closes it without a choice); what it asked of the
    // screen, in its order ("foco", "lista", "lote", "referência").
    std::vector<std::string> ListaPresente, Presentes;
    void LiberaFoco() override { Presentes.push_back("foco"); }
    bool SelecionaItensListaPresente(TStringList& pLista) override {
        Presentes.push_back("lista");
        for (const auto& l : ListaPresente)
            pLista.Add(l);
        return !ListaPresente.empty();
    }
    void EscolheLoteNovoItem() override { Presentes.push_back("lote"); }
    void LimpaReferencia() override { Presentes.push_back("referência"); }

private:
    TDadosAutorizacao autorizacao_{&dmGeral().Db};
};

} // namespace korvel::test
