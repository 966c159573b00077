#pragma once

#include <QDialog>

#include <string>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

// The folder picker: a drive combo, the folder list with the current folder shown above it, OK and Sair.
class TfrmDir : public QDialog {
public:
    explicit TfrmDir(QWidget* pParent = nullptr);

    QComboBox* ComboDrive;
    QLabel* lbPasta;
    QTreeView* ListaDir;
    QPushButton* btnOK;
    QPushButton* btnSai;

    // Starts the list in the folder (the current folder when empty or missing).
    void DefinePasta(const std::string& pPasta);
    // The folder the list stands on, without a final delimiter.
    std::string PastaAtual() const;

protected:
    void keyPressEvent(QKeyEvent* pEvento) override;

private:
    void btnOkClick();
    void btnSaiClick();

    QFileSystemModel* modelo_;
};

// Asks for a folder starting in pPath: true with the chosen folder in pPath; false leaves pPath trimmed.
bool LocalizaDiretorio(std::string& pPath);
