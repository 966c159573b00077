/*
 * Turns column values into the one text that a row's signature is computed over.
 * TextoAcessoAssinatura joins the text, date and integer forms, so a change to any of these, or to
 * their order, changes the signature of the same row.
 */
#include "shared/dao/KVUTextoAssinatura.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

std::string TextoParaAssinatura(std::string_view pTexto) {
    std::string texto = Trim(pTexto);
    // Works byte by byte, so the UTF-8 bytes of accented letters stay as they are: "ação" becomes
    // "AçãO".
    for (char& c : texto)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return texto;
}

std::string DataHoraParaAssinatura(TDateTime pDataHora) {
    if (pDataHora.Val == 0)
        return std::string();
    return FormatDateTime("dd/mm/yyyy hh:nn:ss", pDataHora, FormatSettings);
}

std::string ValorParaAssinatura(double pValor) {
    const double valor = pValor * 10000;
    return valor == 0 ? std::string("0") : FloatToStr(valor, FormatSettings); // no "-0"
}

std::string InteiroParaAssinatura(std::int64_t pValor) {
    return std::to_string(pValor);
}

std::string TextoAcessoAssinatura(int pCodUid, std::string_view pUserOs, TDateTime pDatOpe, std::string_view pNomMaq,
                                  int pVerBas, std::string_view pVerSis, std::string_view pNomSis, int pSessionId) {
    return InteiroParaAssinatura(pCodUid) + TextoParaAssinatura(pUserOs) + DataHoraParaAssinatura(pDatOpe) +
           TextoParaAssinatura(pNomMaq) + InteiroParaAssinatura(pVerBas) + TextoParaAssinatura(pVerSis) +
           TextoParaAssinatura(pNomSis) + InteiroParaAssinatura(pSessionId);
}
