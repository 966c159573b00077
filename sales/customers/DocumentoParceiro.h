#pragma once

#include "sales/customers/TelaParceiro.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class TDataSet;
class TDbDataSet;
class TdmParceiro;
class TKORVELUpdateSQL;
class Variant;

// One table that references KV_REL: its name and the columns that hold FILPAR, CODPAR and TIPPAR.
struct TVinRel {
    std::string Tabela, Filial, Codigo, Tipo;
};

// The relations a partner may have, in the order they are read: supplier, producer, carrier, sales indicator,
// representative, own technician, outsourced technician, driver, carrier's customer, card administrator.
inline constexpr char kLetrasRelacoes[] = "FMTIRNXOAC";

// The partner registration's rules over its data module, without a window: the entry gate and what it allows,
// the pending changes, the save's checks and its writes inside its transaction, and the rules of names, state
// registrations and address texts. It reaches its screen only through TTelaParceiro.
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

    // What the screen shows of the partner beyond its rows, as the save's checks read it.
    struct TEscolhas {
        // Index of the person type (-1 none) and of the document kind, and the kind's text.
        int TipoPessoa = -1, TipoDocumento = -1;
        std::string TextoTipoDocumento;
        // The branch typed; the name, surname, document and state registration as typed.
        std::string Filial, Nome, Sobrenome, Documento, Inscricao;
        // The country and entity detail chosen; the address country's code and name.
        std::string Pais, DetalheTipo, PaisEndereco, NomePaisEndereco;
        // The letters of kLetrasRelacoes whose boxes are checked.
        std::string Relacoes;
        bool Prospeccao = false, ConjugeVisivel = false, DocumentoEnderecoVisivel = false, Ativo = true;
    };
    // The partner as loaded: new or not, its relations and its document when the screen was entered.
    struct TCarga {
        bool Novo = false;
        std::string Relacoes, DocumentoAoEntrar;
    };
    TCarga Carga;
    // Whether NOMCLI holds the name and surname joined, as the screen's full-name edit shows them.
    bool NomeUnido = false;
    // Whether the credit score is in use (CREDIT_SCORE of the configuration row), read when the screen is created.
    void LeCreditScore();
    bool CreditScoreAtivo() const { return FCreditScoreAtivo; }

    // The save's checks, in the order the save runs them; each phase false (or EAbort) when the save is refused.
    // Step 1: the address being edited posted, before the screen checks the bearers.
    void IniciaValidacao(const TEscolhas& pEscolhas);
    bool ValidaInicio();
    void ValidaFinanceiro();
    void ValidaPessoa();
    // Whether the partner's own fields and addresses are checked: not the final consumer, not code 0, active.
    bool ValidaConfiguraveisAtivo() const;
    void ValidaConfiguraveis();
    void ValidaEnderecos();
    void ValidaCamposLivres();
    // A dataset of the partner's rows reopened for the key (parameters FILCLI, CODCLI).
    static void AbreDoParceiro(TDbDataSet& pDados, const std::string& pFilial, const std::string& pCodigo);
    // The address free-field rows filtered to the current address.
    void FiltraEnderecoPersonalizado();
    void ValidaRelacoes();
    void ValidaListas();
    bool Decide();
    bool SegundaFase();
    bool ValidaContasBancarias();
    // The save's message pId with its values put in place of each "%s", in order.
    static std::string MensagemGravacao(int pId, std::initializer_list<std::string> pValores = {});
    bool TemVinculo() const;
    // Tables that reference KV_REL, read once from the database's dictionary.
    void CarregaReferenciasRelacao();
    const std::vector<TVinRel>& TabelasRelacao() const { return FTabelasRelacao; }
    // Whether the district exists for the city and state given (either may be empty).
    bool ExisteBairro(const std::string& pModo, const std::string& pCidade, const std::string& pBairro,
                      const std::string& pEstado) const;

    // Reading the partner. A new row with its defaults (the document of the validation; the manual credit unless the
    // credit score is on); the defaults an existing row lacks; the relations it holds (Carga.Relacoes); whether it has
    // registrations not yet cleared; the largest address number of the logged branch; a credit granted longer ago than
    // the configuration allows lapses.
    void PreencheNovo(const std::string& pFilial, const std::string& pCodigo, const std::string& pDocumento,
                      bool pCreditScore);
    // The customer row of pFilial and pCodigo; false when it is not on file.
    bool AbreParceiro(const std::string& pFilial, const std::string& pCodigo);
    // The credit-bureau row opened, or started when there is none, with the amounts' formats of both rows.
    void PreparaSPC(const std::string& pFilial, const std::string& pCodigo);
    // Whether the partner is a user of the program.
    bool EhUsuario(const std::string& pFilial, const std::string& pCodigo);
    // The bank accounts, their addresses and the credit references.
    void AbreContas(const std::string& pFilial, const std::string& pCodigo);
    void CompletaExistente(bool pCreditScore);
    void LeRelacoes();
    bool TemDividas(const std::string& pFilial, const std::string& pCodigo) const;
    int MaiorEnderecoDaFilial() const;
    void ExpiraCredito();

    // A new partner (DocumentoParceiro_Novo.cpp). The document typed in the validation dialog, which the new row
    // takes; the largest address number of the logged branch, from which the next address is numbered.
    std::string DocumentoValidado;
    int MaiorNumeroEndereco = 1;
    // The load's data side: the deletion lists emptied, the configuration read again; with pNovo and a code, the new
    // row with its defaults, its credit-bureau row, a first address and its relatives opened.
    void LeCliente(bool pNovo, const std::string& pFilial, const std::string& pCodigo);
    // An address appended, numbered after the largest of the logged branch; the first takes the customer's document
    // and state registration, its kind by the person type and the billing, mail and invoice marks. False when the
    // addresses are not open or one still lacks its kind (told).
    bool btIncluiEnderecoClick();
    // A new customer's defaults once loaded: the country (a foreign one makes a physical person, which the screen
    // shows), the current address's country, the credit-bureau flags off, the call-centre mark of the configuration,
    // the costs updated and no debt restriction.
    void BtnNovoClick(bool pEstrangeiro, const std::string& pPais);

    // The page rules' data side. Permissions 157, 158, 159 and 193 are copied when the screen is shown and read from
    // the copies. Entering a page the user may not see shows the first page and tells why (false).
    void CopiaPermissoesPaginas();
    bool EntraEnderecos(int pTipoPessoa);
    // The preferred addresses' columns editable by permission 196 (EnderecoPreferencial); their result.
    bool LiberaEnderecosPreferenciais();
    // The financial and current-account pages: tsAltera when they may be changed, tsConsulta when only seen,
    // tsNega otherwise; a refusal told (the first page shown when they may not be seen).
    enum TAcessoPagina { tsNega, tsConsulta, tsAltera };
    TAcessoPagina AcessoFinanceiro() const;
    void AvisaFinanceiro(TAcessoPagina pAcesso);
    void AvisaContaCorrente(TAcessoPagina pAcesso);
    // The vehicles page by permission 193; a refusal told.
    bool EntraVeiculos();
    // The credit-bureau flags a screen may show: TEM_TC 'T', 'F' or 'E', the others 'T' or 'F'; anything else 'F'.
    void NormalizaSPC();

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

    // The save: the checks in order with the screen's own between them (the bearers, step 2; the characterisation
    // frames, step 36), then GravaTransacao and DepoisDaGravacao; false when nothing was saved. A silent refusal
    // raises EAbort.
    bool ExecutaGravacao(const TEscolhas& pEscolhas);
    // Steps 1-19 in one transaction; on failure everything is rolled back and the rows keep what was typed.
    void GravaTransacao();
    // Steps 20-26, after the commit: the partner read again, the screen back to browsing, the callers told.
    void DepoisDaGravacao();
    // Step 6: the current vehicle posted, the rows taken from other customers deleted, then every vehicle written.
    void GravaVeiculos();
    // Step 10: the relation of letter pIndice (in kLetrasRelacoes) written or removed as the choices hold it.
    void GravaRelacao(int pIndice);
    // Step 16: the score's limits into the customer pFilial, pCodigo when its credit follows the score.
    void AtualizaLimiteCreditScore(const std::string& pFilial, const std::string& pCodigo);
    // The surname joined to the name in NOMCLI, or NOMCLI split again into name and surname.
    void UnirNome(bool pUnir);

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
    bool FCreditScoreAtivo = false;
    std::vector<TDataSet*> FAplicados;
    std::vector<TVinRel> FTabelasRelacao;

    // The working state of one save.
    struct TEstadoGravacao {
        std::string Erros, Avisos, AvisoDocumento, DocumentosEndereco;
        bool IsentoPadrao = false;
        bool RecusaEnderecos = false;
        int Pagina = -1;
    };
    TEscolhas FEscolhas;
    TEstadoGravacao FEstado;
    struct TPermissoesPaginas {
        bool EnderecoEspecial = false, VerFinanceiro = false, AlteraFinanceiro = false, Veiculos = false;
    } FPermissoesPaginas;
    bool Relacao(size_t pIndice) const;
    void AcumulaCampoConfiguravel(const std::string& pNivel, const std::string& pRotulo);
    void Erro(const std::string& pTexto, int pPagina = -1);
    std::vector<std::pair<TDataSet*, std::vector<std::string>>> FLidos;
    bool ComoLido(const TDataSet& pDados) const;
};
