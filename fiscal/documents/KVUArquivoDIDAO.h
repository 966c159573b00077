#pragma once

#include "fiscal/documents/KVUArquivoDI.h"
#include "shared/dao/KVULojaneDAO.h"

#include <memory>
#include <string>

// Reads the stored import-declaration files.
class TArquivoDIDAO : public TLojaneDAO {
public:
    using TLojaneDAO::TLojaneDAO;

    // The file of that branch and sequence, or null when there is none.
    std::unique_ptr<TArquivoDI> carregaArquivoDI(const std::string& pCodfil, const std::string& pSequen);
};
