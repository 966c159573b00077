/*
 * Derives the name of a DAV's text file from its type, its number and the session's comanda
 * setting, and deletes that file. Deletion takes the name from the same function, so the two
 * cannot disagree.
 */
#include "sales/dialogs/ArquivoPedido.h"

#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "sales/shell/Sessao.h"

std::string NomeArquivoPedido(const std::string& TipPed, const std::string& NumPed, const std::string& NumBlo) {
    std::string nome;
    if (!TipPed.empty() && TipPed != "O")
        nome = TipPed.substr(0, 1);
    nome += Sessao().Comanda && !Trim(NumBlo).empty() ? NumBlo : NumPed;
    return nome + ".txt";
}

void ApagaArquivoPedido(const std::string& pCaminho, const std::string& TipPed, const std::string& NumPed,
                        const std::string& NumBlo) {
    const std::string arquivo = ExtractFilePath(pCaminho) + NomeArquivoPedido(TipPed, NumPed, NumBlo);
    if (FileExists(arquivo))
        DeleteFile(arquivo);
}
