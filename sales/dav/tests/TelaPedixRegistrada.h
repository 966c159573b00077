#pragma once

#include "platform/rtl/MessageAnswerer.h"
#include "sales/dav/TelaPedix.h"

#include <algorithm>
#include <string>
#include <vector>

namespace korvel::test {

// Answers the DAV's rules in a window's place: records the pages, fields, messages and price tables, answers
// every question No, the authorisation with Resposta, a supervisor's permission (recorded) with Permite and the
// lost-sale dialog with VendaPerdida, finds no commercial agreement and records what the items' field rules ask of
// the items grid.
class TTelaPedixRegistrada final : public TTelaPedix {
public:
    std::vector<TPaginaPedix> Paginas;
    std::vector<TCampoPedix> Campos;
    std::vector<std::string> Avisos;
    std::vector<TPedidoAutorizacao> Pedidos;
    // The price tables shown, by description; the commercial agreements looked up.
    std::vector<std::string> Tabelas;
    int BuscasAcordo = 0;
    TRespostaAutorizacao Resposta;
    std::vector<int> Permissoes;
    bool Permite = false, VendaPerdida = false;

    void MostraPagina(TPaginaPedix pPagina) override { Paginas.push_back(pPagina); }
    void Foca(TCampoPedix pCampo) override { Campos.push_back(pCampo); }
    int Pergunta(const std::string& pTexto, const std::string&, TTipoMensagem) override {
        Avisos.push_back("? " + pTexto);
        return idNo;
    }
    void Informa(const std::string& pTexto, const std::string&, TTipoMensagem) override { Avisos.push_back(pTexto); }
    TRespostaAutorizacao PedeAutorizacao(const TPedidoAutorizacao& pPedido) override {
        Pedidos.push_back(pPedido);
        return Resposta;
    }
    bool AutorizaPermissao(int pPermissao) override {
        Permissoes.push_back(pPermissao);
        return Permite;
    }
    bool MostraVendasPerdidas() override { return VendaPerdida; }
    void MostraTabelaPreco(const std::string& pDescricao) override { Tabelas.push_back(pDescricao); }
    int BuscaAcordoComercial(const std::string&, const std::string&, const std::string&, const std::string&,
                             const std::string&, double, const std::string&, const std::string&, const std::string&,
                             const std::string&, const std::string&, const std::string&, const std::string&,
                             const std::string&, const std::string&, const std::string&, const std::string&,
                             std::string&, double&, std::string&, std::string&) override {
        ++BuscasAcordo;
        return 0;
    }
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
    // The products whose services were offered; none has any.
    std::vector<std::string> Servicos;
    bool SugestaoServicosAdicionais(const std::string& FILMAT, const std::string& CODMAT, const std::string&,
                                    const std::string&, const std::string&, std::vector<std::string>& pLista) override {
        Servicos.push_back(FILMAT + CODMAT);
        pLista.clear();
        return false;
    }
};

} // namespace korvel::test
