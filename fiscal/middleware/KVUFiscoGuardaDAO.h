#pragma once

#include "fiscal/middleware/KVUFiscoGuarda.h"
#include "fiscal/middleware/KVUUtilDAO.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVURetorno.h"
#include "shared/dao/KVUSaveDAO.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"
#include "shared/enums/KVUEnumeradores.h"

#include <initializer_list>
#include <memory>
#include <span>
#include <string>

class TDbQuery;
class TSqlAdd;

// The names of a table of stored Bloco X files; the column lists are in the statements' sequence.
struct TTabelaFiscoGuarda {
    const char* Tabela;
    const char* Prefixo;
    const char* Sequencia;
    const char* Arquivo; // as the failure messages name it
    std::span<const char* const> Chave;
    std::span<const char* const> Colunas; // every select
    std::span<const char* const> Insercao;
    std::span<const char* const> Atualizacao;
    const char* OrdemPendentes;
};

// The data access of both kinds of stored Bloco X file. TTabela gives what tells them apart: the
// record type, the names, the checks, the natural key and how a row becomes a record. No transaction
// of its own: every statement runs in the caller's.
template <class TTabela> class TFiscoGuardaDAO : public TSaveDAO {
public:
    using TRegistro = typename TTabela::TRegistro;
    using TLista = TKorvelList<TRegistro>;

    explicit TFiscoGuardaDAO(TTransacaoBancoDAO* pTransacao);
    ~TFiscoGuardaDAO() override;

    TTransacaoBancoDAO* Transacao = nullptr; // not owned
    // Empty until set (the factory sets it); owned.
    TUtilDAO* UtilDAO() const noexcept { return FUtilDAO.get(); }
    void SetUtilDAO(std::unique_ptr<TUtilDAO> pUtilDAO) noexcept { FUtilDAO = std::move(pUtilDAO); }

    // The key always, the other columns by the statement's kind; nothing when either is missing.
    virtual void PreencheParametros(TSqlAdd* pSQL, TRegistro* pRegistro, TEnumTipoOperacaoDAO pTipo);
    virtual void Insere(TRegistro& pRegistro);
    virtual void Atualiza(TRegistro& pRegistro);
    virtual void Exclui(TRegistro& pRegistro);

protected:
    struct TFiltro {
        const char* Coluna;
        std::string Valor;
    };

    // Checks and writes by the record's natural key; failures come back as tfErro, logged.
    TRetorno Grava(TRegistro* pRegistro, TEnumTipoOperacaoDAO pTipo);
    bool Existe(const TRegistro* pRegistro);
    // The stored row with the natural key of pChave, or none.
    std::unique_ptr<TRegistro> LoadPelaChave(const TRegistro& pChave);
    // The open one-row answer of "SELECT pMaximos" over the rows of the filters (only the sent ones when
    // asked).
    std::unique_ptr<TDbQuery> Maximos(const char* pMaximos, std::initializer_list<TFiltro> pFiltros, bool pEnviados);
    // The rows still to be sent or refused since the Bloco X start date; blank filters are left out.
    std::unique_ptr<TLista> ListaPendente(std::initializer_list<TFiltro> pFiltros);

private:
    std::unique_ptr<TRegistro> Le(TDbQuery& pQuery);
    std::unique_ptr<TUtilDAO> FUtilDAO;
};
