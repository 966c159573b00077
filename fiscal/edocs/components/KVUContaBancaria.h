#pragma once

#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUParceiro.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

// The bank account bank slips are issued from and remittance files written for, with its holder.
class TContaBancaria : public TKorvelObject {
public:
    explicit TContaBancaria(const std::string& pChave = std::string());

    // The account holder, owned by the account; none until set.
    TParceiro* Titular() const noexcept { return FTitular.get(); }
    void SetTitular(std::unique_ptr<TParceiro> Value) { FTitular = std::move(Value); }

    // Trimmed and left-padded with '0' to 3 characters; a longer text is kept.
    const std::string& CodigoBanco() const noexcept { return FCodigoBanco; }
    void SetCodigoBanco(const std::string& Value);

    // The stored digit, except "0" for a stored "X" (blanks around it ignored).
    std::string DigitoContaCorrenteCalc() const;

    std::string NomeBanco;
    std::string NumeroAgencia;
    std::string DigitoAgencia;
    std::string ContaCorrente;
    std::string DigitoContaCorrente;
    std::string CodigoModalidade;
    std::string CodigoCedente;
    std::string CodigoConvenio;
    std::string CodigoTransmissao;
    std::string CodigoGeracao = "3";
    std::string Carteira;
    int CodigoCarteira = 0;
    std::string ApelidoCarteira;
    std::string CodigoCarteiraBanco;
    TEnumCaracteristicaCarteira CaracteristicaCarteira =
        TEnumCaracteristicaCarteira::TEnumCaracteristicaCarteira_Simples;
    TEnumTipoDocumentoTituloBancario TipoDocumento =
        TEnumTipoDocumentoTituloBancario::TEnumTipoDocumentoTituloBancario_Escritural;
    TEnumTipoCarteiraTituloBancario TipoCarteira =
        TEnumTipoCarteiraTituloBancario::TEnumTipoCarteiraTituloBancario_Registrada;
    TEnumResponEmissaoTituloBancario ResponEmissao =
        TEnumResponEmissaoTituloBancario::TEnumResponEmissaoTituloBancario_CliEmite;
    std::string LocalPagamento;
    TEnumLayoutBoleto LayoutBoleto = TEnumLayoutBoleto::TEnumLayoutBoleto_Padrao;
    std::string NomeArquivoPersonalizado; // template of layout _Outro
    int SequenciaRemessa = 0;
    TEnumLayoutRemessa LayoutRemessa = TEnumLayoutRemessa::TEnumLayoutRemessa_400;
    TEnumDistribuicaoBoleto DistribuicaoBoleto = TEnumDistribuicaoBoleto::TEnumDistribuicaoBoleto_NaoInformado;

private:
    std::unique_ptr<TParceiro> FTitular;
    std::string FCodigoBanco;
};
