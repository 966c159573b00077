#pragma once

#include "platform/data/TDbDataSet.h"
#include "sales/foundation/KVUUpSQL.h"

#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDbConnection;

// The extra attributes of a customer ('C') or of one of its addresses ('E'): the tree of groups and
// characteristics with one editor per kind, the typed values kept as cached rows until the customer screen saves.
class TfrmCaraterizacaoCadastro : public QWidget {
public:
    // The rows are read and written on pConexao, or on the program's main connection when null.
    explicit TfrmCaraterizacaoCadastro(TDbConnection* pConexao = nullptr, QWidget* pParent = nullptr);
    ~TfrmCaraterizacaoCadastro() override;

    // One node of the tree: a group, or a characteristic (Edita) with its rules.
    struct TNo {
        std::string Codigo, Pai, Descricao, Tipo, Minimo, Maximo, Obrigatorio;
        int Decimais = 0;
        bool Edita = false;
        std::vector<std::string> Lista;
        QTreeWidgetItem* Item = nullptr;
    };

    QTreeWidget* Inspector;
    QToolButton *btExpande, *btContrai;
    TDbDataSet qrDin_caract, qr_cli, qr_End;
    TKORVELUpdateSQL up_Cli, up_end;

    void AbreCliente(const std::string& pFilCli, const std::string& pCodCli);
    void AbreEndereco(const std::string& pFilCli, const std::string& pCodCli, const std::string& pFilEnd, int pNumEnd);
    // One line "O campo <name> é obrigatório." + CR LF per required characteristic left blank.
    std::string VerificaObrigatorios() const;
    // Writes the current value rows in a transaction of the connection (its own when none is open) and commits.
    void GravaCaracterizacao();

    void MontaArvore(char pUso);
    // The node whose tag is pCodigo ("0" + group, "1" + characteristic); null when not in the tree.
    const TNo* No(const std::string& pCodigo) const;
    QTreeWidgetItem* Item(const std::string& pCodigo) const;
    std::string TextoNo(const std::string& pCodigo) const;
    // What an editor does when its value changes: the node's text, then the check and store.
    void DefineValor(const std::string& pCodigo, const std::string& pTexto);
    // Checks the node's text by kind and stores it in the current value rows; a refused value is cleared.
    void ValidaItem(QTreeWidgetItem* pItem);
    void Expande(bool pExpandido);
    char Uso() const { return uso_; }
    TDbDataSet& ValoresAtuais() { return *atual_; }

private:
    TDbConnection& Conexao() const;
    void CarregaValores();
    void Coloca(QTreeWidgetItem* pItem, const std::string& pTexto);
    static bool ExpandidoNoIni();
    static void GravaExpandidoNoIni(bool pExpandido);

    TDbConnection* conexao_;
    char uso_ = 'C';
    std::string filCli_, codCli_, filEnd_;
    int numEnd_ = 0;
    TDbDataSet* atual_;
    std::vector<TNo> nos_;
    std::map<std::string, size_t> porCodigo_;
    bool carregando_ = false;
};
