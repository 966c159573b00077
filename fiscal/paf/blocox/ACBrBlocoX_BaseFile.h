#pragma once

#include "platform/xml/TXMLWriter.h"

#include <string>

class TACBrBlocoX;

// Common base of the Bloco X documents: the writer, the last texts written and the shared groups.
class TACBrBlocoX_BaseFile {
public:
    // The element of the state's schema that holds the PAF-ECF's accreditation number.
    static constexpr const char* ElementoPafEcf = "PafEcf";

    explicit TACBrBlocoX_BaseFile(TACBrBlocoX* pACBrBlocoX);
    virtual ~TACBrBlocoX_BaseFile();
    TACBrBlocoX_BaseFile(const TACBrBlocoX_BaseFile&) = delete;
    TACBrBlocoX_BaseFile& operator=(const TACBrBlocoX_BaseFile&) = delete;

    TACBrBlocoX* ACBrBlocoX() const { return FACBrBlocoX; }
    TXMLWriter& Gerador() { return FGerador; }
    const std::string& XMLOriginal() const { return FXMLOriginal; }
    // Empty while the last document was not signed.
    const std::string& XMLAssinado() const { return FXMLAssinado; }
    bool RemoverEncodingXMLAssinado = false;

    virtual void GerarXML(bool Assinar = false);
    // Writes the signed text when there is one, else the original, in UTF-8 followed by CR LF; an
    // existing file is replaced, a missing folder is not created.
    virtual void SaveToFile(const std::string& AXmlFileName, bool AAssinar = false);

protected:
    // Clears the texts and the writer before a document is written.
    void Iniciar();
    void GerarEstabelecimento();
    void GerarPafEcf();
    // Takes the writer's text as XMLOriginal and, when asked, signs it with the root element pRaiz.
    void Finalizar(const std::string& pRaiz, bool pAssinar);
    void GravarArquivo(const std::string& pArquivo) const;

private:
    TACBrBlocoX* FACBrBlocoX;
    TXMLWriter FGerador;
    std::string FXMLOriginal;
    std::string FXMLAssinado;
};
