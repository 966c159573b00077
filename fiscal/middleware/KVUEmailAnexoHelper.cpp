/*
 * Builds attachments from a file, a text or JSON. Each path leaves the content as Base64 text in
 * Conteudo_Base64 and decodes nothing, since that happens only when Conteudo() is called. The file
 * and text paths encode what they are given, while the JSON path copies text that is already
 * encoded.
 */
#include "fiscal/middleware/KVUEmailAnexoHelper.h"

#include "platform/rtl/Base64.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"

std::unique_ptr<TEmailAnexo> TEmailAnexoHelper::FromArquivo(const std::string& pArquivo) {
    if (Trim(pArquivo).empty())
        throw Exception("Arquivo não informado.");
    if (!FileExists(pArquivo))
        throw Exception("Arquivo não encontrado.");
    auto a = std::make_unique<TEmailAnexo>();
    a->NomeArquivo = ExtractFileName(pArquivo);
    a->Conteudo_Base64 = EncodeBase64(ReadFileBytes(pArquivo));
    return a;
}

std::unique_ptr<TEmailAnexo> TEmailAnexoHelper::FromTexto(const std::string& pNomeArquivo, const std::string& pTexto) {
    if (Trim(pNomeArquivo).empty())
        throw Exception("Nome do Arquivo não informado.");
    if (Trim(pTexto).empty())
        throw Exception("Texto do Arquivo não informado.");
    auto a = std::make_unique<TEmailAnexo>();
    a->NomeArquivo = pNomeArquivo;
    // The Base64 covers the Windows-1252 bytes, so an "é", two bytes in UTF-8, is encoded from the
    // single byte E9.
    a->Conteudo_Base64 = EncodeBase64(Utf8ToWin1252(pTexto));
    return a;
}

std::unique_ptr<TEmailAnexo> TEmailAnexoHelper::fromJSON(const TJSONValue* pJsonObj) {
    const TJSONValue* anexo = TJSONUtil::GetObj(pJsonObj, "Anexo");
    if (anexo == nullptr)
        return nullptr;
    auto a = std::make_unique<TEmailAnexo>();
    // Not checked here: a text that is not Base64 raises later, when Conteudo() decodes it.
    a->Conteudo_Base64 = TJSONUtil::GetStr(anexo, "Conteudo");
    a->NomeArquivo = TJSONUtil::GetStr(anexo, "NomeArquivo");
    return a;
}

std::unique_ptr<TListaEmailAnexo> TEmailAnexoHelper::ListaFromJSON(const TJSONValue* pJsonObj) {
    auto lista = std::make_unique<TListaEmailAnexo>();
    const TJSONValue* a = TJSONUtil::GetValue(pJsonObj, "Anexos");
    if (a == nullptr || !a->is_array())
        return lista;
    // Elements without an "Anexo" are skipped, so the list can be shorter than the array: three
    // elements, one of them without it, give two attachments.
    for (const TJSONValue& e : *a)
        if (auto anexo = fromJSON(&e))
            lista->Add(std::move(anexo));
    return lista;
}
