#pragma once

#include <string>

// The answer of the NF-e status query: the result text, and the out values the caller receives
// only together with "OK".
struct TRespostaStatusNFe {
    std::string Resultado;
    int Status = 0;
    std::string Mensagem;
};

// What became of a note handed to the external emitter: its pending request, its authorisation
// answer in the exchange folder or in today's dated subfolder, else a status request and its answer.
TRespostaStatusNFe ConsultaStatusNFe(const std::string& pPasta, const std::string& pCnpj, const std::string& pSerie,
                                     const std::string& pNumero);

// A file as Base64 text in the output file, with pCompacta "T" zipped first. Raises the message of
// the failure; the export composes the failure text.
void CodificaArquivoParaBase64(const std::string& pEntrada, const std::string& pCompacta, const std::string& pSaida);
// Base64 text back into the output file, with pDescompacta "T" unpacking the first file of the zip.
void DecodificaBase64ParaArquivo(const std::string& pBase64, const std::string& pDescompacta,
                                 const std::string& pSaida);
