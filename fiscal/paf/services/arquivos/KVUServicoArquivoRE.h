#pragma once

#include "fiscal/paf/services/KVUServicoPAF.h"
#include "platform/rtl/TDateTime.h"

#include <functional>
#include <memory>
#include <string>

class TACBrPAF;

// The external-requests file (registers W1 to W4) of one branch and one day, month or year.
class TServicoArquivoRE : public TServicoPAF {
public:
    TServicoArquivoRE(TConexaoMiddlewareBancoDAO* In_DBMiddleware, const TIniGuardaLocal* In_CfgDBMiddleware,
                      TConexaoLojaneBancoDAO* In_DBLojane, const TCfgBancodeDados* In_CfgDBLojane);
    ~TServicoArquivoRE() override;

    // The checks trim these; the registers take them as given.
    std::string Filial;
    std::string Dia;
    std::string Mes;
    std::string Ano;
    std::string FiscoraNome;
    std::string FiscoraVersao;
    std::string FiscoraLaudo;
    std::string DesenvCNPJ;
    std::string DesenvIE;
    std::string DesenvIM;
    std::string DesenvNome;
    std::string DesenvUF;

    // Writes the file; every failure raises "Erro ao gerar Arquivo de Requisições Externas: ", CR LF and the
    // cause, and nothing is written.
    void GeraArquivo(const std::string& pNomeArquivo);
    // "ARQRE_" + ddmmyyyyhhnnss of the clock when read + ".txt".
    std::string NomeArquivo() const;

    TDateTime DataInicial() const noexcept { return FDataInicial; }
    TDateTime DataFinal() const noexcept { return FDataFinal; }

    using TRelogio = std::function<TDateTime()>;
    void SetRelogio(TRelogio pRelogio) { FRelogio = pRelogio ? std::move(pRelogio) : TRelogio(Now); }

private:
    void ValidaParametros() const;
    void DefinePeriodo();
    void CarregaRegistroW1();
    void CarregaRegistroW2();
    void CarregaRegistroW3();
    void CarregaRegistroW4();

    std::unique_ptr<TACBrPAF> FPAF;
    TDateTime FDataInicial;
    TDateTime FDataFinal;
    TRelogio FRelogio = Now;
};
