#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/TDateTime.h"

#include <array>
#include <string>
#include <vector>

class TDbConnection;

// The criteria of one partner search, as the dialog's controls hold them.
struct TFiltroParceiro {
    std::string NomeInicia, NomeContem, SobreInicia, SobreContem, TratInicia, TratContem;
    std::string Documento, Telefone, CodExterno, Placa;
    enum TSituacao { Todos, Ativos, Desativados } Situacao = Todos;
    bool Prospeccao = false, Conjuge = false, Contatos = false;
    bool Usuario = false, Cliente = false;
    // Kind letters of the ticked classification boxes, in the boxes' order.
    std::string Letras;
    TDateTime Inicial, Final; // 0: not set
    std::array<bool, 3> Categoria{};
    std::array<std::string, 3> CodigoCategoria;

    // The kind letters count only over TV_PAR.
    bool FiltroTipo(const std::string& pVisao) const { return pVisao == "TV_PAR" && !Letras.empty(); }
    bool PeriodoVendas() const { return Cliente && Inicial.Val != 0 && Final.Val != 0; }
    // Nothing to search by (the kind letters only where they count).
    bool Vazio(const std::string& pVisao) const;
    // The slow-search question is asked.
    bool BuscaDemorada(const std::string& pVisao) const;
};

// The data module of the partner search: the result and the company settings it reads.
class TdmAchaPar {
public:
    explicit TdmAchaPar(TDbConnection* pConexao = nullptr);

    TDbDataSet qr_par; // the result, also used by the direct find
    TDbDataSet qr_cfg; // UNE_NOME_SOBRENOME, CATEG1, CATEG2, CATEG3

    // Composes the search statement over the kind view into qr_par, every typed value a parameter.
    void MontaPesquisa(const TFiltroParceiro& pFiltro, const std::string& pVisao, bool pNomeSobrenome);
    // Composes the direct find of a key in the kind view into qr_par.
    void MontaLocalizaDireto(const std::string& pVisao, const std::string& pFilial, const std::string& pCodigo);
    // KV_CFG.UNE_NOME_SOBRENOME = 'T', read afresh.
    bool NomeSobrenome();

    std::vector<TDataSet*> DataSets() { return {&qr_par, &qr_cfg}; }
};

// The application's instance (registered on first use when the start-up has not).
TdmAchaPar& dmAchaPar();
void RegistraModuloAchaPar();
