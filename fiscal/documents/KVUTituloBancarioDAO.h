#pragma once

#include "fiscal/documents/KVUChaveDocEmitido.h"
#include "fiscal/documents/KVUTituloBancario.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/dao/KVULojaneDAO.h"

#include <cstdint>
#include <memory>
#include <string>

class TContaBancariaDAO;
class TRetornoBancario;
class TSqlAdd;
class TStringList;
class TDbQuery;
class TEnderecoDAO;
class TParceiroDAO;

// The bank titles of the back office (KV_TIT): the open titles of a period's sales grouped by account, bank numbers
// from the database, the database's processing of titles and the documents whose titles cannot be registered.
// Statements run in the caller's transaction, which it never starts or ends.
class TTituloBancarioDAO : public TLojaneDAO {
public:
    explicit TTituloBancarioDAO(TConexaoLojaneBancoDAO* pDB);
    ~TTituloBancarioDAO() override;

    // Each refuses an unset value: "Propriedade <name> não configurada para o objeto da classe TTituloBancarioDAO.".
    TParceiroDAO* ParceiroDAO() const;
    void SetParceiroDAO(std::unique_ptr<TParceiroDAO> Value);
    TEnderecoDAO* EnderecoDAO() const;
    void SetEnderecoDAO(std::unique_ptr<TEnderecoDAO> Value);
    TContaBancariaDAO* ContaBancariaDAO() const;
    void SetContaBancariaDAO(std::unique_ptr<TContaBancariaDAO> Value);

    // The open titles of the branch's sales from the first day to the end of the last, each filter only when
    // given (the wallet when pCodigoCarteira > 0); consecutive titles of one account form one group, whose account
    // has the branch's own partner as holder.
    std::unique_ptr<TKorvelList<TRetornoTitulosBancarios>>
    ConsultaTitulosBancarios(const std::string& pFilial, TDateTime pDataInicialVenda, TDateTime pDataFinalVenda,
                             const std::string& pFilialParceiro, const std::string& pCodigoParceiro,
                             const std::string& pCodigoBanco, const std::string& pNumeroAgencia,
                             const std::string& pDigitoAgencia, const std::string& pNumeroContaCorrente,
                             const std::string& pDigitoContaCorrente, int pCodigoCarteira,
                             const std::string& pNumeroECF, const std::string& pSerie, const std::string& pNumeroNota);
    // pQuantidadeNumeros numbers of the account from SPAUX_PROCTIT_Nosso_Numero, in its order, each with its
    // printed form; an answer beginning with a letter raises "Erro ao gerar Nosso Número: " and the answer.
    std::unique_ptr<TKorvelList<TRetornoTituloBancarioNossoNumero>>
    ListaNossoNumero(const TContaBancaria* pContaBancaria, const std::string& pNumeroAgenciaFicticia,
                     const std::string& pDigitoAgenciaFicticia, int pQuantidadeNumeros);
    // The printed form by AUX_PROCTIT_Formata_NosNum; empty when the server gives no row.
    std::string Formata_Nosso_Numero(const TContaBancaria* pContaBancaria, const std::string& pNumeroAgenciaFicticia,
                                     const std::string& pDigitoAgenciaFicticia, const std::string& pNossoNumero);
    // PROCESSATITULOS in the form of the loaded middleware configuration's database kind.
    void ExecutaProcessaTitulos();
    // The statement ExecutaProcessaTitulos runs for a database kind: 0 Oracle, any other PostgreSQL.
    static std::string ComandoProcessaTitulos(int pTipoBanco);
    // Sales with an unsent instruction of the account whose titles cannot be registered, with the reason.
    std::unique_ptr<TKorvelList<TChaveDocEmitidoInconsistente>>
    ConsultaDocumentosInconsistente(const std::string& pFilial, const TContaBancaria* pContaBancaria);
    // Opens again the account's inconsistent titles that have an unsent instruction.
    void ReabreTitulosInconsistentesNaoEnviados(const std::string& pFilial, const TContaBancaria* pContaBancaria);

    // Remittance instructions (KV_IXT). Each raises its argument's message before any statement: "Conta Bancária
    // não informada!", "Filial não informado!", "Sequência não informada!", "ID do arquivo não informado".
    // Marks the pending instructions of the account's titles that need not reach the bank.
    void ProcessaInstrucaoBancarias(const std::string& pFilial, const TContaBancaria* pContaBancaria);
    // One title per instruction to send, of the listed remittance codes when a list is given.
    std::unique_ptr<TKorvelList<TTituloBancario>>
    ConsultaTituloBancarioParaRemessa(const std::string& pFilial, TContaBancaria* pContaBancaria,
                                      const TStringList* pListaCodigoRemessa);
    // Marks as sent exactly what ConsultaTituloBancarioParaRemessa selects and is still pending.
    void SetaInstrucaoBancariaComoEnvida(const std::string& pFilial, const TContaBancaria* pContaBancaria,
                                         const TStringList* pListaCodigoRemessa);
    // Marks one instruction as sent; one sent already keeps its date.
    void SetaInstrucaoBancariaComoEnvida(const std::string& pFilial, const std::string& pSequen);
    void PersisteVinculoInstrucaoComArquivoRemessa(const std::string& pFilial, const std::string& pSequen,
                                                   int64_t pIdArquivo);
    // Of the title pSequen of the branch.
    bool ExisteInstrucaoInclusaoPendente(const std::string& pFilial, const std::string& pSequen);
    bool ExisteInstrucaoInclusaoEnviada(const std::string& pFilial, const std::string& pSequen);
    bool ExisteInstrucaoAlteracaoPendente(const std::string& pFilial, const std::string& pSequen);
    bool ExisteInstrucaoBaixaOuCancelamentoPendente(const std::string& pFilial, const std::string& pSequen);

    // Bank returns: the header (its sequence drawn when empty), the batch and one detail row per title, each step's
    // failure raised under its table's prefix and "Erro ao gravar Retorno Bancário:". A return without account,
    // holder or a title's payer is refused before anything is written.
    void PersisteRetornoBancario(TRetornoBancario& pRetornoBancario);
    // All nine return situations a return needs have their new situation configured.
    bool ValidaCodigoRetornoCobranca();

protected:
    // The title of the query's current row; the payer loaded from the partner tables or read from the row.
    std::unique_ptr<TTituloBancario> NovoTituloBancario(TContaBancaria* pContaBancaria, TDbQuery& pQuery,
                                                        bool pCarregaSacado);

private:
    std::unique_ptr<TParceiro> SacadoCarregado(TDbQuery& pQuery);
    static std::unique_ptr<TParceiro> SacadoDaConsulta(TDbQuery& pQuery);
    bool ExisteInstrucao(const std::string& pFilial, const std::string& pSequen, const std::string& pCondicao);
    void PersisteHeaderRetorno(TRetornoBancario& pRetornoBancario);
    void PersisteLoteRetorno(TRetornoBancario& pRetornoBancario);
    void PersisteDetalheRetorno(TRetornoBancario& pRetornoBancario, const TKorvelList<TTituloBancario>& pTitulos);
    static std::string MensagemInstrucoes(const TContaBancaria* pContaBancaria, TDbQuery& pQuery,
                                          const std::string& pQuebraDeLinha);

    std::unique_ptr<TParceiroDAO> FParceiroDAO;
    std::unique_ptr<TEnderecoDAO> FEnderecoDAO;
    std::unique_ptr<TContaBancariaDAO> FContaBancariaDAO;
};
