/*
 * Writes the query documents: the base lays out root and Mensagem, and derived classes supply the
 * root name and the content.
 */
#include "fiscal/paf/blocox/ACBrBlocoX_Consultas.h"

TACBrBlocoX_Consulta::TACBrBlocoX_Consulta(TACBrBlocoX* pACBrBlocoX) : TACBrBlocoX_BaseFile(pACBrBlocoX) {
    RemoverEncodingXMLAssinado = true;
}

void TACBrBlocoX_Consulta::GerarXML(bool Assinar) {
    Iniciar();
    TXMLWriter& g = Gerador();
    g.Declaration();
    g.OpenGroup(Raiz());
    g.Attribute("Versao", "1.0");
    g.OpenGroup("Mensagem");
    GerarMensagem(g);
    g.CloseGroup();
    g.CloseGroup();
    Finalizar(Raiz(), Assinar);
}

// Always generates afresh, replacing texts from an earlier GerarXML.
void TACBrBlocoX_Consulta::SaveToFile(const std::string& AXmlFileName, bool AAssinar) {
    GerarXML(AAssinar);
    GravarArquivo(AXmlFileName);
}
