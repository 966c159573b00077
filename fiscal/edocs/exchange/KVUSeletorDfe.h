#pragma once

#include "fiscal/edocs/exchange/KVUTag.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/TStringList.h"
#include "shared/enums/KVUEnumeradores.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

// The ERP tagged file, read once when created into a dictionary of values keyed by their path of
// tags ("<dados>/<emit>/<cnpj>"), then answering typed reads and counts. Tags match in any case.
class TSeletorDfe {
public:
    // Reads every line for dfeTaNF; the lines are borrowed and must outlive the reader.
    TSeletorDfe(TEnumDfeTipoArquivo pTipoArquivo, const TStringList& pConteudoErp);
    TSeletorDfe(const TSeletorDfe&) = delete;
    TSeletorDfe& operator=(const TSeletorDfe&) = delete;

    // A group's opening count, a numbered group's counter, 1 for a value line; 0 when absent.
    int Qtd(const std::string& pTags) const;

    std::string LerStr(const std::string& pTags, bool pObrigatorio) const;
    int LerInt(const std::string& pTags, bool pObrigatorio) const;
    int64_t LerInt64(const std::string& pTags, bool pObrigatorio) const;
    // True when the value (or pDefault, when there is none) is "T".
    bool LerBool(const std::string& pTags, bool pObrigatorio, const std::string& pDefault) const;
    // Cut (not rounded) after four decimals before converting.
    Currency LerCurr(const std::string& pTags, bool pObrigatorio) const;
    // Cut after pNumeroDecimais decimals, converted, then rounded to them.
    double LerDouble(const std::string& pTags, bool pObrigatorio, int pNumeroDecimais) const;
    // pFormato "ddmmAAAAhhMMss" or "DD/MM/AAAA HH:MM:SS"; an absent optional date reads 0.
    TDateTime LerDateTime(const std::string& pTags, const std::string& pFormato, bool pObrigatorio) const;
    TDateTime LerDate(const std::string& pTags, const std::string& pFormato, bool pObrigatorio) const;

private:
    static constexpr int kNiveis = 4;

    std::string LeValor(const std::string& pTags, bool pObrigatorio, const std::string& pDefault) const;
    static std::string TagDaLinha(const std::string& pLinha);
    std::string LeConteudoLinha(int pIndice) const;
    void CarregaTags();
    // One tagged line against the open groups.
    void TrataLinha(const std::string& pTag, int pIndice);
    void TrataCab(const std::string& pTag, int pIndice);
    void TrataDados(const std::string& pTag, int pIndice);
    void TrataProd(const std::string& pTag, int pIndice);
    // Opens the group at level pNivel (1 to 4); pContador is the counter of a numbered group, or empty.
    void AbreGrupo(int pNivel, const std::string& pTag, const std::string& pContador = std::string());
    void GravaValor(const std::string& pTag, int pIndice);
    // The open groups down to pNivel joined by "/".
    std::string Caminho(int pNivel) const;
    void Conta(const std::string& pPath);

    TEnumDfeTipoArquivo FTipoArquivo;
    const TStringList& FConteudoErp;
    TFormatSettings FFSDfe;
    std::unordered_map<std::string, std::unique_ptr<TTag>> FTags;
    std::array<std::string, kNiveis> FGrupos;
};
