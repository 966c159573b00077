#pragma once

#include "platform/data/TDbDataSet.h"

#include <QDialog>

#include <string>

class QLineEdit;
class QToolButton;
class TDbGrid;
class TkvSplitter;

// The doctor search's result: name, CRM with its state, branch and sequence of KV_DOU.
class Tdmlcdou {
public:
    TDbDataSet qrDimPes;
};

// "Pesquisa Médicos": looks doctors up by the start of their name and a part of it; offers the registration when
// none is found.
class Tfrmlcdou : public QDialog {
public:
    explicit Tfrmlcdou(QWidget* pParent = nullptr);

    // Shows the search; the result's current doctor when a search ran, however the dialog closed.
    void PesquisaMedico(std::string& CRM, std::string& Nome, std::string& Fil, std::string& Seq);

    void FormCreate();
    void btPesquisarClick();
    void btOKClick();
    void gdDblClick();
    // True when the key was taken.
    bool FormKeyDown(int Key);

    Tdmlcdou dm;
    QLineEdit *edInicia, *edContem;
    QToolButton *btPesquisar, *btOK;
    TDbGrid* gd;
    TkvSplitter* Splitter;

protected:
    void keyPressEvent(QKeyEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;
};

// The doctor search of the application, made on first use.
Tfrmlcdou& frmlcdou();
