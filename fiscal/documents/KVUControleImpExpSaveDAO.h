#pragma once

#include "fiscal/documents/KVUControleImpExp.h"
#include "platform/db/TDbQuery.h"
#include "shared/base/KVURetorno.h"
#include "shared/dao/KVUSaveDAO.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"
#include "shared/enums/KVUEnumeradores.h"

// Writes the import side of a control row inside the caller's transaction; rows are neither inserted nor
// deleted here, and the export columns are left as they are.
class TControleImpExpSaveDAO : public TSaveDAO {
public:
    explicit TControleImpExpSaveDAO(TTransacaoBancoDAO* pTransacao);
    ~TControleImpExpSaveDAO() override;

    TTransacaoBancoDAO* Transacao = nullptr; // not owned
    TEnumTipoOperacaoDAO Operacao = TEnumTipoOperacaoDAO::todInsert;

    // Under Operacao: tfOk, tfNaoExiste or tfErro with "Erro ao <verb> o controle de importação e exportação
    // "<table>": <message>" (logged); never raises.
    void PersisteControleImpExp(TControleImpExp& pCtrlIE, TRetorno& result);
    bool ExisteControleImpExp(const TControleImpExp& pCtrlIE);

    // In slot order.
    // The update's parameters; nothing unless Operacao is todUpdate.
    virtual void PreencheParametros(TDbQuery& pDataSet, const TControleImpExp& pCtrlIE);
    virtual void InsereControle(TControleImpExp& pCtrlIE);
    virtual void AtualizaControle(TControleImpExp& pCtrlIE);
    virtual void ExcluiControle(TControleImpExp& pCtrlIE);

private:
    TRetorno Grava(TControleImpExp& pCtrlIE);
};
