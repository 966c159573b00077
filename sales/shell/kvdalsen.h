#pragma once

#include "platform/data/TDbDataSet.h"

// The password change's queries: the user row and free statements.
class TdmAlterarSenha {
public:
    TdmAlterarSenha();

    TDbDataSet qr_Usuario;
    TDbDataSet qr_UsoGeral;

    std::vector<TDataSet*> DataSets() { return {&qr_Usuario, &qr_UsoGeral}; }
};

TdmAlterarSenha& dmAlterarSenha();
