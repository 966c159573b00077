#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/TDateTime.h"

#include <string>
#include <vector>

class TDbConnection;

// What the issued-document search's filters hold when a search starts; a box's values count only while it is
// ticked.
struct TCriteriosNota {
    bool Periodo = false;
    TDateTime DataInicial, DataFinal;
    bool Documento = false;
    std::string FilDoc, SerDoc, EcfDoc, NumDoc;
    bool Natureza = false;
    std::string NomeNatureza;
    bool Cliente = false;
    std::string FilCli, CodCli;
    bool Vendedor = false;
    std::string CodVendedor; // FILUSU followed by CODUSU
    bool Valor = false;
    std::string ValorInicial, ValorFinal; // as typed
    bool TipoEmissao = false;
    int IndiceTipoEmissao = -1; // 0 internal, 1 imported from XML
    bool AvulsoIniciaCom = false, AvulsoContem = false;
    std::string TextoIniciaCom, TextoContem;
    bool CartaCorrecao = false;
    bool SerieSat = false, NumeroCfe = false;
    std::string TextoSerieSat, TextoNumeroCfe;
    bool OrdemDocumento = false; // "Documento"; else "Data da Venda"
};

// The outcome of the checks of a search, in the order they run.
struct TValidacaoNota {
    std::string Aviso;     // the warning that ends the search; empty when the search may go on
    bool Demorada = false; // branch, series and ECF without a number: the user is asked first
};
// The checks after the period's end was defaulted; the first failure wins.
TValidacaoNota ValidaCriterios(const TCriteriosNota& pCriterios);

// The data module of the issued-document search: the result, the customer name of the customer filter and the
// edit buffer of the two value fields.
class TdmLocalizaNF {
public:
    explicit TdmLocalizaNF(TDbConnection* pConexao = nullptr);

    TDbDataSet qr_DinLocalizaNF;
    TDbDataSet qr_Parceiro;
    TDataSet qr_Var; // VALOR1, VALOR2; never written anywhere

    // The documents of a key: their number and the smallest CRO (0 and 0 when an item is blank).
    struct TContagem {
        int Quantidade = 0;
        int MenorCro = 0;
    };
    TContagem ContaDocumentos(const std::string& pFilial, const std::string& pSerie, const std::string& pEcf,
                              const std::string& pNumero);
    // CODTAB of the nature named exactly so; empty when none. Raises on a database error.
    std::string CodigoNatureza(const std::string& pNatureza);
    // Every nature name, sorted.
    std::vector<std::string> Naturezas();
    // Replaces the text and parameters of the result with the filters in force; nothing is sent.
    void MontaPesquisa(const TCriteriosNota& pCriterios, const std::string& pCodNat);
    void AbreParceiro(const std::string& pFilCli, const std::string& pCodCli);
    // Opens the value buffer with both values 0.
    void AbreValores();

    std::vector<TDataSet*> DataSets() { return {&qr_DinLocalizaNF, &qr_Parceiro, &qr_Var}; }

private:
    TDbConnection& conexao_;
};

// The application's instance (registered on first use when the start-up has not).
TdmLocalizaNF& dmLocalizaNF();
void RegistraModuloLocalizaNF();
