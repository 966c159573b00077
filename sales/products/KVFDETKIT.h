#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TDataSet;
class TDbGrid;

// The kit detail ("Detalhe do Kit"): the components of a DAV item that is a kit or a tint formula, read from the
// DAV screen's kit-items list. One window per display; closing it closes the list and frees the window.
class TfrmDetKit : public QDialog {
public:
    // pItens: the kit-items list, open; the DAV screen's own when none is given.
    explicit TfrmDetKit(QWidget* pParent = nullptr, TDataSet* pItens = nullptr);
    ~TfrmDetKit() override;

    // Shows the window modally over the list, with pTexto (description and material details) in the top panel.
    int Exibe(const std::string& pTexto);
    void FormShow();

    QLabel* pnTexto;
    TDbGrid* gdItens;
    QPushButton* btVoltar;

protected:
    void done(int pResultado) override;

private:
    TDataSet* itens_;
};
