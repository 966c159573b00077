#pragma once

// One row of the back-office query catalogue that the store offers the checkout.
struct TConsultaRetaguardaTexto {
    char Origem; // TEnumOrigemConsultaRetaguarda's stored code
    int Codigo;
    const char* Titulo;
    const char* SQL; // lines joined by line feeds
    bool Pendente;   // not written yet: its text fails with its name when run
};

// The catalogue, compiled in from the row files of consultas/, in the sequence the refresh inserts it.
namespace ConsultasRetaguarda {

extern const int Numero;
extern const TConsultaRetaguardaTexto Textos[];

} // namespace ConsultasRetaguarda
