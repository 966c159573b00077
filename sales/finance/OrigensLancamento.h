#pragma once

#include <string>

// Where the postings of a document of an origin come from: its own view, or the four sources of a purchase,
// its payments and their documents (the side the document is on decides the links).
enum class TFontesLancamento { Propria, CompraPagamento, Documento };

// An origin of the financial postings: the view of the back office, the kind text (the text of a numbered
// account where it differs) and its sources.
struct TOrigemLancamento {
    const char* Origem;
    const char* Visao;
    const char* Tipo;
    const char* TipoNumerario;
    TFontesLancamento Fontes;
};

// The origin's line; an origin not in the table raises "Origem de lançamento inválida: " + origin.
const TOrigemLancamento& OrigemLancamento(const std::string& pOrigem);
