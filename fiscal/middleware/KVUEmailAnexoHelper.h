#pragma once

#include "fiscal/middleware/KVUEmailAnexo.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <string>

// Attachments from a file, from a text and from JSON ("Anexos": [{"Anexo": {"Conteudo", "NomeArquivo"}}]).
class TEmailAnexoHelper {
public:
    // The file's bytes; raises "Arquivo não informado." or "Arquivo não encontrado.".
    static std::unique_ptr<TEmailAnexo> FromArquivo(const std::string& pArquivo);
    // The text in Windows-1252; raises "Nome do Arquivo não informado." or "Texto do Arquivo não informado.".
    static std::unique_ptr<TEmailAnexo> FromTexto(const std::string& pNomeArquivo, const std::string& pTexto);
    // From one element of "Anexos"; nil when it holds no "Anexo".
    static std::unique_ptr<TEmailAnexo> fromJSON(const TJSONValue* pJsonObj);
    // The elements of "Anexos" that hold an "Anexo"; empty without the array.
    static std::unique_ptr<TListaEmailAnexo> ListaFromJSON(const TJSONValue* pJsonObj);
};
