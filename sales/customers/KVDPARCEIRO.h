#pragma once

#include "platform/data/TDbDataSet.h"
#include "sales/foundation/KVUUpSQL.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TDbConnection;

// One deleted KV_LIM row, for the customer screen's save.
class TChavePortador {
public:
    std::string FILCLI, CODCLI;
    int TIPCCC = 0;
};

// One deleted KV_LIMXFIL row.
class TChaveItemPortador {
public:
    std::string Filial, SEQUEN;
};

// What the data module asks of the customer screen; the screen sets these when it is built. Without a screen
// the header fields read empty, no box is ticked, every plate may go and the look-up close-ups copy the key
// columns of the chosen row.
struct TTelaDadosParceiro {
    std::function<std::string()> EditFilial, EditCodigo;
    // cBoxCliente ticked or cleared with its click handler detached.
    std::function<void(bool)> MarcaCliente;
    std::function<bool(const std::string&)> PodeExcluirPlaca;
    // (look-up table, fill table, modified)
    std::function<void(TDataSet&, TDataSet&, bool)> lcplanopadraoCloseUp, lcenderecoCloseUp;
};

// An update object as the data table gives it: the table, the columns of each statement and their keys.
struct TAtualizacaoParceiro {
    const char* DataSet;
    const char* Objeto;
    const char* Tabela;
    // Columns the insert writes; "COLUMN=expression" writes an expression in place of :COLUMN.
    const char* Insere;
    // Columns the update writes; null: those of the insert.
    const char* Altera;
    // Key of the update: "OLD_" columns (old values) or plain ones (current values); null: no update.
    const char* ChaveAltera;
    // Key of the delete (old values); null: no delete.
    const char* ChaveApaga;
};
const std::vector<TAtualizacaoParceiro>& TabelaAtualizacoesParceiro();

// The data module of the customer registration: one query per table the screen edits, its look-ups, and the
// dataset events that give new rows their defaults, number contacts and references and remove duplicate or
// blank rows. Rows are written only when the screen applies the cached updates.
class TdmParceiro {
public:
    explicit TdmParceiro(TDbConnection* pConexao = nullptr);
    ~TdmParceiro();

    // Editable datasets (cached updates).
    TDbDataSet Clientes, SPC, Enderecos, Parentes, Veiculo, qrlim, qr_limxfil, qrdxc, qrdoe, qrdru, qrBonus, qrDesCon,
        qrEndPref, qr_clixfil, qr_cbp, qr_RFC, Rel, ClienteTP, EnderecoTP, qr_hre, EnderecoLim, qrDinVei;
    // Read-only queries and statements.
    TDbDataSet Municipios, Planos, qrPlanoVenda, qr_pgt, TabParCli, Vendedor, Cfg, Portador, qrCOB, Categ1, Categ2,
        Categ3, Regiao, Usuario, Parceiros, qrIndica, qrFiador, qrdccc, qrccc, qrfxc, qrcid, qrdro, Fidelizacao,
        qrClienteVendas, qrSugestoes, Ocupacoes, Permissao, qrAtuValor1, Desativa, qr_Dev, qrAR, Tipo_Endereco,
        qr_VerCon, qr_DadosCon, BuscaEnd, qr_IED, qrEstrangeiro, qr_end, qrLEndPref, QryApagaLimite, QrApagaItem,
        QrApagaItemChv, qr_IBG, qrDin_Pontos, qrDin_Funcoes;
    // The choice list of the customer's main address.
    TDataSet vtEnderecoPrincipal;

    TTelaDadosParceiro Tela;
    // Keys of the limits deleted in this edit, which the screen deletes when it saves.
    std::vector<TChavePortador> LimitesExcluidos;
    std::vector<TChaveItemPortador> FiliaisLimiteExcluidas;

    // The update object by its name in the data table.
    TKORVELUpdateSQL& Atualizacao(const std::string& pNome);
    TDbDataSet* DataSet(const std::string& pNome);
    std::vector<TDataSet*> DataSets();
    // Points every query and update object at the connection.
    void Liga(TDbConnection& pConexao);
    // The connection the datasets read and write through.
    TDbConnection& Conexao() const { return *FConexao; }

    // Whether the row just posted was kept: false when a key or required column is empty, or when another row
    // holds the same keys ("<name> já existe! Será apagado."); the row is reverted then.
    bool ChecaDuplicidade(TDataSet& pDataSet, const std::vector<std::string>& pChaves,
                          const std::vector<std::string>& pObrigatorios, const std::string& pNome);

    int UltimoContato() const { return FNumCon; }
    int UltimaReferencia() const { return FNumRfc; }

private:
    void MontaAtualizacoes();
    void MontaConsultas();
    void LigaEventos();
    void LigaEventosLimites();
    void LigaEventosNumerados();
    std::string FilialTela() const;
    std::string CodigoTela() const;
    void AbandonaEmailInvalido(TDataSet& pDataSet);
    // Numbering of a new contact or reference after its post.
    void NumeraNovo(TDataSet& pDataSet, const char* pCampo, int& pContador, bool& pNumerando, const char* pChave,
                    const std::string& pNome);
    int MaiorNumero(const char* pTabela, const char* pCampo, TDataSet& pDataSet);
    void DefinePadroesLimite();

    TDbConnection* FConexao;
    std::map<std::string, std::unique_ptr<TKORVELUpdateSQL>> FAtualizacoes;
    int FNumCon = 0, FNumRfc = 0;
    bool FNumerandoContato = false, FNumerandoReferencia = false;
};

// The application's instance (registered on first use when the start-up has not).
TdmParceiro& dmParceiro();
void RegistraModuloParceiro();
