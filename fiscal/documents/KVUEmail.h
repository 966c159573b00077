#pragma once

#include "platform/rtl/TDateTime.h"

#include <cstdint>
#include <string>

enum class TEnumEmailTipoMensagem : uint8_t { etmRtf, etmTxt };

// One e-mail of the back-office mail queue (KV_MAI); a plain value owned by its creator.
class TEmail {
public:
    std::string Filial;
    std::string Sequencia;
    bool Excluido = false;
    TDateTime DataSolucao;
    std::string Assunto;
    std::string De;
    std::string Para;
    TDateTime DataEnvio;
    std::string Anexos;
    std::string CopiaCarbono;
    std::string Copia;
    std::string Corpo;
    std::string FilialCliente;
    std::string CodigoCliente;
    std::string FilialUsuario;
    std::string CodigoUsuario;
    TEnumEmailTipoMensagem TipoMensagem = TEnumEmailTipoMensagem::etmRtf;
    bool Enviado = false;

    // "R" rich text, "T" plain text; any other text leaves the format as it was.
    std::string GetTipoMensagemStr() const;
    void SetTipoMensagemStr(const std::string& Value);
};
