#pragma once

// The user's permission numbers the program asks for (TSessao::Permitido, flag n - 1), by what they allow.
namespace Permissao {
inline constexpr int CadastroParceiros = 1;             // 01 - Cadastro de parceiro
inline constexpr int ConsultarVendas = 38;              // 038 - Consultar vendas
inline constexpr int AutorizacaoReservado = 75;         // the authorisation form of a reserved DAV without its requests
inline constexpr int AcessoSimultaneo = 116;            // log in without the single-login rule
inline constexpr int OrcamentoOutraFilial = 168;        // edit a DAV of another branch
inline constexpr int EntregaFuturaSemEstoque = 169;     // waive the stock check of a future-delivery item
inline constexpr int AlterarTabelaPreco = 180;          // change the DAV's price table
inline constexpr int VenderProdutoControlado = 208;     // sell a controlled product
inline constexpr int BuscarCopiarOrcamento = 214;       // search for and copy DAVs
inline constexpr int ConcluirItemOS = 218;              // 218 - Concluir item de OS
inline constexpr int VendaSobEncomenda = 251;           // "Venda sob Encomenda" delivery
inline constexpr int AlterarPlanoPadraoCliente = 255;   // [255] alterar plano padrão do cliente
inline constexpr int LogarFilialDesativada = 258;       // [258] - Logar em filial desativada
inline constexpr int TrocaVendedor = 260;               // [260] Realizar Troca de Vendedor
inline constexpr int AbrirOrcamentoOutroVendedor = 262; // 262 - Abrir orçamentos de outros vendedores
inline constexpr int SelecionarFilialReserva = 265;     // [265] selecionar filial para reserva
inline constexpr int VisualizarParceiro = 280;          // 280 - Visualizar parceiro
inline constexpr int MovimentacaoDav = 324;             // 324 - Acesso a Movimentação de DAV
inline constexpr int ModificarServicosAdicionais = 363; // 363 - Modificar termos dos serviços adicionais ao vender
inline constexpr int EncomendaOutroTipoEntrega = 369;   // sell an encomenda item with another delivery type
inline constexpr int HistoricoVendasSimplificado = 371; // the simplified sales history screen
inline constexpr int ProdutoNaoEncomenda = 372;         // a product not sold as encomenda on the encomenda delivery
inline constexpr int LotePontaEstoque = 373;            // part of a lot that is a stock end
inline constexpr int EstoqueLote = 391;                 // sell beyond a lot's stock
inline constexpr int QuantidadeReferencia = 398;        // a reference typed with a quantity above 1
inline constexpr int AlterarTipoEntrega = 399;          // [399] alterar Tipo de Entrega
inline constexpr int EditarReportDav = 418;             // 418 - Acessar a edição de Report de DAV
} // namespace Permissao
