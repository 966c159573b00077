/*
 * Shared steps for writing a Bloco X document. A derived class calls Iniciar, fills the writer,
 * using the group helpers where needed, and ends with Finalizar, which keeps the text and may sign
 * it; GravarArquivo then writes the result.
 */
#include "fiscal/paf/blocox/ACBrBlocoX_BaseFile.h"

#include "fiscal/paf/blocox/ACBrBlocoX.h"
#include "fiscal/paf/blocox/ACBrBlocoXException.h"
#include "platform/rtl/Streams.h"

namespace {

constexpr const char* Declaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

} // namespace

TACBrBlocoX_BaseFile::TACBrBlocoX_BaseFile(TACBrBlocoX* pACBrBlocoX) : FACBrBlocoX(pACBrBlocoX) {}

TACBrBlocoX_BaseFile::~TACBrBlocoX_BaseFile() = default;

void TACBrBlocoX_BaseFile::GerarXML(bool) {
    throw EACBrBlocoXException("Método não implementado \"GerarXML\"");
}

void TACBrBlocoX_BaseFile::SaveToFile(const std::string&, bool) {
    throw EACBrBlocoXException("Método não implementado \"SaveToFileName\"");
}

// Clearing the signed text matters: GravarArquivo prefers it, so a leftover one would be written
// in place of a new unsigned document.
void TACBrBlocoX_BaseFile::Iniciar() {
    FXMLOriginal.clear();
    FXMLAssinado.clear();
    FGerador.Clear();
}

void TACBrBlocoX_BaseFile::GerarEstabelecimento() {
    FGerador.OpenGroup("Estabelecimento");
    FGerador.Value("Ie", FACBrBlocoX->Estabelecimento().Ie);
    FGerador.CloseGroup();
}

void TACBrBlocoX_BaseFile::GerarPafEcf() {
    FGerador.OpenGroup(ElementoPafEcf);
    FGerador.Value("NumeroCredenciamento", FACBrBlocoX->PafEcf().NumeroCredenciamento);
    FGerador.CloseGroup();
}

// The declaration is 38 characters long, so looking at the first 50 is enough to find it.
// XMLOriginal is stored before signing and stays available if AssinarXML throws, while XMLAssinado
// is then still empty.
void TACBrBlocoX_BaseFile::Finalizar(const std::string& pRaiz, bool pAssinar) {
    std::string texto = FGerador.Text();
    // The writer's text is UTF-8 already; only a missing declaration is added.
    if (texto.substr(0, 50).find("encoding=\"UTF-8\"") == std::string::npos)
        texto.insert(0, Declaracao);
    FXMLOriginal = std::move(texto);
    if (pAssinar)
        FXMLAssinado = FACBrBlocoX->AssinarXML(FXMLOriginal, pRaiz, !RemoverEncodingXMLAssinado);
}

void TACBrBlocoX_BaseFile::GravarArquivo(const std::string& pArquivo) const {
    const std::string& texto = FXMLAssinado.empty() ? FXMLOriginal : FXMLAssinado;
    WriteFileBytes(pArquivo, texto + "\r\n");
}
