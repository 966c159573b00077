#pragma once

#include <string>

// The kinds an NFS-e (RPS) is written with. The municipal layouts differ: the codes given here are those
// of the national model (exigibility, special regime) and of the layout that uses operation and taxation
// letters. A value that a layout has no code for makes ...ToCodigo raise std::invalid_argument.

// ISS exigibility (tag ExigibilidadeISS).
enum class TnfseExigibilidadeISS {
    exiExigivel,
    exiNaoIncidencia,
    exiIsencao,
    exiExportacao,
    exiImunidade,
    exiSuspensaDecisaoJudicial,
    exiSuspensaProcessoAdministrativo,
    exiISSFixo
};
std::string TnfseExigibilidadeISSToCodigo(TnfseExigibilidadeISS pValor);

// Special taxation regime (tag RegimeEspecialTributacao); retNenhum writes nothing.
enum class TnfseRegimeEspecialTributacao {
    retNenhum,
    retMicroempresaMunicipal,
    retEstimativa,
    retSociedadeProfissionais,
    retCooperativa,
    retMicroempresarioIndividual,
    retMicroempresarioEmpresaPP,
    retLucroReal,
    retLucroPresumido,
    retSimplesNacional
};
std::string TnfseRegimeEspecialTributacaoToCodigo(TnfseRegimeEspecialTributacao pValor);

// Nature of the operation (tag Operacao).
enum class TOperacao { toSemDeducao, toComDeducaoMateriais, toImuneIsenta, toDevolucaoSimplesRemessa, toIntermediacao };
std::string TOperacaoToCodigo(TOperacao pValor);

// Taxation of the service (tag Tributacao).
enum class TTributacao {
    ttIsentaISS,
    ttNaoIncidencianoMunic,
    ttImune,
    ttExigibilidadeSusp,
    ttNaoTributavel,
    ttTributavel,
    ttTributavelFixo,
    ttTributavelSN,
    ttMEI
};
std::string TTributacaoToCodigo(TTributacao pValor);
