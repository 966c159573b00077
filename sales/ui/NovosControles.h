#pragma once

#include <QString>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;
class TMappedComboBox;

// Controls of the screens built in code, each named so that tests and saved layouts find it.

// A line edit of at most pTamanho characters (0: no limit), upper case as typed when pMaiusculas.
QLineEdit* NovoEdit(QWidget* pPai, const char* pNome, int pTamanho = 0, bool pMaiusculas = false);
QCheckBox* NovaCaixa(QWidget* pPai, const char* pNome, const QString& pTexto);
TMappedComboBox* NovaLista(QWidget* pPai, const char* pNome);
// A button that never becomes the dialog's default.
QPushButton* NovoBotao(QWidget* pPai, const char* pNome, const QString& pTexto, const QString& pDica);
QGroupBox* NovoGrupo(QWidget* pPai, const char* pNome, const QString& pTitulo);
