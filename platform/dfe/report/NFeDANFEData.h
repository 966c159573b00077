#pragma once

#include "platform/report/ReportPipeline.h"

#include <map>
#include <string>
#include <vector>

class TNotaFiscal;
struct TProcEventoNFe;

// The rows the DANFE and event templates print, read from the note's and the event's XML; every value is the
// text as printed (numbers and dates already formatted).
using TLinhaRelatorio = std::map<std::string, std::string>;

struct TOpcoesDANFE {
    bool CodigoEan = false; // the item's GTIN in the code column when it has one
    std::string Protocolo;  // empty: the note's own
    bool ExibeResumoCanhoto = false;
    std::string TextoResumoCanhoto;
    std::string Sistema, Site, Logo;
};

// Pipeline "NOTA": one row of the note's header, parties, totals, transport and additional information.
TLinhaRelatorio DadosNotaDANFE(const TNotaFiscal& pNota, const TOpcoesDANFE& pOpcoes);
// Pipeline "ITENS": a row per item with its taxes.
std::vector<TLinhaRelatorio> DadosItensDANFE(const TNotaFiscal& pNota, bool pCodigoEan);
// Pipeline "EVENTO": one row of the event and its note.
TLinhaRelatorio DadosEventoDANFE(const TNotaFiscal& pNota, const TProcEventoNFe& pEvento, const TOpcoesDANFE& pOpcoes);

// Rows of texts as a report pipeline; "LOGO" gives the bytes of the logo file when it is asked as a picture.
class TLinhasPipeline final : public TReportPipeline {
public:
    TLinhasPipeline(std::string pNome, std::vector<TLinhaRelatorio> pLinhas)
        : TReportPipeline(std::move(pNome)), FLinhas(std::move(pLinhas)) {}
    void First() override;
    void Next() override;
    void Prior() override;
    bool Eof() const override { return FEof; }
    bool IsEmpty() const override { return FLinhas.empty(); }
    Variant Value(const std::string& field) override;
    TFieldType FieldType(const std::string& field) override;
    std::string DisplayText(const std::string& field) override;
    std::string Bytes(const std::string& field) override;

private:
    const std::string& Texto(const std::string& field) const;

    std::vector<TLinhaRelatorio> FLinhas;
    size_t FAtual = 0;
    bool FEof = false;
};
