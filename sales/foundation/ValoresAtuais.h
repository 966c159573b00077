#pragma once

#include <string>

// The product, customer and invoice that one screen hands to another; empty at start.
void DefineProdutoAtual(const std::string& pReferencia);
std::string ObtemProdutoAtual();
void DefineParceiroAtual(const std::string& pFilial, const std::string& pCodigo);
std::string ObtemFilialParceiroAtual();
std::string ObtemCodigoParceiroAtual();
// No routine sets the invoice values: they stay empty.
std::string ObtemFilialNotaAtual();
std::string ObtemSerieNotaAtual();
std::string ObtemECFNotaAtual();
std::string ObtemNumeroNotaAtual();
