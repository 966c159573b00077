/*
 * Builds a label column from its XML element by walking the Linha elements in document order and
 * handing each usable part to a text or bar-code loader. The XML node is only borrowed and must
 * outlive the loader's use.
 */
#include "fiscal/middleware/KVUColunaEtiquetaLoadXMLDAO.h"

#include "fiscal/middleware/KVUBarraEtiquetaLoadXMLDAO.h"
#include "fiscal/middleware/KVUTextoEtiquetaLoadXMLDAO.h"
#include "fiscal/middleware/KVUXMLEtiqueta.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"

TColunaEtiquetaLoadXMLDAO::TColunaEtiquetaLoadXMLDAO(TXMLColunaType* pXMLColuna) : FXMLColuna(pXMLColuna) {}

std::unique_ptr<TColunaEtiqueta> TColunaEtiquetaLoadXMLDAO::newColunaEtiqueta() {
    FColunaEtiqueta = CriaColunaEtiqueta(FXMLColuna->Id());
    TXMLLinhasType* linhas = FXMLColuna->Linhas();
    for (int i = 0; i < linhas->Count(); ++i) {
        TXMLLinhaType* linha = linhas->Linha(i);
        // The child's presence is tested before its content is read. The two tests are
        // independent: a Linha with both parts adds two lines, one with neither adds none.
        if (linha->HasChild("Textos") && !Trim(linha->Textos()->Fonte()).empty()) {
            TTextoEtiquetaLoadXMLDAO dao(linha, linha->Textos());
            FColunaEtiqueta->Linhas.Add(dao.newLinhaEtiqueta());
        }
        if (linha->HasChild("Barras") && !Trim(linha->Barras()->TipoBarras()).empty()) {
            TBarraEtiquetaLoadXMLDAO dao(linha, linha->Barras());
            FColunaEtiqueta->Linhas.Add(dao.newLinhaEtiqueta());
        }
    }
    // The move leaves the member empty; a further call builds a fresh column.
    return std::move(FColunaEtiqueta);
}

std::unique_ptr<TColunaEtiqueta> TColunaEtiquetaLoadXMLDAO::CriaColunaEtiqueta(const std::string& pChave) {
    return std::make_unique<TColunaEtiqueta>(pChave);
}

void TColunaEtiquetaLoadXMLDAO::CarregaLista() {
    throw Exception("TColunaEtiquetaLoadXMLDAO.CarregaLista não implementado.");
}
