#pragma once

#include <string>

// Texts of the queries of the DAV data module.
namespace pedix_sql {

// Header of one DAV (:CODFIL, :TIPPED, :NUMPED); the empty form has the same columns and no row.
std::string Pedido();
std::string PedidoSimples();
// Tasks of a DAV (:FILPED, :TIPPED, :NUMPED); the empty form has the same columns and no row.
std::string Tarefas();
std::string TarefasVazia();
// Items of a DAV (:CODFIL, :TIPPED, :NUMPED, :FILPRE, :CODPRE, :DCODFIL, :UFCLIENTE); vazia: the inner
// selections match nothing (an empty branch on PostgreSQL).
std::string Itens(bool vazia);
// One product cell in the shape of an item row (:CODFIL, :FILPRE, :CODPRE, :CODMUL, :FILPGT, :CODPGT,
// :FILMAT, :CODMAT, :CODCOR, :CODTAM, :DCODFIL, :UFCLIENTE).
std::string Detalhe();
// The same for several cells at once: :FILMAT, :CODMAT, :CODCOR and :CODTAM are array texts ("{a,b}"), one cell
// per position.
std::string DetalheCelulas();
// Detail rows of the DAV's kit and tint items (:CODFIL, :TIPPED, :NUMPED, :FILPRE, :CODPRE, :DCODFIL, :UFCLIENTE).
std::string DetalheItem();
// Addresses of a customer (:FILCLI, :CODCLI): usaNF only those that may go on an invoice, cobranca billing.
std::string Enderecos(bool usaNF, bool cobranca);

} // namespace pedix_sql
