#pragma once

#include <QDialog>

class QPushButton;
class TDataSet;
class TDbGrid;

// "Busca Receita": the prescriptions of one number; the current row is the choice. New empties its key and
// buyer (a new prescription is wanted), undo sets them to "xxx"; both edits stay in the cache.
class TfrmAchaRCT : public QDialog {
public:
    explicit TfrmAchaRCT(TDataSet& pReceitas, QWidget* pParent = nullptr);

    TDbGrid* gridReceitas;
    QPushButton *bt_Novo, *bt_desfaz, *btOK;

    void btOKClick();
    void gridReceitasDblClick();
    void bt_NovoClick();
    void bt_desfazClick();
    void FormClose();
    // Esc and the window's close button: undo.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* pEvento) override;

private:
    void MarcaEscolha(const char* pValor);
    // True when the key was one of the dialog's.
    bool TrataTecla(int pTecla);

    TDataSet& receitas_;
};
