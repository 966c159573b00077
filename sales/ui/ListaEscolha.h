#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QTableWidget;
class TDataSet;

// A modal list of the rows of a dataset, reopened by the owner for each text typed into its filter. On OK the
// dataset stands on the chosen row.
class TListaEscolha : public QDialog {
public:
    struct TColuna {
        std::string Campo, Titulo;
    };
    TListaEscolha(const std::string& pTitulo, TDataSet& pDados, std::vector<TColuna> pColunas,
                  std::function<void(const std::string& pFiltro)> pAbre, QWidget* pParent = nullptr);

    // Reopens the rows for the text and lists them.
    void Filtra(const std::string& pTexto);
    // Moves the dataset to the listed row (0-based); false when there is no such row.
    bool Escolhe(int pLinha);
    // Shows the list; true when a row was chosen. Tests answer through Resposta in place of the user.
    bool Executa();

    QLineEdit* edFiltro;
    QTableWidget* gdLista;

    // Replaces showing the list: receives the dialog and answers as the user would.
    static std::function<bool(TListaEscolha&)>& Resposta();

private:
    TDataSet& dados_;
    std::vector<TColuna> colunas_;
    std::function<void(const std::string&)> abre_;
};
