#pragma once

#include <string>

// NFS-e data of a vault row; the two cancellation fields are stored but do not travel in JSON.
class TGuardaNFSe {
public:
    std::string Numero;
    std::string CodigoVerificacao;
    std::string XMLConsulta;
    std::string XMLCancelamento;
    std::string CodigoCancelamento;
};
