/*
 * Plain data for the recipient's identity, address and contacts, with no checks or logic; numbers
 * start at zero, texts empty and the foreign-customer flag false.
 */
#pragma once

#include <string>

// The recipient as printed on an electronic document.
class TDestinatario {
public:
    std::string Documento;
    std::string Nome;
    std::string Logradouro;
    std::string Numero;
    std::string Complemento;
    std::string Bairro;
    int CodigoMunicipio = 0;
    std::string NomeMunicipio;
    std::string SiglaUF;
    int CEP = 0;
    int CodigoPais = 0;
    std::string NomePais;
    std::string Telefone;
    std::string InscricaoEstadual;
    std::string Suframa;
    std::string Email;
    std::string InsMun;
    bool ClienteEstrangeiro = false;
    std::string TipoLogradouro;
};
