#pragma once

#include "platform/data/TDbDataSet.h"

#include <string>
#include <vector>

// One equipment type as the type tree loads it.
struct TTipoEquipamento {
    std::string CodFil, Sequen, DesTip;
    int ImgEqp = 0;
};

// Customers' equipment (KV_EQP) and its types (KV_TEQ) on the main window's database.
class TdmBusEqui {
public:
    TdmBusEqui();

    // CODFIL, SEQUEN, DESEQP, NUMSER, OBSERV with the type's DESTIP and IMGEQP.
    TDbDataSet qr_buseqp;
    // Kept for the screens that read one equipment or type; the search does not open them.
    TDbDataSet qr_eqp, qr_teq;

    // The equipment of that key.
    void AbreEquipamento(const std::string& pCodFil, const std::string& pSequen);
    // The customer's equipment; with a type, of that type only or, with its components, of the type and every
    // type below it at any depth.
    void MontaPesquisa(const std::string& pFilCli, const std::string& pCodCli, const std::string& pFilTeq,
                       const std::string& pSeqTeq, bool pComponentes);
    // The types under a parent (the roots for an empty one), sorted by description.
    std::vector<TTipoEquipamento> TiposEquipamento(const std::string& pFilPai, const std::string& pSeqPai);
    std::vector<TDataSet*> DataSets() { return {&qr_buseqp, &qr_eqp, &qr_teq}; }
};

// The type and every type below it at any depth, as the database kind writes it, with the start key as the
// parameter INICIO.
std::string SQLTiposDescendentes();

TdmBusEqui& dmBusEqui();
