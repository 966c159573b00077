#pragma once

#include "sales/customers/TelaParceiro.h"

#include <string>
#include <utility>
#include <vector>

class TDataSet;
class TdmParceiro;
class TKORVELUpdateSQL;
class Variant;

// The partner registration's rules over its data module, without a window: the entry gate and what it allows,
// the pending changes, the save's writes inside its transaction, and the rules of names, state registrations and
// address texts. It reaches its screen only through
// TTelaParceiro.
class TDocumentoParceiro {
public:
    TDocumentoParceiro(TdmParceiro& pDados, TTelaParceiro& pTela);

    TdmParceiro& Dados() const { return dm; }

    // The entry gate: with a password per operation the typed user's permissions decide, else the logged user's.
    // Sets what the partner may have changed and whether it is only consulted.
    bool Prossegue(bool pCriando);
    bool PodeAlterarFinanceiro() const { return FPodeAlterarFinanceiro; }
    bool SomenteConsulta() const { return FSomenteConsulta; }
    // Before a partner is read: the financial data by the logged user's permission 45, not only consulted.
    void ReiniciaAcesso();
    // False for the final-consumer partner of the configuration without permission 222.
    bool PodeAlterarParceiro() const;
    // Whether any of the partner's datasets holds changes not applied. What the load itself gives the customer and
    // credit-bureau rows (their defaults, a bureau row added) is no change: only a value other than the load's counts.
    bool HaAlteracoes() const;
    // The customer and credit-bureau rows as the load left them, the reference of HaAlteracoes.
    void AssentaLeitura();
    // The configuration row's column, trimmed; empty before it is read.
    std::string Cfg(const char* pCampo) const;

    // The save's writes, inside its transaction. Each cache applied is remembered and settled only after the
    // commit (AssentaAplicados), so that a failed save keeps every edit pending.
    void IniciaGravacao();
    void Aplica(TDataSet& pDados);
    // A write that changed no row of a versioned table means another user saved it meanwhile.
    void AplicaComVersao(TDataSet& pDados);
    // A dataset whose rows another step wrote, settled with the others.
    void MarcaAplicado(TDataSet& pDados);
    void AssentaAplicados();
    void AbandonaGravacao();
    // Step 1: a spouse named by this customer is named by no other.
    void GravaConjuges(bool pNovo);
    // Step 4: the boleto contact, kept aside while the customer row was written, written now that it exists.
    void GravaContatoBoleto(const Variant& pContato);
    // Steps 11-14: limits, the deleted limit branches and limits, then the limit branches.
    void GravaLimites();
    // The insert, modify and delete statements of a free-field table over the dataset's columns.
    static void PreencheUpdate(TKORVELUpdateSQL& pUpdate, TDataSet& pDados, const std::string& pTabela);

    // Surname (pSobreNome) or first names of pTexto split at pSeparador.
    static std::string SeparaNomeSobreNome(const std::string& pTexto, char pSeparador, bool pSobreNome,
                                           bool pExigeDuasPalavras);
    // Empty when accepted; the checker file given, or the one beside the program when empty.
    static std::string ValidaInscricaoEstadual(const std::string& pInscricao, const std::string& pUF,
                                               const std::string& pVerificador = {});
    // The checker's code as the save shows it.
    static std::string MensagemInscricaoEstadual(int pCodigo);
    // "kind:  street, number - city" of the address row.
    static std::string ComposicaoEndereco(TDataSet& pEndereco);

private:
    TdmParceiro& dm;
    TTelaParceiro& tela;
    bool FPodeAlterarFinanceiro = false, FSomenteConsulta = false;
    std::vector<TDataSet*> FAplicados;
    std::vector<std::pair<TDataSet*, std::vector<std::string>>> FLidos;
    bool ComoLido(const TDataSet& pDados) const;
};
