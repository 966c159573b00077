#pragma once

#include <string>

// How the quantities and unit values of a receipt are written.
enum class TDetFormato { tdetInteger, tdetMascara };
// What of a product's additional information the DANFE prints.
enum class TinfAdcProd { infDescricao, infSeparadamente };
// How the approximate taxes are printed.
enum class TpcnTributos { trbNormal, trbSeparadamente, trbNenhum };

struct TCasasDecimais {
    TDetFormato Formato = TDetFormato::tdetInteger;
    int qCom = 2;
    int vUnCom = 2;
    std::string MaskqCom = "###,###,###,##0.00";
    std::string MaskvUnCom = "###,###,###,##0.00";
};

// The printed name of a payment method code of a receipt (NFC-e tPag, CF-e cMP); "Outros" for an unknown one.
std::string DescricaoPagamento(const std::string& pCodigo);
// A quantity or a unit value as the settings write it: the mask with tdetMascara, else the fixed decimals.
std::string FormataQuantidade(const TCasasDecimais& pCasas, double pValor);
std::string FormataValorUnitario(const TCasasDecimais& pCasas, double pValor);
// An amount with two decimals and thousands ("1.234,50" in the system's format).
std::string FormataDinheiro(double pValor);
// A CNPJ (14 digits) or CPF (11) with its punctuation; anything else as it is.
std::string FormataCNPJCPF(const std::string& pDocumento);
// An access key in groups of four digits.
std::string ChaveEmGrupos(const std::string& pChave);
