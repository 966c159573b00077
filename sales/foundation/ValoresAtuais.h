#pragma once

#include <string>

// The product, customer and invoice that one screen hands to another; empty at start.
void DefineProdutoAtual(const std::string& pReferencia);
std::string ObtemProdutoAtual();
void DefineParceiroAtual(const std::string& pFilial, const std::string& pCodigo);
std::string ObtemFilialParceiroAtual();
std::string ObtemCodigoParceiroAtual();
// The partner of the customer history's last search, read by the promise-date dialog.
void DefineClienteHistorico(const std::string& pFilial, const std::string& pCodigo);
std::string ObtemFilialClienteHistorico();
std::string ObtemCodigoClienteHistorico();
// No routine sets the invoice values: they stay empty.
std::string ObtemFilialNotaAtual();
std::string ObtemSerieNotaAtual();
std::string ObtemECFNotaAtual();
std::string ObtemNumeroNotaAtual();
