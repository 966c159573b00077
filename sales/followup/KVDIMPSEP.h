#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/TDateTime.h"

#include <array>
#include <string>
#include <vector>

class TDbConnection;

// The separation list's filters as they stand when a search starts; a group counts only while checked.
struct TFiltrosIMPSEP {
    std::array<bool, 4> Classe{};
    std::array<std::string, 4> CodClasse; // class codes of TD_CL1 .. TD_CL4
    bool Departamento = false;
    std::string CodDepartamento;
    bool TipoEntrega = false;
    std::string CodTipoEntrega;
    bool Orcamento = false;
    std::string FilOrc, NumOrc;
    bool Nota = false;
    std::string FilDoc, SerDoc, EcfDoc, NumDoc;
    bool Parceiro = false;
    std::string FilPar, CodPar;
    bool Periodo = false;
    TDateTime DatIni, DatFim;
};

// Every missing value of the checked groups, one line each followed by a line break; empty when the search may go
// on. pNomesClasse are the company's names of the four class levels (KV_CFG CLASS1 .. CLASS4).
std::string ValidaFiltros(const TFiltrosIMPSEP& pFiltros, const std::array<std::string, 4>& pNomesClasse);

// The data module of the separation list: the class names, the partner's name and the open separation rows.
class TdmIMPSEP {
public:
    // The queries run on pConexao, else on the main window's shared connection.
    explicit TdmIMPSEP(TDbConnection* pConexao = nullptr);

    TDbConnection& Conexao();

    TDbDataSet qr_cfg, qr_par, qr_ivo;

    // CLASS1 .. CLASS4 of KV_CFG.
    std::array<std::string, 4> NomesClasse();
    // CRIA_SEPARACAO in a transaction of its own; the error text, empty on success (rolled back on an error).
    std::string CriaSeparacao();
    // The result query of the filters in force, text and parameters; nothing is sent.
    void MontaPesquisa(const TFiltrosIMPSEP& pFiltros);
    // qr_par opened for the partner: NOMCLI followed by a blank and ULTNOM.
    void AbreParceiro(const std::string& pFilCli, const std::string& pCodCli);
    void FechaTudo();

    std::vector<TDataSet*> DataSets() { return {&qr_ivo}; }

    // The union of the invoice and DAV rows, without the conditions of the filters.
    static std::string SqlSeparacao();

private:
    TDbConnection* conexao_;
};

void RegistraModuloIMPSEP();
// The program's instance.
TdmIMPSEP& dmIMPSEP();
