#pragma once

#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"

#include <memory>
#include <string>

// One product line of a DAV's stock check, keyed by grade cell, reserve branch and stock location.
class TValidacaoEstoque : public TKorvelObject {
public:
    explicit TValidacaoEstoque(const std::string& pChave);

    std::string FilMat;
    std::string CodMat;
    std::string CodCor; // grade cell texts, as KV_GRA holds them
    std::string CodTam;
    std::string RefPro;
    std::string Descricao;
    std::string Unidade;
    std::string FilLot;
    std::string SeqLot;
    std::string NumLot;
    std::string FilRes;
    std::string NomFil;    // the reserve branch as the reserve-branch box shows it
    std::string DesMul;    // blank for location 0
    double Quantidade = 0; // needed by the DAV over its lines and kit components
    double Saldo = 0;      // available balance
    std::string FilTin;
    std::string SeqTin;
    int NumIte = 0;
};

class TValidacaoEstoqueList : public vendalo::TKorvelList<TValidacaoEstoque> {
public:
    void Adiciona(std::unique_ptr<TValidacaoEstoque> pItem, const std::string& pChave);
    TValidacaoEstoque* Localiza(const std::string& pChave) const;
};

// Answer of a stock check: valid until a shortage is found.
struct TValidacaoEstoqueRetorno {
    bool Valido = true;
    std::string Mensagem;
};
