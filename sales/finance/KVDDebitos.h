#pragma once

#include "platform/data/TDbDataSet.h"

#include <string>
#include <vector>

class TDbConnection;
class TStringList;

// Sorting of the invoices and of the debits not invoiced ("Ordenação").
enum class TOrdemDebitos { Nenhuma, Data, Tipo };

// The screen's totals, reset at each search.
struct TTotaisDebitos {
    double FatPago = 0, FatAberto = 0, NaoFat = 0, AVistaA = 0, AVistaQ = 0, AVistaC = 0;
    double ChequesDevolvidos = 0, ChequesPendentes = 0, Limite = 0;
};

// What a search takes besides the customer: the box "Ignorar débitos de outras filiais deste cliente", the sorting
// and the conditions of the set lines of the two date filters.
struct TPesquisaDebitos {
    bool IgnorarOutrasFiliais = false;
    TOrdemDebitos Ordem = TOrdemDebitos::Data;
    std::vector<std::string> FiltroFaturados, FiltroAVista;
};

// The customer condition of the invoiced debts, the debits not invoiced, the cheques and the limits: a foreign
// customer by its key; otherwise by its document, the branches of one company (the root of a 14-digit CNPJ) unless
// told to ignore them; a customer without document by its key. pParametros gets the values to bind by name.
struct TCondicaoCliente {
    std::string Texto;
    std::vector<std::pair<std::string, std::string>> Parametros;
    bool Estrangeiro = false;
};
TCondicaoCliente CondicaoCliente(const std::string& pFilCli, const std::string& pCodCli, const std::string& pEstran,
                                 const std::string& pNumDoc, bool pIgnorarOutrasFiliais);

// The data module of the debts summary, on the main connection "Geral": the chosen customer and the lists of its
// debts over the back office's views, rebuilt at each search.
class TdmDebitos {
public:
    explicit TdmDebitos(TDbConnection* pConexao = nullptr);

    TDbDataSet qr_Cliente, qr_FatAberto, qr_FatPago, qr_DetFatAbertos, qr_DetFatPago, qr_NaoFat, qr_AVista_A,
        qr_AVista_Q, qr_AVista_C, qr_cheques, qr_Limite;

    std::vector<TDataSet*> DataSets() {
        return {&qr_Cliente,  &qr_FatAberto, &qr_FatPago,  &qr_DetFatAbertos, &qr_DetFatPago, &qr_NaoFat,
                &qr_AVista_A, &qr_AVista_Q,  &qr_AVista_C, &qr_cheques,       &qr_Limite};
    }
    // The lists a search opens, in its order.
    std::vector<TDbDataSet*> Listas() {
        return {&qr_FatPago,  &qr_DetFatPago, &qr_FatAberto, &qr_DetFatAbertos, &qr_NaoFat,
                &qr_AVista_A, &qr_AVista_Q,   &qr_AVista_C,  &qr_cheques,       &qr_Limite};
    }
    TDbConnection& Conexao();
    void UsaConexao(TDbConnection* pConexao) { conexao_ = pConexao; }

    // Opens qr_Cliente for the key; false (closed) when there is no such customer.
    bool AbreCliente(const std::string& pFilCli, const std::string& pCodCli);
    bool ClienteAberto() const { return qr_Cliente.Active() && !qr_Cliente.IsEmpty(); }

    // Every list of the customer of qr_Cliente rebuilt, opened, formatted and summed, in the screen's sequence.
    void Pesquisa(const TPesquisaDebitos& pPesquisa);
    // The debits of the invoice under the cursor of pFaturas (qr_FatAberto or qr_FatPago) into pDetalhe.
    void AbreDebitosFatura(TDbDataSet& pDetalhe, TDataSet& pFaturas);
    const TTotaisDebitos& Totais() const { return totais_; }

    void FechaListas();
    void Fecha();

private:
    void MontaLista(TDbDataSet& pQuery, const std::string& pSelect, const std::string& pCondicao,
                    const std::vector<std::string>& pFiltro, const std::string& pOrdem,
                    const TCondicaoCliente* pCliente);
    void Formata(TDbDataSet& pQuery);
    TDbConnection* conexao_;
    TTotaisDebitos totais_;
};

TdmDebitos& dmDebitos();
void RegistraModuloDebitos();
