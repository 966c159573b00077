#pragma once

#include <string>
#include <vector>

class TACBrPosPrinter;

// A receipt laid out as lines of a POS printer, printed on one or drawn into a PDF page of the paper's width.
class TReceiptLayout {
public:
    enum class TAlinhamento { Esquerda, Centro, Direita };

    explicit TReceiptLayout(int pColunas) : FColunas(pColunas) {}
    int Colunas() const noexcept { return FColunas; }

    void Linha(const std::string& pTexto, TAlinhamento pAlinhamento = TAlinhamento::Esquerda, bool pNegrito = false,
               bool pExpandido = false);
    // Left and right texts on one line.
    void LinhaDupla(const std::string& pEsquerda, const std::string& pDireita, bool pNegrito = false);
    void Separador();
    // An access key in groups of four, centred on two lines (six groups, then five) so that it fits the paper.
    void Chave(const std::string& pChave);
    void QRCode(const std::string& pDados);

    // The printer's commands for the receipt, cut at the end, sent at once (anything left in its buffer dropped).
    void Imprime(TACBrPosPrinter& pImpressora) const;
    // One PDF page pLarguraMm wide; the QR code drawn from its modules.
    void GravaPDF(const std::string& pArquivo, double pLarguraMm) const;

private:
    enum class TTipo { Texto, Dupla, Separador, QRCode };
    struct TItem {
        TTipo Tipo;
        std::string Texto, Direita;
        TAlinhamento Alinhamento = TAlinhamento::Esquerda;
        bool Negrito = false, Expandido = false;
    };
    int FColunas;
    std::vector<TItem> FItens;
};
