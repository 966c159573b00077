#pragma once

#include "fiscal/documents/KVUTituloBancario.h"
#include "fiscal/edocs/components/KVUContaBancaria.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"

#include <memory>
#include <string>

// A bank return file as read: its account, with the holder, and the titles it reports, all owned by the return.
class TRetornoBancario : public TKorvelObject {
public:
    explicit TRetornoBancario(const std::string& pChave = std::string()) : TKorvelObject(pChave) {}

    // Trimmed and left-padded with "0" to 3.
    const std::string& Filial() const noexcept { return FFilial; }
    void SetFilial(const std::string& Value);
    // Trimmed and left-padded with blanks to 10.
    const std::string& Sequen() const noexcept { return FSequen; }
    void SetSequen(const std::string& Value);

    std::unique_ptr<TContaBancaria> ContaBancaria;
    int NumeroArquivo = 0;
    TDateTime DataGeracaoArquivo;
    TDateTime DataCredito;
    TKorvelList<TTituloBancario> TitulosBancario;

private:
    std::string FFilial;
    std::string FSequen;
};
