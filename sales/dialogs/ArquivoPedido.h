#pragma once

#include <string>

// The name of a DAV's text file: the first letter of TipPed unless it is empty or 'O', then the block (comanda)
// number when the DAV is opened by comanda and NumBlo is not blank, else NumPed, then ".txt".
std::string NomeArquivoPedido(const std::string& TipPed, const std::string& NumPed, const std::string& NumBlo);
// Deletes that file in the folder of pCaminho, when it exists.
void ApagaArquivoPedido(const std::string& pCaminho, const std::string& TipPed, const std::string& NumPed,
                        const std::string& NumBlo);
